#!/usr/bin/env bash
# The commands of the README and of docs/ run as written from a fresh
# clone: every path they name that is a script of the sources (a file
# starting with "#!") is executable as a clone makes it (git's recorded
# mode in a git checkout, the file's own mode otherwise), and every script
# they name exists.
# Usage: readme_scripts.sh SOURCE_DIR
set -u
root=$1
cd "$root" || exit 1
in_git=0
git rev-parse --is-inside-work-tree >/dev/null 2>&1 && in_git=1
failures=0
checked=0

for path in $(cat README.md docs/*.md | grep -o '[A-Za-z0-9_.-]*/[A-Za-z0-9_./-]*[A-Za-z0-9_]' | sort -u); do
  case $path in build/* | build-*/*) continue ;; esac
  if [ ! -e "$path" ]; then
    case $path in
      *.sh) echo "FAIL: the README or docs/ name $path, which does not exist"; failures=$((failures + 1)) ;;
    esac
    continue
  fi
  [ -f "$path" ] && [ "$(head -c 2 "$path")" = '#!' ] || continue
  checked=$((checked + 1))
  mode=""
  [ "$in_git" = 1 ] && mode=$(git ls-files -s -- "$path" | cut -d' ' -f1)
  if [ -n "$mode" ]; then
    executable=0
    [ "$mode" = 100755 ] && executable=1
    how="git mode $mode"
  else
    executable=0
    [ -x "$path" ] && executable=1
    how="file mode $(stat -c %a "$path")"
  fi
  if [ "$executable" = 1 ]; then
    echo "ok: $path is executable ($how)"
  else
    echo "FAIL: $path is named in the README or docs/ but is not executable ($how)"
    failures=$((failures + 1))
  fi
done

[ "$checked" -gt 0 ] || { echo "FAIL: the README and docs/ name no script"; exit 1; }
[ "$failures" = 0 ] || exit 1
echo "PASS: the $checked scripts the README and docs/ name are executable"
