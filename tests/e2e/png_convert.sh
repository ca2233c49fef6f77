#!/usr/bin/env bash
# The picture converter: a small frame and a small screenshot in, PNGs out
# that decode to the same pixels; input that is no picture is refused with a
# non-zero exit.
#
#   png_convert.sh PELVORA_PNG WORK_DIR
set -euo pipefail
tool=$1 work=$2
rm -rf "$work" && mkdir -p "$work"
# check_png FILE [PIXELS]: FILE is a PNG file, holding PIXELS (8-bit red,
# green and blue in hexadecimal) where given and ImageMagick can tell.
check_png() {
  if [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" != "89504e470d0a1a0a" ]; then
    echo "$1 is no PNG file" >&2
    exit 1
  fi
  if [ -n "${2:-}" ] && command -v convert >/dev/null; then
    local got
    got=$(convert "$1" -depth 8 rgb:- | od -An -tx1 | tr -d ' \n')
    if [ "$got" != "$2" ]; then
      echo "$1 holds other pixels: $got" >&2
      exit 1
    fi
  fi
}

# 3 by 2 pixels: red, green, blue / white, black, grey.
printf 'P6\n3 2\n255\n\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\xff\x00\x00\x00\x83\x83\x83' > "$work/in.ppm"
"$tool" "$work/in.ppm" "$work/out.png"
check_png "$work/out.png" ff000000ff000000ffffffff000000838383
# A screenshot in the native image format, 2 by 1 pixels of 24 bits (red,
# green), named by its absolute path from another folder and by a path
# relative to the current one: each means what it means in the shell.
printf '\x01\x18\x01\x00\x00\x00\x02\x00\x01\x00\x00\x00\x00\x00\x00\x00\xff\x00\xff\x00' > "$work/shot.igf"
mkdir -p "$work/elsewhere"
for named in "$work/shot.igf" ../shot.igf; do
  rm -f "$work/shot.png"
  if ! (cd "$work/elsewhere" && "$tool" "$named" "$work/shot.png"); then
    echo "pelvora-png did not read $named from $work/elsewhere" >&2
    exit 1
  fi
  check_png "$work/shot.png" ff000000ff00
done

printf 'P6\n3 2\n255\n\x00' > "$work/short.ppm"
printf 'no picture' > "$work/text.ppm"
for bad in short text missing; do
  if "$tool" "$work/$bad.ppm" "$work/$bad.png" 2>/dev/null; then
    echo "$bad.ppm was converted" >&2
    exit 1
  fi
done

# The map picture: a small map source makes a PNG; a source or a font that
# does not read is refused.
font=$(dirname "$0")/../../assets/font/cp437.txt
printf 'map\n#h#\nend\nregion hall 0 0 2 0\n' > "$work/map.txt"
"$tool" --map "$work/map.txt" "$font" "$work/map.png"
check_png "$work/map.png"
printf 'map\n#Q#\nend\n' > "$work/badmap.txt"
for args in "$work/badmap.txt $font" "$work/map.txt $work/map.txt" "$work/missing.txt $font"; do
  # shellcheck disable=SC2086
  if "$tool" --map $args "$work/bad.png" 2>/dev/null; then
    echo "pelvora-png --map $args made a picture" >&2
    exit 1
  fi
done
