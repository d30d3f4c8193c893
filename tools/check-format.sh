#!/usr/bin/env bash
# tools/check-format.sh
#
# Checks the C++ sources tracked by git against .clang-format (Debian's clang-format). The
# panel's resources in res/ are kept byte for byte and are not checked. Lists every file
# that differs and fails when there is one; `clang-format -i FILE` formats it.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang-format >/dev/null; then
    echo "check-format: clang-format is not installed (tools/install-deps.sh installs it)" >&2
    exit 2
fi

differing=()
while IFS= read -r -d '' file; do
    clang-format --style=file "$file" | cmp -s - "$file" || differing+=("$file")
done < <(git ls-files -z -- '*.cpp' '*.h' ':!:res/*')

if [ ${#differing[@]} -gt 0 ]; then
    printf '%s\n' "${differing[@]}"
    echo "check-format: ${#differing[@]} files differ from .clang-format" >&2
    exit 1
fi
echo "check-format: all files formatted"
