#!/usr/bin/env bash
# Installs the build into a temporary prefix, twice, and checks what a user gets: the application folder
# with the program and its library, the command as a link into it, the desktop entry, icons and AppStream
# data (each valid for its validator), and a library that a second install leaves as the user made it.
# Usage: install_layout.sh BUILD_FOLDER
set -uo pipefail

build=${1:?usage: install_layout.sh BUILD_FOLDER}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/pré fix" # a space and an accent, as home folders have
app="$prefix/lib/quipstack"
id=fr.velmo.Quipstack

passed=0
failed=0
check() { # description, command...
    local what=$1
    shift
    if "$@" >>"$work/log" 2>&1; then passed=$((passed + 1)); echo "ok   - $what"; else
        failed=$((failed + 1)); echo "FAIL - $what"; tail -n 5 "$work/log"
    fi
}
install_once() { cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }; }

install_once
check "the program is in the application folder" test -x "$app/quipstack" -a ! -L "$app/quipstack"
check "the clipboard keeper lies beside the program" test -x "$app/quipstack-keeper"
check "the library editor lies beside the program" test -x "$app/quipstack-param" -a ! -L "$app/quipstack-param"
check "\"Quipstack Param.app\" beside it starts the editor" \
    test "$(readlink "$app/Quipstack Param.app")" = quipstack-param -a -x "$app/Quipstack Param.app"
check "the editor's command is a relative link to it" \
    test "$(readlink "$prefix/bin/quipstack-param")" = ../lib/quipstack/quipstack-param
check "desktop-file-validate accepts the editor's entry" \
    desktop-file-validate "$prefix/share/applications/${id}Param.desktop"
check "the editor's entry starts the installed editor" \
    grep -qxF "Exec=\"$prefix/bin/quipstack-param\"" "$prefix/share/applications/${id}Param.desktop"
check "the editor's scalable icon" test -s "$prefix/share/icons/hicolor/scalable/apps/${id}Param.svg"
check "bash completion for the command" test -s "$prefix/share/bash-completion/completions/quipstack"
# As an interactive bash loads it: the bash-completion package's loader, looking through XDG_DATA_DIRS.
loads_completion() {
    XDG_DATA_DIRS="$prefix/share:/usr/share" bash --norc -c '
        source /usr/share/bash-completion/bash_completion || exit 1
        _completion_loader quipstack
        complete -p quipstack' | grep -q _quipstack
}
check "the bash-completion package loads it on demand" loads_completion
check "the command is a relative link to it" test "$(readlink "$prefix/bin/quipstack")" = ../lib/quipstack/quipstack
check "the link leads to the program" test "$(readlink -f "$prefix/bin/quipstack")" = "$(readlink -f "$app/quipstack")"
check "the library is laid in the application folder" \
    diff -r "$(dirname "$0")/../../samples/Gabarit" "$app/Gabarit"
check "the samples as shipped are kept apart" test -d "$prefix/share/quipstack/Gabarit/Cobol/Batch"
check "desktop-file-validate accepts the entry" desktop-file-validate "$prefix/share/applications/$id.desktop"
check "the entry starts the installed command" \
    grep -qxF "Exec=\"$prefix/bin/quipstack\"" "$prefix/share/applications/$id.desktop"
check "appstreamcli accepts the metadata" appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"
check "the scalable icon" test -s "$prefix/share/icons/hicolor/scalable/apps/$id.svg"
# A PNG's signature, then its IHDR: width and height as 32-bit big-endian numbers from byte 16.
png_is() { # file size
    [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] &&
        [ "$(od -An -tu1 -j16 -N8 "$1" | tr -s ' ' | sed 's/^ //')" = "0 0 $(($2 / 256)) $(($2 % 256)) 0 0 $(($2 / 256)) $(($2 % 256))" ]
}
for size in 16 24 32 48 64 128 256; do
    check "the ${size} px icon is a PNG of that size" png_is "$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png" $size
    check "the editor's ${size} px icon is a PNG of that size" \
        png_is "$prefix/share/icons/hicolor/${size}x${size}/apps/${id}Param.png" $size
done
# Hardening of both executables: position-independent, full RELRO (read-only after relocation, bound
# at once), the stack protector, and in an optimised build the fortified C library calls.
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
for program in quipstack quipstack-keeper; do
    file="$app/$program"
    check "$program is position-independent" bash -c "readelf -h '$file' | grep -q 'Type: *DYN'"
    check "$program has a read-only relocation segment" bash -c "readelf -lW '$file' | grep -q GNU_RELRO"
    check "$program binds every symbol at start" bash -c "readelf -dW '$file' | grep -Eq 'BIND_NOW|FLAGS.*NOW'"
    check "$program uses the stack protector" bash -c "nm -D '$file' | grep -q __stack_chk_fail"
done
# _FORTIFY_SOURCE leaves a mark in the binary only where a call could be checked: its flag is checked in
# what the build compiled instead.
if [ "$build_type" != Debug ] && [ -n "$build_type" ]; then
    for source in app/main.cpp keeper/main.cpp; do
        check "$source is compiled with _FORTIFY_SOURCE=2" \
            bash -c "grep -F '/src/$source' '$build/compile_commands.json' | head -n 1 >/dev/null &&
                     python3 -c 'import json,sys; c=[e for e in json.load(open(sys.argv[1])) if e[\"file\"].endswith(sys.argv[2])]; sys.exit(0 if c and \"-D_FORTIFY_SOURCE=2\" in c[0][\"command\"] else 1)' '$build/compile_commands.json' '/src/$source'"
    done
fi
check "the library is not in the install manifest" bash -c "! grep -q '/lib/quipstack/Gabarit' '$build/install_manifest.txt'"

# The user changes a template, adds one and removes another; a second install keeps all of it.
batch="$app/Gabarit/Cobol/Batch"
changed=$(ls "$batch" | head -n 1)
removed=$(ls "$batch" | tail -n 1)
printf 'MON GABARIT\r\n' >"$batch/$changed"
printf 'AJOUT\r\n' >"$batch/F999-Ajout.txt"
rm "$batch/$removed"
install_once
check "a second install keeps a changed template" test "$(cat "$batch/$changed")" = "$(printf 'MON GABARIT\r\n')"
check "a second install keeps an added template" test -f "$batch/F999-Ajout.txt"
check "a second install does not bring back a removed template" test ! -e "$batch/$removed"
check "a second install says the library is kept" grep -q "Kept: $app/Gabarit" "$work/install.log"

# A library that is a link (to a shared folder) is kept as the link.
rm -rf "$app/Gabarit"
mkdir -p "$work/shared/Gabarit"
ln -s "$work/shared/Gabarit" "$app/Gabarit"
install_once
check "a library that is a link stays a link to an untouched folder" \
    bash -c "test -L '$app/Gabarit' && test -z \"\$(ls -A '$work/shared/Gabarit')\""

# The README's uninstall: what the manifest lists goes, the library stays.
xargs -d '\n' rm -f <"$build/install_manifest.txt"
check "uninstalling removes the program and the command" test ! -e "$app/quipstack" -a ! -L "$prefix/bin/quipstack"
check "uninstalling removes the editor and its links" \
    test ! -e "$app/quipstack-param" -a ! -L "$app/Quipstack Param.app" -a ! -L "$prefix/bin/quipstack-param"
check "uninstalling removes the desktop entry" test ! -e "$prefix/share/applications/$id.desktop"
check "uninstalling keeps the library" test -L "$app/Gabarit"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
