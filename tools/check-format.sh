#!/usr/bin/env bash
# Checks that every C++ file of the tree is laid out as .clang-format says.
# Exit 0: all files follow it; 1: some do not (they are listed, with the
# command that fixes them); 77: no clang-format 14 here (other versions lay
# out some lines differently, so their verdict would not be the house's).
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cf="${CLANG_FORMAT:-}"
if [ -z "$cf" ]; then
  for c in clang-format-14 clang-format; do
    if command -v "$c" >/dev/null 2>&1; then cf="$c"; break; fi
  done
fi
if [ -z "$cf" ] || ! "$cf" --version | grep -q 'version 14\.'; then
  echo "check-format: clang-format 14 not found, not checked"
  exit 77
fi
cd "$root"
mapfile -t files < <(find src tests bench fuzz tools -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
# One clang-format per file, several at once; each prints the name of a file
# it would change.
mapfile -t bad < <(printf '%s\0' "${files[@]}" |
  xargs -0 -n 1 -P "$(nproc)" sh -c '"$0" --style=file --dry-run --Werror "$1" >/dev/null 2>&1 || echo "$1"' "$cf" |
  sort)
if [ ${#bad[@]} -gt 0 ]; then
  echo "check-format: ${#bad[@]} of ${#files[@]} files do not follow .clang-format:"
  printf '  %s\n' "${bad[@]}"
  echo "fix with: $cf -i --style=file <files>   (or git clang-format for staged changes)"
  exit 1
fi
echo "check-format: ${#files[@]} files follow .clang-format"
