#!/usr/bin/env bash
# Lays out the browser site: web_site.sh FILES SITE
#
# FILES is a flat folder of every file of the site, index.html and sw.js
# with @BUILD@ (and @FILES@) still in them. SITE gets index.html, sw.js and
# version.json at its top, and every other file in a folder named after a
# digest of all of them, the build: a new build is new URLs, which no
# browser cache or proxy can answer with a file of an old one, whatever
# the server says of freshness. index.html names the build (its <base>),
# sw.js names it with the list of its files, version.json says it to a
# page that the browser's cache kept; index.html also gives the sizes of
# the files the page fetches, for its progress bar. Every file that
# compresses gets its brotli and gzip copies beside it (NAME.br, NAME.gz),
# for a server that sends them as they are (tools/lib/web_serve.py).
set -euo pipefail
files=$1 site=$2
build=$(cd "$files" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum |
  sha256sum | cut -c1-16)
mkdir -p "$site"
find "$site" -mindepth 1 -delete
mkdir "$site/$build"
cp -R "$files"/. "$site/$build/"
rm "$site/$build/index.html" "$site/$build/sw.js"
sizes=$(cd "$files" && for name in kx52.wasm kx52.cpp tapeswirl.mod; do
  if [ -e "$name" ]; then printf '%s:%s\n' "$name" "$(stat -c %s "$name")"; fi
done | paste -sd, -)
sed -e "s|@BUILD@|$build|g" -e "s|@SIZES@|$sizes|" "$files/index.html" >"$site/index.html"
list=$(cd "$site" && find "$build" -type f | LC_ALL=C sort | sed 's/.*/"&"/' | paste -sd, -)
sed -e "s|@BUILD@|$build|g" -e "s|@FILES@|[$list]|" "$files/sw.js" >"$site/sw.js"
printf '{"build": "%s"}\n' "$build" >"$site/version.json"

# The compressed copies, made the same byte for byte by every run (gzip -n
# leaves out the name and the time), kept only where they are smaller.
compress() {
  local file=$1
  brotli -q 11 -c "$file" >"$file.br"
  gzip -9 -n -c "$file" >"$file.gz"
  for copy in "$file.br" "$file.gz"; do
    [ "$(stat -c %s "$copy")" -lt "$(stat -c %s "$file")" ] || rm "$copy"
  done
}
export -f compress
find "$site" -type f ! -name '*.png' -print0 | xargs -0 -n 1 -P 4 bash -c 'compress "$0"'
