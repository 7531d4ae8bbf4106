#!/usr/bin/env bash
# A missing or broken "sounds.dat": the game starts, plays and ends with
# status 0 and no message, and its effects stay silent. The module is
# removed too, so the output must be exact silence while Space is held and
# the shots hit a full field of text; the intact file, played the same way,
# shows that the run does start effects. Valid variants of the file (packed
# by the generator, or with bytes after its last object) play their effects:
# with no text to hit and no module, what is heard is the shot. So is the
# file in a folder whose name holds a '#'.
set -u
root=${KX52_SOURCE_DIR:-$(dirname "$0")/../..}
source "$root/tests/e2e/lib/e2e.sh"
source "$root/tests/e2e/lib/sound.sh"

e2e_start_xvfb
[ -e "$KX52_RUN_DIR/sounds.dat" ] || e2e_die "no sounds.dat in $KX52_RUN_DIR: generate the asset and re-run cmake"
# Full lines of text, so the shots hit and hit sounds are started too; the
# first reaches the bottom only after this run.
yes "$(printf 'x%.0s' $(seq 79))" | head -n 20 >"$E2E_TMP/wall.txt"

# The sample datafile is made unusable by CASE in the current run folder:
# truncated keeps the headers and part of the first sample's data; garbage
# keeps the size but fills the object count and the first object's header
# with 0xFF.
break_datafile() {
  e2e_spoil_file sounds.dat "$1" 4000 8 24
}

for broken in intact missing empty truncated garbage; do
  cd "$(e2e_make_run_folder "$E2E_TMP/wall.txt")" || exit 1
  rm -f tapeswirl.mod
  break_datafile "$broken"
  e2e_sound_start_game
  e2e_sound_wait_until 1 30 || e2e_die "$broken: the capture stopped growing"
  # The text has entered the field's top by now; fire into it while moving.
  sleep 1
  e2e_keydown space
  e2e_keydown Left
  sleep 1
  e2e_keyup Left
  e2e_keydown Right
  sleep 1
  e2e_keyup Right
  e2e_keyup space
  status=$(e2e_quit)
  e2e_sound_keep "datafile-$broken"
  length=$(e2e_sound_seconds)
  peak=$(e2e_sound_peak "$E2E_SOUND_FILE" 0 end)
  echo "$broken sounds.dat: $length s captured, peak $peak"
  e2e_check "$broken sounds.dat: status 0" [ "$status" = 0 ]
  e2e_check "$broken sounds.dat: nothing printed" [ -z "$(e2e_game_messages)" ]
  e2e_check "$broken sounds.dat: at least 3 s captured" awk -v t="$length" 'BEGIN { exit !(t >= 3) }'
  if [ "$broken" = intact ]; then
    e2e_check "intact sounds.dat: shots and hits are heard" [ "$peak" -gt 1 ]
  else
    e2e_check "$broken sounds.dat: silent (within 1 of 0x8000) with Space held" [ "$peak" -le 1 ]
  fi
done

# The variant of the file CASE in the current run folder.
vary_datafile() {
  case $1 in
    packed) "$KX52_RUN_DIR/../make_sounds" --packed sounds.dat || e2e_die "make_sounds --packed failed" ;;
    trailing) printf 'bytes after the last object' >>sounds.dat ;;
  esac
}

printf '      \n' >"$E2E_TMP/blank.txt"
for variant in packed trailing; do
  cd "$(e2e_make_run_folder "$E2E_TMP/blank.txt")" || exit 1
  rm -f tapeswirl.mod
  vary_datafile "$variant"
  e2e_sound_check_silence_then_shot "$variant sounds.dat" "datafile-$variant" 1
done

# The game started from / by its path, in a folder whose name holds a '#',
# which Allegro reads as "object inside a datafile": the effects load all
# the same. A decoy datafile sits where that reading would look.
folder="$E2E_TMP/C#games"
mv "$(e2e_make_run_folder "$E2E_TMP/blank.txt")" "$folder" || e2e_die "cannot make $folder"
rm -f "$folder/tapeswirl.mod"
cp "$folder/sounds.dat" "$E2E_TMP/C"
cd / || exit 1
E2E_GAME="$folder/kx52" e2e_sound_check_silence_then_shot "a folder named C#games" datafile-hash 1
# The same, started from a current folder that has since been deleted.
mkdir "$E2E_TMP/gone" && cd "$E2E_TMP/gone" && rmdir "$E2E_TMP/gone" || e2e_die "cannot leave a deleted folder current"
E2E_GAME="$folder/kx52" e2e_sound_check_silence_then_shot "a folder named C#games, from a deleted folder" datafile-hash-gone 1
e2e_finish
