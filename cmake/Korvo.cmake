# Helpers that keep every subsystem's build description to a few lines.

# Warnings are errors for the engine's own code only.
set(KORVO_WARNINGS -Wall -Wextra -Werror)

# korvo_library(name LAYER n DIRS dir... [FILES pattern...] [EXCLUDE pattern...] [DEPS target...])
# One static library built from every .cpp/.c directly inside the listed
# folders, plus the files matching FILES (for folders shared by subsystems),
# less the files matching EXCLUDE. Every source a library takes is recorded,
# so korvo_check_sources() can tell that each file of a shared folder is built
# by exactly one library. A library whose patterns match nothing yet is not
# defined (the player's target before the player exists). LAYER is the
# library's place in the layer order of the top CMakeLists.txt, which
# korvo_check_layers() holds it to.
function(korvo_library name)
  cmake_parse_arguments(A "" "LAYER" "DIRS;FILES;EXCLUDE;DEPS" ${ARGN})
  if(NOT A_LAYER)
    message(FATAL_ERROR "korvo_library(${name}): LAYER is missing")
  endif()
  set(srcs)
  foreach(f ${A_FILES})
    file(GLOB s CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${f})
    list(APPEND srcs ${s})
  endforeach()
  foreach(d ${A_DIRS})
    file(GLOB s CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*.cpp ${CMAKE_SOURCE_DIR}/${d}/*.c)
    list(APPEND srcs ${s})
  endforeach()
  foreach(e ${A_EXCLUDE})
    file(GLOB s CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${e})
    if(s)
      list(REMOVE_ITEM srcs ${s})
    endif()
  endforeach()
  if(NOT srcs)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY KORVO_CLAIMED_SOURCES ${srcs})
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${KORVO_WARNINGS})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  set_target_properties(${name} PROPERTIES KORVO_LAYER ${A_LAYER})
  set_property(GLOBAL APPEND PROPERTY KORVO_LIBRARIES ${name})
endfunction()

# korvo_check_layers()
# Fails the configure step when a library links one of a higher layer.
function(korvo_check_layers)
  get_property(libraries GLOBAL PROPERTY KORVO_LIBRARIES)
  foreach(lib ${libraries})
    get_target_property(layer ${lib} KORVO_LAYER)
    get_target_property(deps ${lib} LINK_LIBRARIES)
    foreach(dep ${deps})
      if(TARGET ${dep})
        get_target_property(depLayer ${dep} KORVO_LAYER)
        if(depLayer AND depLayer GREATER layer)
          message(FATAL_ERROR "${lib} (layer ${layer}) links ${dep} (layer ${depLayer}), a higher layer")
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()

# korvo_check_sources(dir...)
# Fails the configure step when a source file of the folders is built by no
# library, or by more than one.
function(korvo_check_sources)
  get_property(claimed GLOBAL PROPERTY KORVO_CLAIMED_SOURCES)
  foreach(d ${ARGN})
    file(GLOB s CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*.cpp ${CMAKE_SOURCE_DIR}/${d}/*.c)
    foreach(f ${s})
      set(hits ${claimed})
      list(FILTER hits INCLUDE REGEX "^${f}$")
      list(LENGTH hits n)
      if(NOT n EQUAL 1)
        message(FATAL_ERROR "${f} is built by ${n} libraries; it must belong to exactly one")
      endif()
    endforeach()
  endforeach()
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
