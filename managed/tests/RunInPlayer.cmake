# cmake -DPLAYER=... -DBUNDLE=... -DFRAMES=N -P RunInPlayer.cmake
# Runs the player on the test bundle and passes when it exits with status 0
# and its log holds the runner's closing line "N passed, 0 failed" with at
# least one pass. The whole log is shown on failure.
execute_process(COMMAND ${PLAYER} ${BUNDLE} --fixed-fps 30 --frames ${FRAMES}
  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status TIMEOUT 300)
string(REGEX MATCH "(^|\n)([0-9]+) passed, ([0-9]+) failed" closing "${out}")
set(passed ${CMAKE_MATCH_2})
set(failed ${CMAKE_MATCH_3})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${out}\nthe player exited with ${status}")
endif()
if(NOT closing)
  message(FATAL_ERROR "${out}\nno \"N passed, N failed\" line: the tests did not finish within ${FRAMES} frames")
endif()
if(NOT failed EQUAL 0 OR passed LESS 1)
  message(FATAL_ERROR "${out}\n${passed} passed, ${failed} failed")
endif()
message(STATUS "${passed} passed, ${failed} failed")
