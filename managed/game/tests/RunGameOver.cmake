# Plays the game-over fixture level (gameover.json) twice over one fresh
# user data folder: each run must end its game, record the score under the
# name the input script types (cut to 8 characters) and show the stand-in's
# stored score; the second run must start from the first run's table. The
# preferences file is then read with libplist (korvo-plist-check). The first
# run saves a frame every 50 and korvo-png-check reads frames 49, 99 and 899
# (gameover-frame-early.txt, -start.txt, -end.txt): the energy bar empties
# from its left end as the moves are spent, the score bar fills from its
# right end with the stage's progress, and the completion popup scales in
# once an achievement is completed; a round's results page moves the panels in.
#   cmake -DPLAYER=... -DBUNDLE=... -DINPUT=... -DDATA_HOME=... -DPLIST_CHECK=... -DFRAME_CHECK=... -P RunGameOver.cmake
file(REMOVE_RECURSE ${DATA_HOME} ${DATA_HOME}-frames)
file(MAKE_DIRECTORY ${DATA_HOME} ${DATA_HOME}-frames)
set(ENV{XDG_DATA_HOME} ${DATA_HOME})
foreach(run 1 2)
  set(frames)
  if(run EQUAL 1)
    set(frames --screenshot-every 50 --out ${DATA_HOME}-frames)
  endif()
  execute_process(COMMAND ${PLAYER} ${BUNDLE} --fixed-fps 60 --frames 900 --seed 7 --input ${INPUT} ${frames}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 300)
  set(out "${out}${err}")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${out}\nrun ${run}: the player exited with ${status}")
  endif()
  if(run EQUAL 1)
    set(start "Game start: table 0 \\[\\], lifetime 0")
    set(table "Game over: table 1 \\[Korvo Te:([0-9]+)\\]")
  else()
    set(start "Game start: table 1 \\[Korvo Te:[0-9]+\\], lifetime [1-9][0-9]*")
    set(table "Game over: table 2 \\[Korvo Te:([0-9]+) Korvo Te:[0-9]+\\]")
  endif()
  foreach(expected "${start}" "${table}" "Game over: the service's best [0-9]+ of ${run}"
                   "Turn [0-9]+: [0-9]+ points, score [0-9]+, energy 0")
    if(NOT out MATCHES "${expected}")
      message(FATAL_ERROR "${out}\nrun ${run}: the log does not show \"${expected}\"")
    endif()
  endforeach()
  string(REGEX MATCH "${table}" line "${out}")
  set(score ${CMAKE_MATCH_1})
  string(REGEX MATCH "lifetime ([0-9]+), no corners ([0-9.]+)" line "${out}")
  set(lifetime ${CMAKE_MATCH_1})
  if(NOT lifetime GREATER 0)
    message(FATAL_ERROR "${out}\nrun ${run}: no lifetime score was stored")
  endif()
  file(GLOB_RECURSE plist ${DATA_HOME}/*/Preferences.plist)
  execute_process(COMMAND ${PLIST_CHECK} ${plist} "Scores3DName0=Korvo Te" "Scores3DScore0=${score}"
                          "Scores3DCount=${run}" "LifetimeScore=${lifetime}" "korvo.corners.none=1.000000"
                          "AchievementsInitialised=1"
                  RESULT_VARIABLE status OUTPUT_VARIABLE prefs ERROR_VARIABLE problems)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${prefs}${problems}\nrun ${run}: the preferences file does not hold the game")
  endif()
  file(GLOB_RECURSE store ${DATA_HOME}/*/Social.json)
  file(READ ${store} stored)
  if(NOT stored MATCHES "\"value\": ${score}")
    message(FATAL_ERROR "${stored}\nrun ${run}: the stand-in's store does not hold the score ${score}")
  endif()
  if(run EQUAL 1)
    get_filename_component(here ${CMAKE_CURRENT_LIST_FILE} DIRECTORY)
    foreach(shot "000049:early" "000099:start" "000899:end")
      string(REPLACE ":" ";" shot ${shot})
      list(GET shot 0 frame)
      list(GET shot 1 expected)
      execute_process(COMMAND ${FRAME_CHECK} ${DATA_HOME}-frames/frame-${frame}.png ${here}/gameover-frame-${expected}.txt
                      RESULT_VARIABLE status OUTPUT_VARIABLE checked ERROR_VARIABLE checked)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR "${checked}\nrun 1: frame ${frame} does not show the bars and popup the test expects")
      endif()
    endforeach()
  endif()
  message(STATUS "run ${run}: score ${score} recorded, lifetime ${lifetime}")
endforeach()
