#!/usr/bin/env bash
# `quipstack sync` on a 10,000-template library (2 categories, 5 languages each, 1,000 templates per
# language) beside `git pull` on a clone in the same state, in the same run: first bringing a teammate's
# 100 changed templates (a fast-forward), then the same with 100 changes of one's own to send (a merge).
# Usage: bench/sync.sh [QUIPSTACK]   (default: a release build in build-bench)
# Prints each round's time of both, in milliseconds.
set -euo pipefail
cd "$(dirname "$0")/.."

source bench/lib.sh
program=$(bench_program "${1:-}")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" GIT_CONFIG_NOSYSTEM=1
mkdir -p "$HOME"
git config --global init.defaultBranch main
git config --global user.name Banc
git config --global user.email banc@example.org

git init -q --bare "$work/remote.git"
git clone -q "$work/remote.git" "$work/alice" 2>/dev/null
body=$(printf '%s\r\n' "       PARAGRAPHE-<User>." "           PERFORM VARYING I FROM 1 BY 1 UNTIL I > 10" \
    "               DISPLAY 'LIGNE ' I" "           END-PERFORM" "      * commentaire" "           EXIT.")
for category in Cobol Scripts; do
    for language in Batch Fichiers Ecrans Rapports Outils; do
        folder="$work/alice/Gabarit/$category/$language"
        mkdir -p "$folder"
        (cd "$folder" && for i in $(seq 0 999); do
            printf '%s\n' "$body" >"$(printf 'F%03d-Objet %04d.txt' "$i" "$i")"
        done)
    done
done
printf '* -text\n' >"$work/alice/Gabarit/.gitattributes"
(cd "$work/alice" && git add -A && git commit -qm "10 000 gabarits" && git push -q origin main)
git clone -q "$work/remote.git" "$work/synced"
git clone -q "$work/remote.git" "$work/pulled"

# Alice changes 100 templates of one language and sends them.
alice_sends() { # round
    (cd "$work/alice/Gabarit/Cobol/Batch" && for i in $(seq 0 99); do
        printf '      * tour %s\r\n' "$1" >>"$(printf 'F%03d-Objet %04d.txt' "$i" "$i")"
    done && git add -A . && git commit -qm "Alice, tour $1" && git pull -q --no-rebase --no-edit && git push -q)
}
# The same 100 changes of one's own in both clones, elsewhere in the library.
own_changes() { # round
    for clone in synced pulled; do
        (cd "$work/$clone/Gabarit/Scripts/Outils" && for i in $(seq 0 99); do
            printf '      * mien %s\r\n' "$1" >>"$(printf 'F%03d-Objet %04d.txt' "$i" "$i")"
        done && git add -A . && git commit -qm "Mien, tour $1")
    done
}
ms() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
}
# `git pull` must not send; sync sends: the push it makes is counted in its time, so the pulled clone pushes
# too (to a copy of the remote, so that both clones see the same remote state).
echo "round  case            quipstack sync (ms)  git pull (ms)  git pull + push (ms)"
for round in 1 2 3; do
    alice_sends "a$round"
    s=$(ms "$program" sync --library "$work/synced/Gabarit")
    p=$(ms git -C "$work/pulled" pull -q --ff-only)
    printf '%-6s %-15s %19s %14s %20s\n' "$round" "bring 100" "$s" "$p" "-"
    alice_sends "b$round"
    own_changes "$round"
    rm -rf "$work/remote-copy.git" && cp -a "$work/remote.git" "$work/remote-copy.git"
    s=$(ms "$program" sync --library "$work/synced/Gabarit")
    p=$(ms git -C "$work/pulled" pull -q --no-rebase --no-edit)
    pp=$(ms git -C "$work/pulled" push -q "$work/remote-copy.git" HEAD:main)
    printf '%-6s %-15s %19s %14s %20s\n' "$round" "merge 100+100" "$s" "$p" "$((p + pp))"
done
# Both clones hold the same library.
diff -r -q -x .git "$work/synced/Gabarit" "$work/pulled/Gabarit" && echo "same library in both clones"
