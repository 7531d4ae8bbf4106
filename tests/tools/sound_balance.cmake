# The balance and form of the committed sounds, as tools/sound_report measures
# them through Allegro's own mixer (docs/sound.md gives each figure's
# meaning): the test sound_balance_of_committed_assets, run with -P; with
# -DCALIBRATE=1, the report's loudness check below (tests/sound.cmake).
if(CALIBRATE)
  # The report's loudness (libebur128) against BS.1770's own filters: sines
  # at -20 dBFS in both channels read as the standard's 48 kHz filters
  # weigh them (-20.00, -21.82 and -16.65 LUFS), within 0.15 dB.
  foreach(case "997 -20.15 -19.85" "100 -21.97 -21.67" "10000 -16.80 -16.50")
    separate_arguments(case)
    list(GET case 0 hertz)
    list(GET case 1 low)
    list(GET case 2 high)
    set(raw ${WORK_DIR}/sine-${hertz}.raw)
    execute_process(COMMAND ${SOX} -n -r 44100 -c 2 -e unsigned -b 16 -L -t raw ${raw}
      synth 5 sine ${hertz} vol 0.1 RESULT_VARIABLE made)
    execute_process(COMMAND ${SOUND_REPORT} --capture ${raw} 0 5 OUTPUT_VARIABLE report)
    string(REGEX MATCH "capture_loudness_lufs ([-0-9.]+)" found "${report}")
    set(lufs "${CMAKE_MATCH_1}")
    if(NOT made EQUAL 0 OR NOT found)
      message(FATAL_ERROR "no reading for ${hertz} Hz (sox: ${made}): ${report}")
    endif()
    if(lufs LESS low OR lufs GREATER high)
      message(FATAL_ERROR "${hertz} Hz at -20 dBFS reads ${lufs} LUFS, not ${low} to ${high}")
    endif()
  endforeach()
  return()
endif()
execute_process(COMMAND ${SOUND_REPORT} ${SOUNDS} ${MUSIC}
  OUTPUT_VARIABLE report RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "sound_report failed: ${status}")
endif()
message("${report}")
string(REPLACE "\n" ";" lines "${report}")
foreach(line IN LISTS lines)
  if(line MATCHES "^([a-z0-9_]+) (.*)$")
    set(figure_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  endif()
endforeach()
# FIGURE CHECK LIMIT: MIN and MAX are inclusive bounds, IS an exact text;
# a limit that names a figure stands for that figure's value.
set(targets
  "mixer_voices MIN 32"                        # as the game's install asks for
  # The loudness of each part of the mix, from below and above: a centred
  # voice at full volume plays at a quarter of full scale.
  "music_loudness_lufs MIN -29.5"
  "music_loudness_lufs MAX -23.5"
  "held_centre_effects_lufs MIN -31.5"
  "held_centre_effects_lufs MAX -25.5"
  "held_sweep_effects_lufs MIN -28"
  "held_sweep_effects_lufs MAX -22"
  "held_centre_effects_vs_music_db MIN -3"     # Space held at the centre, still
  "held_centre_effects_vs_music_db MAX 3"
  "held_sweep_effects_vs_music_db MIN -3"      # and sweeping 100 px either way
  "held_sweep_effects_vs_music_db MAX 3"
  "held_left_edge_effects_vs_music_db MAX 6"   # the shots' pan of 448 there
  "held_centre_shots_whole_percent MIN 80"
  "held_centre_hits_whole_percent MIN 60"
  "held_sweep_shots_whole_percent MIN 50"
  "held_sweep_hits_whole_percent MIN 50"
  "held_centre_true_peak_dbfs MAX -1"
  "held_sweep_true_peak_dbfs MAX -1"
  "held_left_edge_true_peak_dbfs MAX -1"
  "held_wall_sweep_true_peak_dbfs MAX -1"      # the most hits at once
  "held_centre_clipped_samples MAX 0"
  "held_sweep_clipped_samples MAX 0"
  "held_left_edge_clipped_samples MAX 0"
  "held_wall_sweep_clipped_samples MAX 0"
  "win_under_fire_whole IS 1 of 1"             # never cut off by the shots
  "loss_under_fire_whole IS 1 of 1"
  "hit_burst_vs_music_db MIN -3"               # an isolated hit is heard
  "hit_burst_vs_music_db MAX 3"
  "hit_burst_above_300hz_percent MIN 33.4"     # above the bass line
  "shot_vs_music_db MIN -8"                    # one shot, at the loudest the game plays it
  "sample_hit_mean_lsb MIN -4.9"
  "sample_hit_mean_lsb MAX 4.9"
  "music_signature IS M.K."
  "music_tempo_changes IS 0"               # else the times below would not hold
  "music_first_sound_ms MAX 10"            # playing from the first fragment
  "music_loop_seconds MIN 120"
  "music_unique_bars_percent MIN 70"
  "music_first_repeat_seconds MIN 90"
  "music_progressions MIN 2"
  "music_section_spread_db MIN 4"
  "music_seam_step MAX music_boundary_step" # no click where the loop restarts
  "win_played_seconds MIN 2"
  "win_final_chord IS A C# E"              # A major: the tune's A minor resolved
  "win_minus_loss_db MIN 0"
  "win_above_1khz_percent MIN loss_above_1khz_percent")   # the win the brighter
set(failures "")
foreach(target IN LISTS targets)
  string(REGEX MATCH "^([a-z0-9_]+) ([A-Z]+) (.*)$" parsed "${target}")
  set(name ${CMAKE_MATCH_1})
  set(check ${CMAKE_MATCH_2})
  set(limit "${CMAKE_MATCH_3}")
  if(DEFINED figure_${limit})
    set(limit "${figure_${limit}}")
  endif()
  if(NOT DEFINED figure_${name})
    string(APPEND failures "\n  ${name}: not reported")
    continue()
  endif()
  set(value "${figure_${name}}")
  if((check STREQUAL "MIN" AND value LESS limit) OR (check STREQUAL "MAX" AND value GREATER limit)
     OR (check STREQUAL "IS" AND NOT value STREQUAL limit))
    string(APPEND failures "\n  ${name} is ${value}: ${check} ${limit} expected")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "sound figures off target:${failures}")
endif()
