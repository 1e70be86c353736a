# Plays the sample run (scripts/run) twice, each over a fresh user data
# folder and checked by korvo-run-check (the score turn by turn, the
# preferences); then the two runs' frames must be the same byte for byte.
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
execute_process(COMMAND ${RUN_CHECK} --board ${SOURCE_DIR}/Tools/BundleBuilder/samples/game/board.txt
                        --frames ${OUT}-1 --frames ${OUT}-2
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${out}${err}\nthe two runs' frames differ")
endif()
message(STATUS "${out}")
