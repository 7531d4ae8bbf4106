#!/usr/bin/env bash
# The icons as an independent reader (ImageMagick) sees them: each image of
# ICO, and each ICON_DIR/kx52-SIZE.png, is SIZE pixels square and, sampled
# down to 16 pixels, is exactly the picture of ICO's first, 16-pixel image.
set -u
dir=$1 ico=$2
tmp=$(mktemp -d) || exit 1
trap 'rm -rf -- "$tmp"' EXIT
sizes="16 32 48 64 128 256"
convert "${ico}[0]" "$tmp/ico.png" || exit 1
status=0

# Prints and checks one image: NAME, the PNG or ICO frame, its expected SIZE.
check_image() {
  local name=$1 image=$2 size=$3 got differ
  got=$(identify -format '%wx%h' "$image" 2>&1)
  convert "$image" -sample 16x16 "$tmp/sampled.png" 2>/dev/null
  differ=$(compare -metric AE "$tmp/sampled.png" "$tmp/ico.png" null: 2>&1)
  echo "$name: $got, $differ pixel(s) differ from the .ico's 16 by 16 picture"
  if [ "$got" != "${size}x$size" ] || [ "$differ" != 0 ]; then status=1; fi
}

frames=$(identify -format '%p ' "$ico" 2>/dev/null | wc -w)
echo "kx52.ico: $frames images"
[ "$frames" = 6 ] || status=1
index=0
for size in $sizes; do
  check_image "kx52.ico image $index" "${ico}[$index]" "$size"
  index=$((index + 1))
done
for size in $sizes; do
  check_image "kx52-$size.png" "$dir/kx52-$size.png" "$size"
done
exit $status
