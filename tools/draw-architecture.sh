#!/usr/bin/env bash
# tools/draw-architecture.sh
#
# Draws docs/architecture.svg, the rooms of the tree and what uses what, from its source
# docs/architecture.dot (Graphviz). Run it after changing the dot file and commit both.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v dot >/dev/null; then
    echo "draw-architecture: Graphviz is not installed (tools/install-deps.sh installs it)" >&2
    exit 2
fi
dot -Tsvg docs/architecture.dot -o docs/architecture.svg
echo "docs/architecture.svg drawn"
