# shellcheck shell=bash
# The figures the README states, measured on what the build made, and the README's own: each
# figure in README.md is followed by a mark naming it, `1.03 MB<!--duarelle-stripped-->`.
# Source this file from the source folder, then:
#
#   figures_sizes DEB ZIP        prints "NAME MB" for each size: the programs as built (the
#                                RelWithDebInfo builds in build/release-*) and stripped (as the
#                                package and the zip hold them), the package, its installed size
#                                and the zip, in MB of 1,000,000 bytes
#   figures_stated NAME          prints each value the README states for NAME
#   figures_write NAME VALUE     writes VALUE for every mark NAME in the README
#   figures_rounded NUMBER       the figure as the README writes it: 2 decimals below 10, else 1

figures_readme=README.md

figures_rounded() { awk -v n="$1" 'BEGIN { printf(n < 10 ? "%.2f" : "%.1f", n) }'; }

_figures_mb() { stat -c %s "$1" | awk '{ printf "%.6f", $1 / 1e6 }'; }

figures_sizes() {
  local deb=$1 zip=$2 unpacked
  unpacked=$(mktemp -d "${TMPDIR:-/tmp}/duarelle-figures.XXXXXX")
  dpkg-deb --extract "$deb" "$unpacked/deb"
  unzip -q "$zip" -d "$unpacked/zip"
  local stage
  stage=$(find "$unpacked/zip" -mindepth 1 -maxdepth 1 -type d | head -n1)
  echo "duarelle-built $(_figures_mb build/release-linux/duarelle)"
  echo "duarelle-stripped $(_figures_mb "$unpacked/deb/usr/bin/duarelle")"
  echo "find-built $(_figures_mb build/release-linux/duarelle-find)"
  echo "find-stripped $(_figures_mb "$unpacked/deb/usr/bin/duarelle-find")"
  echo "exe-built $(_figures_mb build/release-windows/duarelle.exe)"
  echo "exe-stripped $(_figures_mb "$stage/duarelle.exe")"
  echo "find-exe-built $(_figures_mb build/release-windows/duarelle-find.exe)"
  echo "find-exe-stripped $(_figures_mb "$stage/duarelle-find.exe")"
  echo "deb $(_figures_mb "$deb")"
  echo "deb-installed $(dpkg-deb --field "$deb" Installed-Size | awk '{ printf "%.6f", $1 * 1024 / 1e6 }')"
  echo "zip $(_figures_mb "$zip")"
  rm -rf "$unpacked"
}

figures_stated() {
  grep -o "[0-9][0-9.]* Mi\{0,1\}B<!--$1-->" "$figures_readme" | sed 's/ .*//'
}

figures_write() {
  sed -i -E "s/[0-9][0-9.]* (MiB|MB)<!--$1-->/$2 \\1<!--$1-->/g" "$figures_readme"
}
