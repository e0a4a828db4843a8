#!/usr/bin/env bash
# Composes rough pictures of the two windows from the files in this folder, with the
# labels drawn in Liberation Sans and DejaVu Sans at their places, to judge whether the
# pictures fit together after a change. Writes PNG files to the given folder.
# Needs: imagemagick, fonts-liberation, fonts-dejavu-core.
#
# Usage: assets/mockup.sh [out-dir]     (default /tmp)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../scripts/lib/usage.sh
source "$here/../scripts/lib/usage.sh"
usage_positional "$@"
[ $# -le 1 ] || usage_refuse "one folder at most"
out=${1:-/tmp}
IM=/usr/bin/convert
bold=Liberation-Sans-Bold
title=DejaVu-Sans-Bold
mkdir -p "$out"

args=()
picture() { # file, x, y [, extra options before placing]
  local file=$1 x=$2 y=$3
  shift 3
  args+=("(" "$file" "$@" ")" -gravity northwest -geometry "+$x+$y" -composite)
}
# A transparent picture control leaves out the pixels of the bottom-left colour and is
# scaled without smoothing.
avatar() { # x, y, w, h
  picture "$here/author-avatar.bmp" "$1" "$2" -transparent "rgb(237,233,235)" -sample "$3x$4!"
}
centred() { # x, y, w, h, colour, pixel size, text
  args+=("(" -size "$3x$4" -background none -fill "$5" -font "$bold" -pointsize "$6"
    -gravity north "caption:$7" ")" -gravity northwest -geometry "+$1+$2" -composite)
}
text() { # x, y, colour, pixel size, text [, font]
  args+=(-gravity northwest -fill "$3" -font "${6:-$bold}" -pointsize "$4" -annotate "+$1+$2" "$5")
}

launcher() { # out, banner shown (1/0), pressed glyphs shown (1/0)
  args=("$here/launcher-background.jpg")
  picture "$here/choice-bar.jpg" 23 49
  picture "$here/choice-bar.jpg" 23 129
  centred 88 80 257 29 white 19 "Skarrow WC Latino"
  centred 93 158 249 29 white 21 "Skarrow WC Inter."
  avatar 328 226 39 39
  if [ "$2" = 1 ]; then picture "$here/searching-banner.jpg" 93 107; fi
  if [ "$3" = 1 ]; then
    picture "$here/pressed-minimize.png" 380 9
    picture "$here/pressed-close.png" 401 9
  fi
  text 18 16 white 15 "Skarrow WC Launcher" "$title"
  text 74 215 white 13 "A World without You limit"
  text 178 231 white 13 "By Velkor"
  text 122 263 blue 12 "velkor@correo.example"
  centred 267 264 65 15 navy 12 "Salir"
  centred 379 247 41 30 navy 12 $'Acerca\nde...'
  "$IM" "${args[@]}" "$1"
}

about() { # out, pressed glyph shown (1/0)
  args=("$here/about-background.jpg" -crop 434x299+0+0 +repage)
  avatar 312 40 105 113
  picture "$here/choice-bar.jpg" 296 209 -resize '121x32!'
  if [ "$2" = 1 ]; then picture "$here/pressed-close.png" 403 9; fi
  text 20 17 white 15 "Acerca del Programa" "$title"
  local x y line
  while IFS='|' read -r x y line; do
    text "$x" "$y" white 11 "$line"
  done <<'EOF'
24|57|Diseñado y Creado por:
80|77|Velkor
80|90|velkor@correo.example
80|103|velkor@otro.example
80|116|velkor@tercero.example
80|133|[VLK] Los del Valle
24|150|Agradecimientos:
80|167|Cibercafé La Esquina, Centro y Norte
80|183|www.fuente-uno.example
80|199|www.fuente-dos.example
78|226|Oviamente a Kelvora por la Imagenes
EOF
  centred 317 219 81 17 white 11 "Salir"
  "$IM" "${args[@]}" "$1"
}

launcher "$out/mockup-launcher-searching.png" 1 0
launcher "$out/mockup-launcher.png" 0 1
about "$out/mockup-about.png" 1
echo "mockup.sh: wrote mockup-launcher-searching.png, mockup-launcher.png, mockup-about.png to $out"
