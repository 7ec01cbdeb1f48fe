#!/usr/bin/env bash
# Checks every C++ source of the house against .clang-format with Debian's clang-format;
# with --fix, rewrites the files that differ instead.
# Usage: tools/check-format.sh [--fix]
set -euo pipefail
cd "$(dirname "$0")/.."
mode=(--dry-run --Werror)
case ${1:-} in
  --fix) mode=(-i) ;;
  "") ;;
  *) echo "usage: tools/check-format.sh [--fix]" >&2; exit 2 ;;
esac
# The files git knows, or, outside a checkout, every source outside the build folders.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t sources < <(git ls-files -- '*.cpp' '*.h')
else
  mapfile -t sources < <(find . -path './build*' -prune -o -path '*/node_modules' -prune -o \
                              \( -name '*.cpp' -o -name '*.h' \) -print | sort)
fi
clang-format "${mode[@]}" "${sources[@]}"
echo "clang-format: ${#sources[@]} C++ sources in the house style"
