#!/bin/sh
# Renders the app's pictures from the SVG sources in this folder into launcher/assets/.
# Needs Debian's chromium, fonts-noto-core, webp (cwebp) and imagemagick:
#   apt-get install chromium fonts-noto-core webp imagemagick
# Usage: sh art/render.sh
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out="$here/../launcher/assets"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shot SVG WIDTH HEIGHT PNG: rasterise one SVG at exactly WIDTH x HEIGHT, transparent background
shot() {
  chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --hide-scrollbars --force-device-scale-factor=1 --default-background-color=00000000 \
    --user-data-dir="$work/profile" --window-size="$2,$3" --screenshot="$4" \
    "file://$here/$1" >/dev/null 2>&1
  size=$(identify -format '%wx%h' "$4")
  [ "$size" = "$2x$3" ] || { echo "render.sh: $1 came out $size, wanted $2x$3" >&2; exit 1; }
}

# icons: 8-bit RGBA PNG (the rounded corners are transparent)
for n in 192 512; do
  shot brand-icon.svg "$n" "$n" "$work/icon-$n.png"
  # flat artwork: 32 colours without dithering keeps the edges clean and the file small
  convert "$work/icon-$n.png" -strip +dither -colors 32 -quality 92 \
    -define png:exclude-chunks=date,time PNG32:"$out/brand-icon-$n.png"
done

# logo and sign-in picture: lossy WebP, opaque
shot brand-logo.svg 640 260 "$work/logo.png"
cwebp -quiet -q 86 -m 6 -sharp_yuv -noalpha -metadata none "$work/logo.png" -o "$out/brand-logo.webp"

shot login-restaurant.svg 900 465 "$work/login.png"
cwebp -quiet -q 78 -m 6 -sharp_yuv -noalpha -metadata none "$work/login.png" -o "$out/login-restaurant.webp"

for f in brand-icon-192.png brand-icon-512.png brand-logo.webp login-restaurant.webp; do
  printf '%-24s %s %s bytes\n' "$f" "$(identify -format '%wx%h' "$out/$f")" "$(wc -c < "$out/$f")"
done
