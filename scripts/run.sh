#!/usr/bin/env bash
# Builds Quipstack and starts it, with the sample library beside it when it has none.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-debian.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQUIPSTACK_TESTS=OFF >/dev/null
cmake --build build -j2

if [ ! -e build/Gabarit ]; then
    cp -R samples/Gabarit build/Gabarit
fi
exec build/quipstack
