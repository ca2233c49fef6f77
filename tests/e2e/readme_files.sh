#!/usr/bin/env bash
# The README's files and commands where a player finds them: the game is run
# as scripts/play.sh runs it, as build/release/pelvora of a repository, and
# every file it writes (the editor's map, the screenshot) must be in the
# README's table of files under its path from the repository's root; the
# README's pelvora-png command must then turn the screenshot into a PNG file,
# run from that root.
#
#   readme_files.sh PELVORA FRAMES_CHECK SCRIPT README PELVORA_PNG WORK_DIR
set -euo pipefail
game=$1 script=$3 readme=$4 png=$5 work=$6

rm -rf "$work"
root="$work/root"
mkdir -p "$root/build/release"
cp "$game" "$root/build/release/pelvora"
cp "$png" "$root/build/release/pelvora-png"
touch "$work/before"
status=0
PELVORA_HOST=headless PELVORA_SCRIPT="$script" PELVORA_FRAMES="$work/frames" "$root/build/release/pelvora" || status=$?
[ "$status" -eq 0 ] || { echo "the game ended with exit code $status" >&2; exit 1; }

# The paths the table names: `build/...` in the first column of its rows.
named=$(sed -n 's/^| `\(build\/[^`]*\)` |.*/\1/p' "$readme")
written=$(cd "$root" && find build -type f -newer "$work/before" ! -path 'build/release/*' | sort)
[ -n "$written" ] || { echo "the run wrote no files" >&2; exit 1; }
failed=0
for file in $written; do
  if ! grep -qxF "$file" <<<"$named"; then
    echo "the game wrote $file, which the README's table of files does not name (it names: $(echo $named))" >&2
    failed=1
  fi
done

command=$(sed -n 's/.*`\([^`]*pelvora-png [^`]*\.igf [^`]*\.png\)`.*/\1/p' "$readme" | head -n 1)
[ -n "$command" ] || { echo "the README shows no pelvora-png command for a screenshot" >&2; exit 1; }
output=${command##* }
if ! (cd "$root" && bash -c "$command") || [ "$(head -c 4 "$root/$output" 2>/dev/null | od -An -tx1 | tr -d ' \n')" != "89504e47" ]; then
  echo "the README's \"$command\", run from the repository's root, made no PNG file" >&2
  failed=1
fi
[ "$failed" = 0 ] || exit 1
echo "the README names $(echo $written), and its pelvora-png command works"
