# shellcheck shell=bash
# Which text the game shows, for the end-to-end tests; sourced after
# tests/e2e/lib/e2e.sh.
#
# A screenshot is read as rows of 80 cells: a cell is lit when a bright
# green (0,255,0) pixel falls in it. The rows scroll by whole pixels, so
# every vertical phase of the 8-pixel grid is tried. A text file is read as
# the game reads it (carriage returns dropped, lines cut at 79 bytes, the
# first 1024 lines) and drawn as Allegro draws UTF-8: one cell per
# character, a space unlit, any other character lit, a zero byte ending the
# row. The screen shows the file when its lit rows, blank rows between them
# included, are a run of at least MIN consecutive lines of the file.

# Prints one line per line of FILE: 80 characters, "#" for a lit cell, "." for an unlit one.
e2e_text_cells() {
  od -An -v -tu1 "$1" | awk '
    function flush() { s = ""; for (c = 0; c < 80; c++) s = s (c in lit ? "#" : ".")
                       print s; delete lit; bytes = 0; cell = -1; ended = 0; lines++ }
    BEGIN { cell = -1 }
    { for (i = 1; i <= NF; i++) {
        if (lines >= 1024) exit
        b = $i
        if (b == 13) continue
        if (b == 10) { flush(); continue }
        if (bytes >= 79) continue
        bytes++
        if (b == 0) ended = 1
        if (ended) continue
        # A UTF-8 continuation byte belongs to the cell before it.
        if (b < 128 || b >= 192) cell++
        if (b != 32 && cell >= 0) lit[cell] = 1
      } }
    END { if (lines < 1024 && bytes > 0) flush() }'
}

# Prints, for each pixel row Y of a 640x480 PNG, "Y CELLS": the 80 cells of that pixel row, "#" where bright green.
_e2e_text_pixel_rows() {
  e2e_pixels "$1" 0 0 640 480 | awk '
    $3 == 0 && $4 == 255 && $5 == 0 { lit[$2, int($1 / 8)] = 1 }
    END { for (y = 0; y < 480; y++) { s = ""
            for (c = 0; c < 80; c++) s = s ((y, c) in lit ? "#" : ".")
            print y, s } }'
}

# True when PNG shows a run of at least MIN (default 3) lit rows that are consecutive lines of FILE.
e2e_shows_text() {
  local png=$1 file=$2 min=${3:-3}
  awk -v min="$min" '
    FNR == NR { line[++n] = $0; next }
    { row[$1] = $2 }
    END {
      for (p = 0; p < 8; p++) {
        # The full 8-pixel bands of phase p, top to bottom.
        k = 0
        for (y = p; y + 7 < 480; y += 8) {
          s = row[y]
          for (d = 1; d < 8; d++) s = or80(s, row[y + d])
          band[++k] = s
        }
        first = 0; last = 0; count = 0
        for (b = 1; b <= k; b++) if (band[b] ~ /#/) { if (!first) first = b; last = b; count++ }
        if (count < min) continue
        for (start = 1; start + (last - first) <= n; start++) {
          ok = 1
          for (b = first; b <= last && ok; b++) if (band[b] != line[start + b - first]) ok = 0
          if (ok) { printf "rows %d to %d (phase %d) are lines %d to %d\n", first, last, p, start, start + last - first; exit 0 }
        }
      }
      exit 1
    }
    function or80(a, b,   out, c) {
      out = ""
      for (c = 1; c <= 80; c++) out = out ((substr(a, c, 1) == "#" || substr(b, c, 1) == "#") ? "#" : ".")
      return out
    }' <(e2e_text_cells "$file") <(_e2e_text_pixel_rows "$png")
}
