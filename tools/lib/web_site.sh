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
# page that the browser's cache kept.
set -euo pipefail
files=$1 site=$2
build=$(cd "$files" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum |
  sha256sum | cut -c1-16)
mkdir -p "$site"
find "$site" -mindepth 1 -delete
mkdir "$site/$build"
cp -R "$files"/. "$site/$build/"
rm "$site/$build/index.html" "$site/$build/sw.js"
sed "s|@BUILD@|$build|g" "$files/index.html" >"$site/index.html"
list=$(cd "$site" && find "$build" -type f | LC_ALL=C sort | sed 's/.*/"&"/' | paste -sd, -)
sed -e "s|@BUILD@|$build|g" -e "s|@FILES@|[$list]|" "$files/sw.js" >"$site/sw.js"
printf '{"build": "%s"}\n' "$build" >"$site/version.json"
