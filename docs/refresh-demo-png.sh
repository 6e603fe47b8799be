#!/usr/bin/env bash
# Makes the README's picture again from this tree: ./run demo writes
# build/demo.png (a DOSBox-X frame), copied here as docs/demo.png.
set -euo pipefail
cd "$(dirname "$0")/.."
./run demo >/dev/null
cp build/demo.png docs/demo.png
echo "docs/demo.png refreshed"
