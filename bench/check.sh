#!/usr/bin/env bash
# `quipstack check` on a 10,000-template library (2 categories, 10 languages, 1,000 COBOL-sized templates
# each, Windows-1252 with CR+LF), beside `quipstack list` of a 10,000-template language, in the same run.
# Usage: bench/check.sh [QUIPSTACK]   (default: a release build in build-bench)
# Prints the median and the fastest of 15 runs of each command, in milliseconds.
set -euo pipefail
cd "$(dirname "$0")/.."

source bench/lib.sh
program=$(bench_program "${1:-}")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
spread="$work/spread/Gabarit"
one="$work/one/Gabarit/Cobol/Batch"
body=$(printf '%s\r\n' "       PARAGRAPHE-<User>." "           PERFORM VARYING I FROM 1 BY 1 UNTIL I > 10" \
    "               DISPLAY 'LIGNE ' I" "           END-PERFORM" "      * commentaire" "           EXIT.")
for category in Cobol Scripts; do
    for language in Batch Fichiers Ecrans Rapports Outils; do
        mkdir -p "$spread/$category/$language"
        (cd "$spread/$category/$language" && for i in $(seq 0 999); do
            printf '%s\n' "$body" >"$(printf 'F%03d-Objet %04d.txt' "$i" "$i")"
        done)
    done
done
mkdir -p "$one"
(cd "$one" && for i in $(seq 0 9999); do printf '%s\n' "$body" >"$(printf 'F%03d-Objet %05d.txt' $((i / 10)) "$i")"; done)

median_ms() {
    local times=()
    for _ in $(seq 15); do
        local start end
        start=$(date +%s%N)
        "$@" >/dev/null 2>&1 || true
        end=$(date +%s%N)
        times+=($(((end - start) / 1000)))
    done
    printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "median %.1f ms, fastest %.1f ms", a[8]/1000, a[1]/1000}'
}

"$program" check --library "$spread" && echo "10,000 templates in 10 languages: clean (status 0)"
echo "check, 10,000 templates in 10 languages:    $(median_ms "$program" check --library "$spread" --quiet)"
echo "check, 10,000 templates in one language:    $(median_ms "$program" check --library "$work/one/Gabarit" --quiet)"
echo "  (reference) list of that language:        $(median_ms "$program" list Cobol/Batch --library "$work/one/Gabarit")"
echo "  (reference) --version, the process alone: $(median_ms "$program" --version)"
