# Helpers that keep every subsystem's build description to a few lines.

# Warnings are errors for the engine's own code only.
set(KORVO_WARNINGS -Wall -Wextra -Werror)

# korvo_library(name DIRS dir... [FILES pattern...] [DEPS target...])
# One static library built from every .cpp/.c directly inside the listed
# folders, plus the files matching FILES (for folders shared by subsystems).
function(korvo_library name)
  cmake_parse_arguments(A "" "" "DIRS;FILES;DEPS" ${ARGN})
  set(srcs)
  foreach(f ${A_FILES})
    file(GLOB s CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${f})
    list(APPEND srcs ${s})
  endforeach()
  foreach(d ${A_DIRS})
    file(GLOB s CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*.cpp ${CMAKE_SOURCE_DIR}/${d}/*.c)
    list(APPEND srcs ${s})
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${KORVO_WARNINGS})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
endfunction()

# korvo_test(name DIRS dir... DEPS target... [LABELS label...])
# One GoogleTest executable per subsystem; each test case is a CTest test.
function(korvo_test name)
  cmake_parse_arguments(A "" "" "DIRS;DEPS;LABELS" ${ARGN})
  set(srcs)
  foreach(d ${A_DIRS})
    file(GLOB s CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND srcs ${s})
  endforeach()
  add_executable(${name} ${srcs})
  target_compile_options(${name} PRIVATE ${KORVO_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_DEPS} korvo_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${A_LABELS}"
                       WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
endfunction()

# korvo_benchmarks(DIR dir DEPS target...)
# Every Benchmarks/<name>.cpp becomes build/bin/<name>; built, never run by tests.
function(korvo_benchmarks)
  cmake_parse_arguments(A "" "DIR" "DEPS" ${ARGN})
  if(NOT benchmark_FOUND)
    message(STATUS "Google Benchmark not found: benchmarks are not built")
    return()
  endif()
  file(GLOB benches CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${A_DIR}/*.cpp)
  foreach(b ${benches})
    get_filename_component(n ${b} NAME_WE)
    add_executable(${n} ${b})
    target_compile_options(${n} PRIVATE ${KORVO_WARNINGS})
    target_link_libraries(${n} PRIVATE ${A_DEPS} benchmark::benchmark)
  endforeach()
endfunction()
