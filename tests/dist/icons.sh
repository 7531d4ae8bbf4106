#!/usr/bin/env bash
# The installed desktop icons as an independent reader (ImageMagick) sees
# them: each ICON_DIR/kx52-SIZE.png is SIZE pixels square and, sampled down
# to 16 pixels, is exactly the picture of ICO.
set -u
dir=$1 ico=$2
tmp=$(mktemp -d) || exit 1
trap 'rm -rf -- "$tmp"' EXIT
convert "$ico" "$tmp/ico.png" || exit 1
status=0
for size in 16 32 48 64 128 256; do
  png=$dir/kx52-$size.png
  got=$(identify -format '%wx%h' "$png" 2>&1)
  convert "$png" -sample 16x16 "$tmp/png.png" 2>/dev/null
  differ=$(compare -metric AE "$tmp/png.png" "$tmp/ico.png" null: 2>&1)
  echo "kx52-$size.png: $got, $differ pixel(s) differ from the .ico"
  if [ "$got" != "${size}x$size" ] || [ "$differ" != 0 ]; then status=1; fi
done
exit $status
