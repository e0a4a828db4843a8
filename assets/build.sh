#!/usr/bin/env bash
# Rasterises the SVG sources in src/ into the picture files beside this script, then
# checks every file's format. The generated files are committed; a build of the
# program never runs this.
#
# Needs these Debian packages:
#   librsvg2-bin      rsvg-convert
#   imagemagick       /usr/bin/convert, /usr/bin/identify, /usr/bin/compare (ImageMagick 6)
#   fonts-liberation  Liberation Sans Bold (banner text)
#   fonts-dejavu-core DejaVu Sans Bold (logo ribbon)
#   python3           reads the icon file's headers in the checks
#
# Usage: assets/build.sh           rebuilds everything in place, then checks it
#        assets/build.sh --check   only checks the files as they are
set -euo pipefail

# shellcheck source=../scripts/lib/usage.sh
source "$(dirname "$0")/../scripts/lib/usage.sh"
build=1
case "${1:-}" in
  "") ;;
  --check) build=0 ;;
  --help | -h) usage_print; exit 0 ;;
  *) usage_refuse "unknown option $1" ;;
esac
[ $# -le 1 ] || usage_refuse "one option at most"

here=$(cd "$(dirname "$0")" && pwd)
src=$here/src

# ImageMagick is called by full path: another "convert" earlier on PATH may not be it.
IM=/usr/bin/convert
IDENTIFY=/usr/bin/identify
COMPARE=/usr/bin/compare
for tool in "$IM" "$IDENTIFY" "$COMPARE" python3 $([ $build = 1 ] && echo rsvg-convert fc-list); do
  command -v "$tool" >/dev/null || { echo "build.sh: $tool is missing" >&2; exit 1; }
done
"$IM" -version 2>/dev/null | grep -q '^Version: ImageMagick 6' ||
  { echo "build.sh: $IM is not ImageMagick 6" >&2; exit 1; }
for font in "Liberation Sans:bold" "DejaVu Sans:bold"; do
  [ $build = 1 ] || break
  fc-list "$font" | grep -q . || { echo "build.sh: font $font is missing" >&2; exit 1; }
done

# shellcheck source=../scripts/lib/scratch.sh
source "$here/../scripts/lib/scratch.sh"
scratch_make assets
work=$scratch

# Metadata that would change from one run to the next stays out of every file.
png_clean=(-strip -define "png:exclude-chunks=date,time")
ground='rgb(237,233,235)'

render() { # svg, png [, rsvg options...]
  local svg=$1 png=$2
  shift 2
  rsvg-convert "$@" "$svg" -o "$png"
}

# Denser screens get the pictures drawn again at 1.5 and 2 times their size, as name@1.5x.ext
# and name@2x.ext beside name.ext: suffix and scale as a fraction.
scales=("@1.5x 3/2" "@2x 2/1")
scaled() { # size, fraction: the size times the fraction, halves rounded up
  local num=${2%/*} den=${2#*/}
  echo $(((2 * $1 * num + den) / (2 * den)))
}
# rsvg options for the picture at one scale: suffix, 1x width, 1x height
size_options() {
  [ -n "$1" ] || return 0
  local fraction
  for entry in "${scales[@]}"; do
    [ "${entry% *}" = "$1" ] && fraction=${entry#* }
  done
  echo -w "$(scaled "$2" "$fraction")" -h "$(scaled "$3" "$fraction")"
}
svg_size() { # svg: its width and height in pixels
  rsvg-convert "$1" | "$IDENTIFY" -format '%w %h' -
}

jpeg() { # name [suffix]: src/name.svg -> name[suffix].jpg, baseline JFIF, full colour, 4:4:4
  local size
  read -r -a size <<<"$(svg_size "$src/$1.svg")"
  # shellcheck disable=SC2046 # the options are words
  render "$src/$1.svg" "$work/$1.png" $(size_options "${2:-}" "${size[@]}")
  "$IM" "$work/$1.png" -background white -alpha remove -alpha off -colorspace sRGB \
    -type TrueColor -strip -interlace none -sampling-factor 1x1 -quality 95 "JPEG:$here/$1${2:-}.jpg"
}

opaque_png() { # name [suffix]: src/name.svg -> name[suffix].png, RGBA with every pixel opaque
  local size
  read -r -a size <<<"$(svg_size "$src/$1.svg")"
  # shellcheck disable=SC2046
  render "$src/$1.svg" "$work/$1.png" $(size_options "${2:-}" "${size[@]}")
  "$IM" "$work/$1.png" -background black -alpha remove -alpha opaque "${png_clean[@]}" \
    "PNG32:$here/$1${2:-}.png"
}

# Icon images for the icon file and the X11 taskbar: on/off transparency (the icon
# file's mask has one bit) and at most 255 colours plus transparent. A full-depth
# colour tree keeps the palette conversions from merging neighbouring colours.
icon_image() { # svg, size, out.png
  render "$1" "$work/icon.png" -w "$2" -h "$2"
  "$IM" "$work/icon.png" -channel A -threshold 50% +channel -background black -alpha background \
    +dither -treedepth 8 -colors 255 "${png_clean[@]}" "PNG32:$3"
}

# The icon file's images, in their order.
icon_sizes=(32 16 48 24 64)

build_all() {
  for suffix in "" "${scales[@]%% *}"; do
    jpeg launcher-background "$suffix"
    jpeg about-background "$suffix"
    jpeg choice-bar "$suffix"
    jpeg searching-banner "$suffix"

    opaque_png pressed-close "$suffix"
    opaque_png pressed-minimize "$suffix"
  done

  # The avatar's grey ground is drawn transparent, so the figure gets a hard edge:
  # an edge pixel half blended into the grey would show as a grey fringe.
  render "$src/author-avatar.svg" "$work/avatar.png"
  "$IM" "$work/avatar.png" -channel A -threshold 50% +channel -background "$ground" -flatten \
    -alpha off -type TrueColor -compress none "BMP3:$here/author-avatar.bmp"

  icon_image "$src/duarelle.svg" 32 "$here/icon-32.png"
  icon_image "$src/duarelle-16.svg" 16 "$here/icon-16.png"
  # The same two at 1.5 and 2 times, for denser screens (32 is both 2 x 16 and itself).
  for size in 48 24 64; do
    icon_image "$src/duarelle.svg" $size "$here/icon-$size.png"
  done
  local images=()
  for size in "${icon_sizes[@]}"; do
    images+=(\( "$here/icon-$size.png" -type PaletteMatte \))
  done
  "$IM" +dither -treedepth 8 "${images[@]}" "ICO:$here/duarelle.ico"

  # Desktop theme icons keep their smooth edges.
  for size in 48 256; do
    render "$src/duarelle.svg" "$work/icon.png" -w $size -h $size
    "$IM" "$work/icon.png" "${png_clean[@]}" "PNG32:$here/duarelle-$size.png"
  done
  cp "$src/duarelle.svg" "$here/duarelle.svg"
}
if [ $build = 1 ]; then
  build_all
fi

# ---- checks ---------------------------------------------------------------------------------
failed=0
fail() {
  echo "build.sh: $*" >&2
  failed=1
}
expect() { # file, identify format, expected text
  local got
  got=$("$IDENTIFY" -format "$2" "$1")
  [ "$got" = "$3" ] || fail "$(basename "$1"): expected '$3', got '$got'"
}

# Every picture for denser screens has its 1x picture's size times its scale.
size_at() { # WxH, suffix
  local w=${1%x*} h=${1#*x} entry
  for entry in "${scales[@]}"; do
    if [ "${entry% *}" = "$2" ]; then
      w=$(scaled "$w" "${entry#* }")
      h=$(scaled "$h" "${entry#* }")
    fi
  done
  echo "${w}x$h"
}
jpegs=()
for f in launcher-background:435x299 about-background:435x299 choice-bar:390x76 \
  searching-banner:252x62; do
  for suffix in "" "${scales[@]%% *}"; do
    jpegs+=("${f%%:*}$suffix:$(size_at "${f#*:}" "$suffix")")
  done
done
for f in "${jpegs[@]}"; do
  file=$here/${f%%:*}.jpg
  expect "$file" '%m %wx%h %[colorspace] %z %[interlace] %[jpeg:sampling-factor]' \
    "JPEG ${f#*:} sRGB 8 None 1x1,1x1,1x1"
  # JFIF marker right after the start of image
  [ "$(head -c 10 "$file" | tail -c 4)" = JFIF ] || fail "$(basename "$file"): no JFIF header"
  # baseline: the frame is SOF0 (FFC0), never progressive SOF2 (FFC2)
  python3 - "$file" <<'EOF' || fail "$(basename "$file"): not a baseline JPEG"
import sys
d = open(sys.argv[1], "rb").read()
i = 2
while i < len(d) and d[i] == 0xFF:
    marker = d[i + 1]
    if marker == 0xC0:
        sys.exit(0)
    if 0xC1 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
        sys.exit(1)
    i += 2 + int.from_bytes(d[i + 2:i + 4], "big")
sys.exit(1)
EOF
done

# The choice bars and the banner lie on 23..413 x 49..205 and carry the panel purple in
# their corners: that area must stay one flat colour (up to the JPEG's noise).
# At 1.5 and 2 times, the area is 23..413 x 49..205 scaled (edges rounded up at halves), less a
# pixel on each side where the outline's smoothing reaches in.
for suffix in "" "${scales[@]%% *}"; do
  crop=391x157+23+49
  if [ -n "$suffix" ]; then
    left=$(($(size_at 23x49 "$suffix" | cut -dx -f1) + 1))
    top=$(($(size_at 23x49 "$suffix" | cut -dx -f2) + 1))
    right=$(($(size_at 414x206 "$suffix" | cut -dx -f1) - 1))
    bottom=$(($(size_at 414x206 "$suffix" | cut -dx -f2) - 1))
    crop=$((right - left))x$((bottom - top))+$left+$top
  fi
  spread=$("$IM" "$here/launcher-background$suffix.jpg" -crop "$crop" -separate \
    -format '%[fx:round(255*(maxima-minima))] ' info:)
  for channel in $spread; do
    [ "$channel" -le 24 ] ||
      fail "launcher-background$suffix.jpg: the choice bar area is not flat ($spread)"
  done
done

expect "$here/author-avatar.bmp" '%m %wx%h %[channels]' "BMP3 248x255 srgb"
python3 - "$here/author-avatar.bmp" <<'EOF' || fail "author-avatar.bmp: not a bottom-up 24-bit BITMAPINFOHEADER file"
import struct, sys
d = open(sys.argv[1], "rb").read()
size, width, height, planes, bits, compression = struct.unpack("<IiiHHI", d[14:34])
sys.exit(0 if (size, width, height, planes, bits, compression) == (40, 248, 255, 1, 24, 0) else 1)
EOF
expect "$here/author-avatar.bmp" '%[pixel:p{0,254}]' "srgb(237,233,235)"
# The ground colour may only be the ground: flood the ground from the bottom-left corner
# and no pixel of that colour may be left inside the figure.
left=$("$IM" "$here/author-avatar.bmp" -fill 'rgb(0,255,0)' -draw 'color 0,254 floodfill' \
  -fill black +opaque "$ground" -fill white -opaque "$ground" -format '%[fx:round(mean*w*h)]' info:)
[ "$left" = 0 ] || fail "author-avatar.bmp: $left pixels of the ground colour inside the figure"

for f in pressed-close pressed-minimize; do
  for suffix in "" "${scales[@]%% *}"; do
    expect "$here/$f$suffix.png" '%m %wx%h %[channels] %[opaque]' \
      "PNG $(size_at 16x16 "$suffix") srgba true"
  done
done
expect "$here/duarelle-48.png" '%m %wx%h %[channels]' "PNG 48x48 srgba"
expect "$here/duarelle-256.png" '%m %wx%h %[channels]' "PNG 256x256 srgba"
for size in "${icon_sizes[@]}"; do
  expect "$here/icon-$size.png" '%m %wx%h %[channels]' "PNG ${size}x$size srgba"
done

# Icon file: the images of icon_sizes, each 8 bits per pixel with a palette of 256 entries and
# a one-bit mask, the same pixels as the icon-SIZE.png files.
python3 - "$here/duarelle.ico" "${icon_sizes[@]}" <<'EOF' || fail "duarelle.ico: wrong layout"
import struct, sys
d = open(sys.argv[1], "rb").read()
sizes = [int(size) for size in sys.argv[2:]]
reserved, kind, count = struct.unpack("<HHH", d[:6])
assert (reserved, kind, count) == (0, 1, len(sizes)), (reserved, kind, count)
for i, size in enumerate(sizes):
    w, h, colours, _, planes, bits, length, offset = struct.unpack("<BBBBHHII", d[6 + 16 * i:22 + 16 * i])
    assert (w, h, bits) == (size, size, 8), (w, h, bits)
    hsize, hw, hh, hplanes, hbits, comp = struct.unpack("<IiiHHI", d[offset:offset + 20])
    assert (hsize, hw, hh, hbits, comp) == (40, size, 2 * size, 8, 0), (hsize, hw, hh, hbits, comp)
    row = lambda bits_per_pixel: (size * bits_per_pixel + 31) // 32 * 4
    assert length == 40 + 256 * 4 + row(8) * size + row(1) * size, length
EOF
index=0
for size in "${icon_sizes[@]}"; do
  diff=$("$COMPARE" -metric AE "$here/duarelle.ico[$index]" "$here/icon-$size.png" null: 2>&1) ||
    fail "duarelle.ico[$index] differs from icon-$size.png in $diff pixels"
  index=$((index + 1))
done

if [ $failed != 0 ]; then
  exit 1
fi
echo "build.sh: all pictures built and checked"
