#!/usr/bin/env bash
# Checks every C and C++ source of the repository against the house style,
# .clang-format, with clang-format 14 (other versions format some constructs
# otherwise): fails naming the files that differ from it, the first of them
# with the lines that would change. `clang-format-14 -i FILE...` formats
# files in place. PELVORA_JOBS is the number of clang-format runs at a time
# (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."

format=
for candidate in clang-format-14 clang-format; do
  if command -v "$candidate" >/dev/null && "$candidate" --version | grep -q ' version 14\.'; then
    format=$candidate
    break
  fi
done
if [ -z "$format" ]; then
  echo "clang-format 14 is not installed (scripts/setup.sh installs it)" >&2
  exit 1
fi
jobs=${PELVORA_JOBS:-$(nproc)}

# A broken .clang-format stops here, before the files.
"$format" --style=file --dump-config >/dev/null
# The sources are those git knows.
if ! sources=$(git ls-files '*.cpp' '*.h' '*.c') || [ -z "$sources" ]; then
  echo "no sources found: the check reads the files of a git work tree" >&2
  exit 1
fi
# --dry-run -Werror: a file that clang-format would change fails; the names
# of those files come out one a line.
mapfile -t differ < <(printf '%s\n' "$sources" |
  xargs -d '\n' -n 1 -P "$jobs" sh -c '"$0" --dry-run -Werror --style=file "$1" >/dev/null 2>&1 || echo "$1"' "$format" |
  sort)
if [ ${#differ[@]} -gt 0 ]; then
  shown=0
  for file in "${differ[@]}"; do
    echo "== $file"
    # The first lines that would change, of the first twenty files.
    if [ $((shown += 1)) -le 20 ]; then
      "$format" --style=file "$file" | diff "$file" - | head -n 8 || true
    fi
  done
  echo "${#differ[@]} files differ from the house style (.clang-format): $format -i FILE... formats them" >&2
  exit 1
fi
echo "$(printf '%s\n' "$sources" | wc -l) sources are in the house style"
