#!/usr/bin/env bash
# The command line as a shell user meets it, with no display at all: a bare environment, a pipe, and the
# bash completion script answering with the library's names.
# Usage: command_line.sh PATH/TO/quipstack
set -uo pipefail
here=$(dirname "$0")
program=$(realpath "$1")
source "$here/lib.sh"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

lib="$work/Gabarit"
mkdir -p "$lib/Cobol/Batch" "$lib/Cobol/Online" "$lib/Scripts/Shell"
printf 'READ <Recup />\r\n' >"$lib/Cobol/Batch/F010-Lecture fichier.txt"
printf 'WRITE\r\n' >"$lib/Cobol/Batch/F020-Ecriture.txt"
printf 'x' >"$lib/Cobol/Batch/F030--------.txt"
printf 'echo\n' >"$lib/Scripts/Shell/F010-Boucle.txt"

# ---- No environment at all, as a minimal ssh session or a cron job.
out=$(env -i "$program" print --library "$lib" cobol/batch/ecriture --indent 1 | od -An -tx1 | tr -d ' \n')
[ "$out" = "$(hex '   WRITE\n   ')" ] && pass "print in an empty environment" || fail "print in an empty environment: $out"
first=$(env -i "$program" list --library "$lib" Cobol/Batch | head -n 1)
[ "$first" = "Lecture fichier" ] && pass "list into a pipe" || fail "list into a pipe: $first"
out=$(printf 'WS-A' | env -i "$program" print --library "$lib" Cobol/Batch/Lecture\ fichier --merge - --eol cr |
    od -An -tx1 | tr -d ' \n')
[ "$out" = "$(hex 'READ WS-A\r')" ] && pass "merge from a pipe" || fail "merge from a pipe: $out"

# ---- Completion, asked as readline asks it.
source "$here/../../packaging/bash-completion/quipstack"
complete_line() { # the words of the line; the last one is the word being completed
    COMP_WORDS=("$program" "$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _quipstack 2>/dev/null
    local IFS='|'
    echo "${COMPREPLY[*]}"
}
expect_completion() { # description, expected replies joined by "|", words...
    local description=$1 expected=$2 got
    shift 2
    got=$(complete_line "$@")
    [ "$got" = "$expected" ] && pass "completion: $description" || fail "completion: $description: got '$got'"
}

expect_completion "commands" "list|print|check|sync" ""
expect_completion "command prefix" "print" "pr"
expect_completion "categories, letter case ignored" "Cobol/" list --library "$lib" co
expect_completion "languages" "Cobol/Batch|Cobol/Online" list --library "$lib" Cobol/
expect_completion "no level below the objects' folder for list" "" list --library "$lib" Cobol/Batch/
expect_completion "languages go on to objects for print" "Cobol/Batch/" print --library="$lib" Cobol/B
expect_completion "objects without separators" "Cobol/Batch/Lecture\ fichier|Cobol/Batch/Ecriture" \
    print --library "$lib" Cobol/Batch/
expect_completion "a name with a space, escaped" "Cobol/Batch/Lecture\ fichier" \
    print --library "$lib" 'Cobol/Batch/Lecture\ f'
expect_completion "a name with a space, quoted (the typed levels kept)" '"cobol/batch/Lecture fichier' \
    print --library "$lib" '"cobol/batch/lec'
expect_completion "options of print" "--eol" print --e
expect_completion "options of list" "--no-separators" list --no
expect_completion "line endings" "cr|crlf" print --eol cr
expect_completion "every line ending the program takes" "cr|crlf|lf" print --eol ""
expect_completion "indentation levels" "0|1|2|3|4|5|6|7" print --indent ""
expect_completion "check takes a category" "Cobol/" check --library "$lib" C
expect_completion "options of check" "--quiet" check --q

# ---- A colleague swaps a template for a FIFO and back, as fast as the file system lets him: print and check
# must refuse the FIFO or read the file, and never wait on it. A wait is one chance in hundreds per read, so
# each command runs a few hundred times against a swapper that never sleeps.
swap_dir="$lib/Scripts/Shell"
printf 'echo swapped\n' >"$work/regular"
mkfifo "$work/pipe"
start_fifo_swapper "$work/regular" "$work/pipe" "$swap_dir/F020-Swapped.txt" "$work/swapping"
waited=0
for _ in $(seq 200); do
    timeout 5 "$program" print --library "$lib" Scripts/Shell/Swapped >/dev/null 2>&1
    [ $? -eq 124 ] && waited=$((waited + 1))
    timeout 5 "$program" check --quiet --library "$lib" Scripts >/dev/null 2>&1
    [ $? -eq 124 ] && waited=$((waited + 1))
done
rm -f "$work/swapping"
[ "$waited" -eq 0 ] && pass "a template swapped for a FIFO never holds print or check" ||
    fail "print or check waited on a swapped-in FIFO $waited times of 400"

e2e_finish
