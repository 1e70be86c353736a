# Plays the sample run (scripts/run) twice, each over a fresh user data
# folder and checked by korvo-run-check (the score turn by turn, the
# preferences, the AR frames); then the two runs' frames must be the same
# byte for byte.
#   cmake -DSOURCE_DIR=... -DBUILD_DIR=... -DOUT=... -DRUN_CHECK=... -P RunSampleTwice.cmake
foreach(run 1 2)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env KORVO_BUILD=${BUILD_DIR} KORVO_RUN_OUT=${OUT}-${run}
                          bash ${SOURCE_DIR}/scripts/run
                  WORKING_DIRECTORY ${SOURCE_DIR}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 600)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${out}${err}\nrun ${run} failed (${status})")
  endif()
  message(STATUS "run ${run}:\n${out}")
endforeach()
# The check catches what it is there for: the first run's log, input, board
# and scenario each changed in one place must fail it, naming the fault.
set(samples ${SOURCE_DIR}/Tools/BundleBuilder/samples/game)
file(READ ${OUT}-1/log.txt log)
file(READ ${samples}/input.txt input)
file(READ ${samples}/board.txt board)
file(READ ${samples}/ar-scenario.txt scenario)
foreach(case
    "log|Turn over: score 300 |Turn over: score 301 |the HUD shows 301, the table gives 300"
    "log|scores 6150 |scores 6000 |scoring 6150, the log shows"
    "log|Stage cleared: |Stage: |but the stage does not clear"
    "input|text Korvo Tester|text Somebody|Scores3DName0=Korvo Te, wanted Somebod"
    "board|b b y g|b b b g|the fixture starts with a match at Face Front .0, 0."
    "log|Turn over: score 0 |NullReferenceException\nTurn over: score 0 |the log shows an exception"
    "scenario|0 4 0 -0.3 7.5 -70 0 0|0 4 0.5 -0.3 7.5 -70 0 0|tile .0, 0. at .[0-9]+, [0-9]+. shows [0-9 ]+, the tracked target's fixture colour is b"
    "scenario|\n5 2\n|\n5 4 0 -0.3 7.5 -70 0 0\n|frame-000329.png: face 0.s tile .*the tracked target.s fixture colour"
    "scenario|\n5 2\n|\n4 2\n|frame-000269.png: face 0.s tile .*not the camera picture of the lost target")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 what)
  list(GET case 1 from)
  list(GET case 2 to)
  list(GET case 3 message)
  foreach(name log input board scenario)
    string(REPLACE "${from}" "${to}" changed "${${name}}")
    if(name STREQUAL what AND changed STREQUAL "${${name}}")
      message(FATAL_ERROR "the ${what} holds no \"${from}\" to change")
    endif()
    if(NOT name STREQUAL what)
      set(changed "${${name}}")
    endif()
    file(WRITE ${OUT}-changed/${name}.txt "${changed}")
  endforeach()
  execute_process(COMMAND ${RUN_CHECK} --board ${OUT}-changed/board.txt --log ${OUT}-changed/log.txt
                          --input ${OUT}-changed/input.txt --prefs ${OUT}-1/data/korvo/Sample/Preferences.plist
                          --ar-scenario ${OUT}-changed/scenario.txt --ar-frames ${OUT}-1
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(status EQUAL 0 OR NOT err MATCHES "${message}")
    message(FATAL_ERROR "${out}${err}\nwith \"${from}\" changed to \"${to}\" the check must fail with \"${message}\"")
  endif()
endforeach()
execute_process(COMMAND ${RUN_CHECK} --board ${SOURCE_DIR}/Tools/BundleBuilder/samples/game/board.txt
                        --frames ${OUT}-1 --frames ${OUT}-2
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${out}${err}\nthe two runs' frames differ")
endif()
message(STATUS "${out}")
