#!/usr/bin/env bash
# The packages as a packager makes them. The Debian package, made by the
# deb workflow from two copies of the sources in differently named folders,
# one after the other, has the same bytes both times, every file dated by
# the changelog; lintian --pedantic finds nothing in it but the licence
# beside the copyright file (README.md and `cmake --install` point users to
# LICENSE). The source package, made from a git checkout with a build
# folder and an untracked file in it, holds exactly the tracked files.
# The first package is left in KX52_DEB_OUT for tests/e2e/install.sh.
set -u
root=${KX52_SOURCE_DIR:-$(dirname "$0")/../..}
source "$root/tests/e2e/lib/e2e.sh"

# Lintian tags the package keeps on purpose, as said above.
LINTIAN_ALLOWED=extra-license-file

e2e_require cmake cpack dpkg-deb dpkg-parsechangelog git lintian xz

# Copies the sources (what git tracks or would track, so never a build
# folder) into the new folder DEST.
copy_sources() {
  mkdir -p "$1" || e2e_die "mkdir $1"
  if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$root" ls-files -z --cached --others --exclude-standard |
      (cd "$root" && tar --null -T - -cf -) | tar -x -C "$1"
  else
    tar --exclude='./build' --exclude='./build-*' -C "$root" -cf - . | tar -x -C "$1"
  fi || e2e_die "cannot copy the sources to $1"
}

# Makes the Debian package in the copy of the sources at DIR; prints its path.
make_deb() {
  (cd "$1" && env -u SOURCE_DATE_EPOCH cmake --workflow --preset deb) >"$1.log" 2>&1 ||
    e2e_die "cmake --workflow --preset deb failed in $1: $(tail -n 5 "$1.log")"
  echo "$1/build-deb/kx52_${KX52_VERSION}_amd64.deb"
}

[ -n "${KX52_DEB_OUT:-}" ] || e2e_die "KX52_DEB_OUT is not set (a folder for the package)"
[ -n "${KX52_VERSION:-}" ] || e2e_die "KX52_VERSION is not set (the version the packages are named by)"
rm -rf "$KX52_DEB_OUT"
first=$E2E_TMP/one/kx52
second=$E2E_TMP/another-folder/sources
copy_sources "$first"
copy_sources "$second"
deb1=$(make_deb "$first")
mkdir -p "$KX52_DEB_OUT" && cp "$deb1" "$KX52_DEB_OUT/" || e2e_die "cannot copy the package to $KX52_DEB_OUT"
sleep 1.1   # a file date taken from the clock would differ now
deb2=$(make_deb "$second")
sum1=$(sha256sum <"$deb1" | cut -d' ' -f1)
sum2=$(sha256sum <"$deb2" | cut -d' ' -f1)
echo "package: $(stat -c %s "$deb1") bytes; sha256 $sum1 in $first, $sum2 in $second"
e2e_check "package: two builds in two folders give the same bytes" [ "$sum1" = "$sum2" ]

# Every member of the data archive is dated by the last changelog entry.
changelog_time=$(dpkg-parsechangelog -l "$root/dist/changelog" -STimestamp)
stamp=$(date -u -d "@$changelog_time" '+%Y-%m-%d %H:%M')
dates=$(dpkg-deb -c "$deb1" | awk '{ print $4, $5 }' | sort -u)
echo "package: file dates $dates (changelog: $stamp)"
e2e_check "package: every file dated by the changelog" [ "$dates" = "$stamp" ]

# Hardened as Debian builds: stack protector, fortified calls, relocations
# read-only and bound at start-up, position independent.
game=$E2E_TMP/unpacked/usr/games/kx52
dpkg -x "$deb1" "$E2E_TMP/unpacked" || e2e_die "dpkg -x failed"
e2e_check "package: the game is /usr/games/kx52" [ -x "$game" ]
headers=$(readelf -W -d -l -s --dyn-syms "$game" 2>/dev/null)
e2e_check "package: built with the stack protector" grep -q '__stack_chk_fail' <<<"$headers"
e2e_check "package: built with fortified functions" grep -q '__[a-z]*_chk@' <<<"$headers"
e2e_check "package: relocations read-only (relro)" grep -q 'GNU_RELRO' <<<"$headers"
e2e_check "package: bound at start-up (now)" grep -q 'BIND_NOW\|FLAGS_1.*NOW' <<<"$headers"
e2e_check "package: position independent" grep -q 'FLAGS_1.*PIE' <<<"$headers"

lintian --pedantic --display-info --fail-on error,warning,info,pedantic \
  --suppress-tags "$LINTIAN_ALLOWED" "$deb1" >"$E2E_TMP/lintian.log" 2>&1
status=$?
grep -v 'running with root privileges' "$E2E_TMP/lintian.log" | sed 's/^/  lintian: /'
e2e_check "package: lintian --pedantic finds nothing (but $LINTIAN_ALLOWED)" [ "$status" = 0 ]

# The source package, made as docs/install.md says from a git checkout of the
# first copy holding a build folder (build-deb) and an untracked file.
git -C "$first" init -q && git -C "$first" add -A &&
  git -C "$first" -c user.name=test -c user.email=test@invalid commit -qm sources ||
  e2e_die "cannot make a git checkout of the sources"
echo "not for the package" >"$first/notes.txt"
(cd "$first" && cmake --workflow --preset source) >"$E2E_TMP/source.log" 2>&1 ||
  e2e_die "the source package failed: $(tail -n 5 "$E2E_TMP/source.log")"
tarball=$first/build/kx52-$KX52_VERSION.tar.xz
[ -f "$tarball" ] || e2e_die "no $(basename "$tarball"): $(ls "$first/build")"
held=$(tar -tJf "$tarball" | grep -v '/$' | sed "s|^kx52-$KX52_VERSION/||" | LC_ALL=C sort)
tracked=$(git -C "$first" ls-files | LC_ALL=C sort)
echo "source package: $(stat -c %s "$tarball") bytes, $(grep -c . <<<"$held") files"
e2e_check "source package: exactly the files git tracks" [ "$held" = "$tracked" ]
[ "$held" = "$tracked" ] || diff <(cat <<<"$tracked") <(cat <<<"$held") | head -n 20 | sed 's/^/  /'
e2e_finish
