#!/usr/bin/env bash
# Builds Quipstack, installs it for the current user (prefix ~/.local) and starts the installed program.
# The library lives at ~/.local/lib/quipstack/Gabarit: laid from the samples on the first install, never
# touched by a later build or install.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-debian.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQUIPSTACK_TESTS=OFF >/dev/null
cmake --build build -j2

prefix="$HOME/.local"
library="$prefix/lib/quipstack/Gabarit"
# Earlier versions ran from the build folder with the library in build/Gabarit: it moves along.
if [ -d build/Gabarit ] && [ ! -e "$library" ]; then
    mkdir -p "$(dirname "$library")"
    cp -R build/Gabarit "$library"
    echo "Your library build/Gabarit was copied to $library"
fi
cmake --install build --prefix "$prefix" | grep -E 'Kept|Laying' || true
exec "$prefix/bin/quipstack"
