# cmake -DPLAYER=... -DBUNDLE=... -DINPUT=... -DOUT=DIR -P RunMenuReplay.cmake
# The main menu's scripted run (MenuReplayTests) at 60 fixed frames a second
# with a screenshot every 60 frames: twice, each over a fresh user data
# folder (OUT/home1, OUT/home2; screenshots in OUT/run1, OUT/run2), and a
# third time over the first run's folder. Passes when every run ends with
# "1 passed, 0 failed" and logs the options it stored, the first run's
# screenshots are all there and the second run's are the same files byte
# for byte, and the third run starts with the options the first stored.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT}/home1 ${OUT}/home2)
set(ENV{KORVO_TEST_FILTER} MenuReplayTests)
set(stored "music 0.80, effects 0.25, sensitivity 0.90, low detail 0")
foreach(run 1 2 3)
  if(run EQUAL 2)
    set(ENV{XDG_DATA_HOME} ${OUT}/home2)
  else()
    set(ENV{XDG_DATA_HOME} ${OUT}/home1)
  endif()
  execute_process(COMMAND ${PLAYER} ${BUNDLE} --fixed-fps 60 --frames 400 --input ${INPUT}
                          --screenshot-every 60 --out ${OUT}/run${run}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(out "${out}${err}")
  if(NOT status EQUAL 0 OR NOT out MATCHES "1 passed, 0 failed")
    message(FATAL_ERROR "${out}\nrun ${run}: exit status ${status}, the scripted menu run did not pass")
  endif()
  if(NOT out MATCHES "Stored options: ${stored}")
    message(FATAL_ERROR "${out}\nrun ${run}: the options stored are not \"${stored}\"")
  endif()
  if(run EQUAL 3 AND NOT out MATCHES "Stored options at start: ${stored}")
    message(FATAL_ERROR "${out}\nrun 3: the first run's options were not read back")
  endif()
endforeach()
foreach(frame 059 119 179 239 299 359)
  set(name frame-000${frame}.png)
  if(NOT EXISTS ${OUT}/run1/${name})
    message(FATAL_ERROR "run 1 left no ${name}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/run1/${name} ${OUT}/run2/${name} RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "${name} differs between the two runs")
  endif()
endforeach()
