#!/usr/bin/env bash
# The README's picture is what scripts/screenshot.sh makes from the current
# build: the same script run, converted by the same tool, gives the same bytes.
#
#   readme_screenshot.sh SOURCE_DIR PELVORA PELVORA_PNG WORK_DIR
set -euo pipefail
source_dir=$1 game=$2 png=$3 work=$4
rm -rf "$work"
mkdir -p "$work"
"$source_dir/scripts/make-screenshot.sh" "$game" "$png" "$work/screenshot.png"
if ! cmp -s "$work/screenshot.png" "$source_dir/docs/screenshot.png"; then
  echo "docs/screenshot.png is not the picture the current build makes ($work/screenshot.png):" >&2
  echo "run scripts/screenshot.sh and commit docs/screenshot.png" >&2
  exit 1
fi
echo "docs/screenshot.png is the current build's picture"
