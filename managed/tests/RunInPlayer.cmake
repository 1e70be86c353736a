# cmake -DPLAYER=... -DBUNDLE=... -DFRAMES=N [-DFIXED_FPS=N (30)] [-DINPUT=FILE]
#       [-DEXTRA_ARGS="player options"] [-DFILTER=TEXT (KORVO_TEST_FILTER)] [-DMUST_SHOW=REGEX] [-DRUNS=N] [-DDATA_HOME=DIR]
#       [-DLATER_RUNS_SHOW=REGEX] -P RunInPlayer.cmake
# Runs the player on the test bundle (with the input script when given) and
# passes when it exits with status 0 and its log holds the runner's closing
# line "N passed, 0 failed" with at least one pass. With RUNS, the player is
# run that many times over one fresh user data folder (DATA_HOME, emptied
# first), so that later runs see what earlier ones stored; the log of every
# run after the first must then match LATER_RUNS_SHOW. With FRAME_CHECK
# (a checker of PNG files), FRAME_PNG and FRAME_EXPECTED (file names), each
# run must also leave the file FRAME_PNG somewhere in DATA_HOME, beside
# FRAME_EXPECTED, and the checker must accept it. The whole log of a
# failing run is shown.
# FIXED_FPS: the frame rate of the player's fixed clock (30 when not given).
if(NOT FIXED_FPS)
  set(FIXED_FPS 30)
endif()
set(arguments ${BUNDLE} --fixed-fps ${FIXED_FPS} --frames ${FRAMES})
if(INPUT)
  list(APPEND arguments --input ${INPUT})
endif()
if(EXTRA_ARGS)
  separate_arguments(extra UNIX_COMMAND "${EXTRA_ARGS}")
  list(APPEND arguments ${extra})
endif()
if(FILTER)
  set(ENV{KORVO_TEST_FILTER} ${FILTER})
endif()
if(NOT RUNS)
  set(RUNS 1)
endif()
if(DATA_HOME)
  file(REMOVE_RECURSE ${DATA_HOME})
  file(MAKE_DIRECTORY ${DATA_HOME})
  set(ENV{XDG_DATA_HOME} ${DATA_HOME})
endif()
foreach(run RANGE 1 ${RUNS})
  if(FRAME_CHECK)
    file(GLOB_RECURSE stale ${DATA_HOME}/*/${FRAME_PNG} ${DATA_HOME}/*/${FRAME_EXPECTED})
    if(stale)
      file(REMOVE ${stale})
    endif()
  endif()
  execute_process(COMMAND ${PLAYER} ${arguments}
    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status TIMEOUT 300)
  string(REGEX MATCH "(^|\n)([0-9]+) passed, ([0-9]+) failed" closing "${out}")
  set(passed ${CMAKE_MATCH_2})
  set(failed ${CMAKE_MATCH_3})
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${out}\nrun ${run}: the player exited with ${status}")
  endif()
  if(NOT closing)
    message(FATAL_ERROR "${out}\nrun ${run}: no \"N passed, N failed\" line: the tests did not finish within ${FRAMES} frames")
  endif()
  if(NOT failed EQUAL 0 OR passed LESS 1)
    message(FATAL_ERROR "${out}\nrun ${run}: ${passed} passed, ${failed} failed")
  endif()
  if(MUST_SHOW AND NOT out MATCHES "${MUST_SHOW}")
    message(FATAL_ERROR "${out}\nrun ${run}: the log does not show \"${MUST_SHOW}\"")
  endif()
  if(LATER_RUNS_SHOW AND run GREATER 1 AND NOT out MATCHES "${LATER_RUNS_SHOW}")
    message(FATAL_ERROR "${out}\nrun ${run}: the log does not show \"${LATER_RUNS_SHOW}\"")
  endif()
  if(FRAME_CHECK)
    file(GLOB_RECURSE frames ${DATA_HOME}/*/${FRAME_PNG})
    list(LENGTH frames count)
    if(NOT count EQUAL 1)
      message(FATAL_ERROR "${out}\nrun ${run}: ${count} files named ${FRAME_PNG} in ${DATA_HOME}, expected one")
    endif()
    get_filename_component(folder ${frames} DIRECTORY)
    execute_process(COMMAND ${FRAME_CHECK} ${frames} ${folder}/${FRAME_EXPECTED}
      OUTPUT_VARIABLE checked ERROR_VARIABLE checked RESULT_VARIABLE checkStatus)
    if(NOT checkStatus EQUAL 0)
      message(FATAL_ERROR "${out}\nrun ${run}: the saved frame does not show what the test expects:\n${checked}")
    endif()
    message(STATUS "run ${run}: ${checked}")
  endif()
  message(STATUS "run ${run}: ${passed} passed, ${failed} failed")
endforeach()
