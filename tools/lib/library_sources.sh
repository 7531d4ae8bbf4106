# shellcheck shell=bash disable=SC2154  # $deps and $build_name are the caller's
# Fetches the upstream tarballs of Allegro 4.4 and DUMB from Debian's source
# packages through apt itself, checked against the archive's signed source
# index and each package's .dsc. Sourced by the builds that compile those
# libraries for another platform (tools/windows.sh, tools/web.sh); the
# caller sets $deps (the folder the downloads go in) and $build_name (the
# word its messages begin with).

# Runs apt-get with its state, cache and source lists in deps/apt, so the
# system's own package lists are never touched.
private_apt() {
  apt-get -o Dir::State="$deps/apt/state" -o Dir::Cache="$deps/apt/cache" \
    -o Dir::Etc::SourceList="$deps/apt/sources.list" \
    -o Dir::Etc::SourceParts="$deps/apt/sources.list.d" \
    -o Dir::State::status=/var/lib/dpkg/status "$@"
}

# Writes deb-src entries for the archives the machine already uses, in
# either of apt's two formats.
write_source_lists() {
  local f
  mkdir -p "$deps/apt/state/lists/partial" "$deps/apt/cache/archives/partial" \
    "$deps/apt/sources.list.d"
  : >"$deps/apt/sources.list"
  for f in /etc/apt/sources.list.d/*.sources; do
    if [ -e "$f" ]; then
      sed 's/^Types:.*/Types: deb-src/' "$f" >>"$deps/apt/sources.list.d/deb-src.sources"
    fi
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    if [ -e "$f" ]; then
      sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >>"$deps/apt/sources.list"
    fi
  done
}

# Checks that FILE's SHA-256 is the one its .dsc gives.
verify_against_dsc() {
  local dsc=$1 file=$2 want got
  want=$(awk -v f="$(basename "$file")" '
    /^Checksums-Sha256:/ { on = 1; next }
    /^[^ ]/ { on = 0 }
    on && $3 == f { print $1 }' "$dsc")
  got=$(sha256sum "$file" | cut -d' ' -f1)
  if [ -z "$want" ] || [ "$want" != "$got" ]; then
    echo "$build_name: $(basename "$file") does not match $(basename "$dsc")" >&2
    return 1
  fi
}

# Fetches the upstream tarballs of Allegro 4.4 and DUMB (Debian's packaging
# is not needed) into deps/download and checks them against their .dsc.
fetch_sources() {
  local pkg
  [ -e "$deps/download/.verified" ] && return 0
  echo "$build_name: fetching the Allegro and DUMB sources"
  rm -rf "$deps/apt" "$deps/download"
  write_source_lists
  private_apt -qq update
  mkdir -p "$deps/download"
  # Only each package's .dsc and upstream tarball are fetched (Debian's
  # packaging is not needed), each checked by apt against the SHA-256 that
  # the archive's signed source index gives.
  private_apt -qq source --print-uris allegro4.4 libdumb |
    awk '$2 ~ /[.]dsc$|[.]orig[.]tar[.]/ { gsub("\047", "", $1); print $1, $2, $4 }' |
    while read -r uri file hash; do
      /usr/lib/apt/apt-helper -qq -o APT::Sandbox::User=root download-file "$uri" "$deps/download/$file" "$hash" >/dev/null
    done
  for pkg in allegro4.4 libdumb; do
    if [ ! -e "$(tarball "$pkg")" ] || [ ! -e "$(dsc "$pkg")" ]; then
      echo "$build_name: the source package $pkg could not be fetched" >&2
      exit 1
    fi
    verify_against_dsc "$(dsc "$pkg")" "$(tarball "$pkg")"
  done
  touch "$deps/download/.verified"
}

# Prints the path of PACKAGE's upstream tarball, or of its .dsc.
tarball() { ls "$deps/download/$1"_*.orig.tar.gz 2>/dev/null | head -n 1; }
dsc() { ls "$deps/download/$1"_*.dsc 2>/dev/null | head -n 1; }
