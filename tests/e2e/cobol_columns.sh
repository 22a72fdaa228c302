#!/usr/bin/env bash
# The COBOL column guard, checked with the compiler: GnuCOBOL (fixed format) ignores columns 73 and beyond
# without a word, and takes column 7 as the indicator area. "quipstack print" warns on standard error for
# each line that would compile otherwise than written (status unchanged) and refuses it with --strict.
# Usage: cobol_columns.sh PATH/TO/quipstack SAMPLES/Gabarit
set -uo pipefail

program=${1:?usage: cobol_columns.sh PATH/TO/quipstack SAMPLES/Gabarit}
samples=${2:?usage: cobol_columns.sh PATH/TO/quipstack SAMPLES/Gabarit}
command -v cobc >/dev/null || { echo "missing cobc: scripts/setup-debian.sh installs it"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
pass() { passed=$((passed + 1)); echo "ok   - $1"; }
fail() { failed=$((failed + 1)); echo "FAIL - $1"; }
unset DISPLAY WAYLAND_DISPLAY

cp -r "$samples" "$work/Gabarit"
mkdir -p "$work/Gabarit/Cobol/Essais"
# A comment line (indicator "*" in column 7) between two statements.
printf '      * MAJORATION\r\n           ADD 1 TO WS-MONTANT\r\n' >"$work/Gabarit/Cobol/Essais/F010-Commentaire.txt"

# A whole program around the printed statements, which stand in the procedure division.
program_around() {
    printf '       IDENTIFICATION DIVISION.\n       PROGRAM-ID. ESSAI.\n       ENVIRONMENT DIVISION.\n'
    printf '       CONFIGURATION SECTION.\n       SPECIAL-NAMES.\n           DECIMAL-POINT IS COMMA.\n'
    printf '       DATA DIVISION.\n       WORKING-STORAGE SECTION.\n'
    printf '       01  WS-MONTANT    PIC 9(5)V99 VALUE 100.\n       01  WS-MONTANT-ED PIC ZZZZ9,99.\n'
    printf '       PROCEDURE DIVISION.\n'
    cat "$1"
    printf '\n           MOVE WS-MONTANT TO WS-MONTANT-ED\n           DISPLAY %sFIN %s WS-MONTANT-ED\n' "'" "'"
    printf '           STOP RUN.\n'
}
# print OBJECT LEVEL [--strict]: sets status, out (file), err
print() {
    "$program" print --library "$work/Gabarit" "$1" --indent "$2" ${3:+"$3"} >"$work/out" 2>"$work/err"
    status=$?
}
compile_and_run() { # prints what the program displays, or "compile failed: …"
    program_around "$work/out" >"$work/essai.cob"
    if cobc -x -fixed -o "$work/essai" "$work/essai.cob" 2>"$work/cobc.err"; then "$work/essai"; else
        echo "compile failed: $(head -n 1 "$work/cobc.err")"
    fi
}

# "Montant édité" at indentation 0: 56 columns, no warning, and the program computes 120,00.
print "Cobol/Batch/Montant édité" 0
ran=$(compile_and_run)
if [ "$status" -eq 0 ] && [ ! -s "$work/err" ] && [[ "$ran" == *"120,00"* ]]; then
    pass "indentation 0: no warning, cobc builds a program that prints 120,00"
else
    fail "indentation 0: status $status, stderr '$(cat "$work/err")', program said '$ran'"
fi

# At indentation 6 (18 spaces) the COMPUTE line ends at column 74: "* 1,2" falls past column 72, and cobc
# silently builds a program that prints 100,00. The guard says so, one line on standard error.
print "Cobol/Batch/Montant édité" 6
ran=$(compile_and_run)
if [[ "$ran" == *"100,00"* ]]; then pass "cobc ignores columns 73 and beyond: the shaped text prints 100,00"; else
    fail "expected the compiler to drop '* 1,2' at indentation 6; the program said '$ran'"
fi
if [ "$status" -eq 0 ] && [ "$(cat "$work/err")" = "quipstack: warning: line 1 ends at column 74, past column 72 (the compiler ignores columns 73 and beyond)" ] &&
    [ -s "$work/out" ]; then
    pass "print warns once for the line past column 72, status 0, the text still printed"
else
    fail "indentation 6: status $status, stderr '$(cat "$work/err")'"
fi
print "Cobol/Batch/Montant édité" 6 --strict
if [ "$status" -eq 8 ] && [ ! -s "$work/out" ] && grep -q 'refused (--strict)' "$work/err"; then
    pass "--strict refuses it with status 8 and prints nothing"
else
    fail "--strict: status $status, stdout $(wc -c <"$work/out") bytes, stderr '$(cat "$work/err")'"
fi

# A comment line indented by 2 levels: its "*" leaves column 7 and cobc fails on it.
print "Cobol/Essais/Commentaire" 2
ran=$(compile_and_run)
if [[ "$ran" == "compile failed"* ]]; then pass "cobc fails on the moved indicator ($ran)"; else
    fail "expected cobc to fail on the moved comment indicator; the program said '$ran'"
fi
if [ "$status" -eq 0 ] && [ "$(cat "$work/err")" = "quipstack: warning: line 1: the indicator '*' stands in column 13, not in column 7" ]; then
    pass "print warns for the moved indicator"
else
    fail "moved indicator: status $status, stderr '$(cat "$work/err")'"
fi
print "Cobol/Essais/Commentaire" 0 --strict
ran=$(compile_and_run)
if [ "$status" -eq 0 ] && [ ! -s "$work/err" ] && [[ "$ran" == *"101,00"* ]]; then
    pass "unshaped, the comment stays a comment: no warning, --strict lets it through, 101,00"
else
    fail "indentation 0 with --strict: status $status, stderr '$(cat "$work/err")', program said '$ran'"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
