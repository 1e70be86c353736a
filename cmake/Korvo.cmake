# Helpers that keep every subsystem's build description to a few lines.

# Warnings are errors for the engine's own code only.
set(KORVO_WARNINGS -Wall -Wextra -Werror)

# korvo_library(name LAYER n [PEERS lib...] DIRS dir... [FILES pattern...] [HEADERS pattern...]
#               [EXCLUDE pattern...] [DEPS target...] [DEFINES def...])
# One static library built from every .cpp/.c directly inside the listed
# folders, plus the files matching FILES (for folders shared by subsystems),
# less the files matching EXCLUDE. Every source a library takes is recorded,
# so korvo_check_sources() can tell that each file of a shared folder is built
# by exactly one library. A library whose patterns match nothing yet is not
# defined (the player's target before the player exists). LAYER is the
# library's place in the layer order of the top CMakeLists.txt (a number,
# sub-layers as 4.1, 4.2, ...): korvo_check_layers() lets a library link only
# libraries of a lower number, or of its own number when they are named in
# PEERS. DEPS are all the library's links, in layer order. HEADERS claims
# headers that have no source of their own beside them, for the include check.
function(korvo_library name)
  cmake_parse_arguments(A "" "LAYER" "PEERS;DIRS;FILES;HEADERS;EXCLUDE;DEPS;DEFINES" ${ARGN})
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
  set(headers)
  foreach(h ${A_HEADERS})
    file(GLOB s CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${h})
    list(APPEND headers ${s})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY KORVO_CLAIMED_SOURCES ${srcs})
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${KORVO_WARNINGS})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  if(A_DEFINES)
    target_compile_definitions(${name} PRIVATE ${A_DEFINES})
  endif()
  # Eight sources to a translation unit: the engine's files share most of
  # their headers, which a batch parses and instantiates once. Batched files
  # are not headers, so a type of an anonymous namespace used in a member is
  # no fault there (-Wno-subobject-linkage).
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  set_target_properties(${name} PROPERTIES KORVO_LAYER ${A_LAYER} KORVO_PEERS "${A_PEERS}"
                        KORVO_HEADERS "${headers}")
  set_property(GLOBAL APPEND PROPERTY KORVO_LIBRARIES ${name})
  set_property(GLOBAL APPEND PROPERTY KORVO_TARGETS ${name})
endfunction()

# korvo_check_layers()
# Fails the configure step when a library links one of a higher layer, or
# one of its own layer that it does not name as a peer, or when two peers
# link each other. Run after every target is declared.
function(korvo_check_layers)
  get_property(libraries GLOBAL PROPERTY KORVO_LIBRARIES)
  set(faults)
  foreach(lib ${libraries})
    get_target_property(layer ${lib} KORVO_LAYER)
    get_target_property(peers ${lib} KORVO_PEERS)
    get_target_property(deps ${lib} LINK_LIBRARIES)
    foreach(dep ${deps})
      if(NOT TARGET ${dep} OR NOT dep IN_LIST libraries)
        continue()
      endif()
      get_target_property(depLayer ${dep} KORVO_LAYER)
      if(depLayer GREATER layer)
        list(APPEND faults "${lib} (layer ${layer}) links ${dep} (layer ${depLayer}), a higher layer")
      elseif(depLayer EQUAL layer)
        get_target_property(depPeers ${dep} KORVO_PEERS)
        if(NOT dep IN_LIST peers)
          list(APPEND faults "${lib} (layer ${layer}) links ${dep} of the same layer without naming it in PEERS")
        elseif(lib IN_LIST depPeers)
          list(APPEND faults "${lib} and ${dep} name each other as peers: one of them must stand lower")
        endif()
      endif()
    endforeach()
  endforeach()
  if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "Links against the layer order:\n  ${text}")
  endif()
endfunction()

# The project's own libraries that a target links, directly or through
# other libraries (interface libraries included), into <out>.
function(korvo_link_closure target out)
  get_property(known GLOBAL PROPERTY KORVO_TARGETS)
  set(todo ${target})
  set(closure)
  while(todo)
    list(POP_FRONT todo t)
    get_target_property(type ${t} TYPE)
    set(deps)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(d ${t} LINK_LIBRARIES)
      if(d)
        list(APPEND deps ${d})
      endif()
    endif()
    get_target_property(d ${t} INTERFACE_LINK_LIBRARIES)
    if(d)
      list(APPEND deps ${d})
    endif()
    foreach(dep ${deps})
      if(TARGET ${dep} AND dep IN_LIST known AND NOT dep IN_LIST closure)
        list(APPEND closure ${dep})
        list(APPEND todo ${dep})
      endif()
    endforeach()
  endwhile()
  set(${out} ${closure} PARENT_SCOPE)
endfunction()

# korvo_register_target(target...)
# Adds executables made without the helpers below to the include check.
function(korvo_register_target)
  set_property(GLOBAL APPEND PROPERTY KORVO_TARGETS ${ARGN})
endfunction()

# korvo_check_includes()
# Writes the include manifest (each target's sources, claimed headers and
# link closure), fails the configure step on an include that crosses the
# link order, and adds the CTest check that repeats it over the sources as
# they stand when the tests run. Run after every target is declared.
function(korvo_check_includes)
  get_property(targets GLOBAL PROPERTY KORVO_TARGETS)
  get_property(libraries GLOBAL PROPERTY KORVO_LIBRARIES)
  set(manifest ${CMAKE_BINARY_DIR}/korvo-include-manifest.cmake)
  set(text "set(KORVO_MANIFEST_ROOT \"${CMAKE_SOURCE_DIR}\")\nset(KORVO_MANIFEST_TARGETS ${targets})\n")
  foreach(t ${targets})
    get_target_property(srcs ${t} SOURCES)
    get_target_property(headers ${t} KORVO_HEADERS)
    get_target_property(dir ${t} SOURCE_DIR)
    set(rel)
    foreach(s ${srcs} ${headers})
      if(NOT s OR s MATCHES "-NOTFOUND$")
        continue()
      endif()
      if(NOT IS_ABSOLUTE ${s})
        set(s ${dir}/${s})
      endif()
      file(RELATIVE_PATH r ${CMAKE_SOURCE_DIR} ${s})
      if(NOT r MATCHES "^\\.\\.")
        list(APPEND rel ${r})
      endif()
    endforeach()
    set(relHeaders)
    foreach(h ${headers})
      if(h AND NOT h MATCHES "-NOTFOUND$")
        file(RELATIVE_PATH r ${CMAKE_SOURCE_DIR} ${h})
        list(APPEND relHeaders ${r})
      endif()
    endforeach()
    korvo_link_closure(${t} closure)
    set(isLib 0)
    if(t IN_LIST libraries)
      set(isLib 1)
    endif()
    string(APPEND text "set(KORVO_MANIFEST_SOURCES_${t} ${rel})\n"
                       "set(KORVO_MANIFEST_HEADERS_${t} ${relHeaders})\n"
                       "set(KORVO_MANIFEST_LINKS_${t} ${closure})\n"
                       "set(KORVO_MANIFEST_LIBRARY_${t} ${isLib})\n")
  endforeach()
  file(WRITE ${manifest} "${text}")
  include(${CMAKE_SOURCE_DIR}/cmake/CheckIncludes.cmake)
  korvo_scan_includes(${manifest} violations)
  if(violations)
    list(JOIN violations "\n  " lines)
    message(FATAL_ERROR "Includes that cross the link order:\n  ${lines}")
  endif()
  add_test(NAME Layering.IncludesFollowLinks
           COMMAND ${CMAKE_COMMAND} -DKORVO_INCLUDE_MANIFEST=${manifest} -P ${CMAKE_SOURCE_DIR}/cmake/CheckIncludes.cmake)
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

# Options every test and benchmark target may ask for:
#   GL        the headless OpenGL ES context and call recorder (korvo_gl_test_support)
#   TOOLS     the bundle, dump and web-stream tools: their libraries, and the
#             executables' paths as KORVO_BUNDLE_TOOL, KORVO_DUMP_TOOL, KORVO_WEBSTREAM_TOOL
#   PLAYER    the player executable, the sample bundle it plays and the demo
#             scene's, as KORVO_PLAYER, KORVO_SAMPLE_BUNDLE and KORVO_DEMO_BUNDLE
#   EXPORTS   the executable exports its symbols (scripts reach them as "__Internal")
#   MANAGED   the managed assemblies (targets) the target loads from KORVO_MANAGED_DIR
#   DEFINES   further compile definitions
# KORVO_SOURCE_DIR is always defined.
function(korvo_target_options name)
  cmake_parse_arguments(A "${KORVO_TARGET_FLAGS}" "" "${KORVO_TARGET_LISTS}" ${ARGN})
  target_compile_options(${name} PRIVATE ${KORVO_WARNINGS})
  target_compile_definitions(${name} PRIVATE KORVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ${A_DEFINES})
  if(A_GL)
    target_link_libraries(${name} PRIVATE korvo_gl_test_support)
  endif()
  if(A_TOOLS)
    target_link_libraries(${name} PRIVATE korvo_tools)
    target_compile_definitions(${name} PRIVATE KORVO_BUNDLE_TOOL="$<TARGET_FILE:korvo-bundle>"
      KORVO_DUMP_TOOL="$<TARGET_FILE:korvo-dump>" KORVO_WEBSTREAM_TOOL="$<TARGET_FILE:korvo-webstream>")
    add_dependencies(${name} korvo-bundle korvo-dump korvo-webstream)
  endif()
  if(A_PLAYER AND TARGET korvo-player)
    target_compile_definitions(${name} PRIVATE KORVO_PLAYER="$<TARGET_FILE:korvo-player>"
                               KORVO_SAMPLE_BUNDLE="${KORVO_SAMPLE_BUNDLE}" KORVO_DEMO_BUNDLE="${KORVO_DEMO_BUNDLE}")
    add_dependencies(${name} korvo-player korvo_sample_bundle)
  endif()
  if(A_EXPORTS)
    set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
  endif()
  if(A_MANAGED)
    target_compile_definitions(${name} PRIVATE KORVO_MANAGED_DIR="${KORVO_MANAGED_DIR}")
    add_dependencies(${name} ${A_MANAGED})
  endif()
  set_property(GLOBAL APPEND PROPERTY KORVO_TARGETS ${name})
endfunction()
set(KORVO_TARGET_FLAGS GL TOOLS PLAYER EXPORTS)
set(KORVO_TARGET_LISTS DIRS FILES EXCLUDE LABELS DEPS MANAGED DEFINES)

# korvo_test(name DIRS dir... [FILES file...] [EXCLUDE file...] DEPS target... [LABELS label...] [options above])
# One GoogleTest executable per subsystem; each test case is a CTest test.
# The test's own code shares one precompiled GoogleTest header.
function(korvo_test name)
  cmake_parse_arguments(A "${KORVO_TARGET_FLAGS}" "" "${KORVO_TARGET_LISTS}" ${ARGN})
  set(srcs)
  foreach(d ${A_DIRS})
    file(GLOB s CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND srcs ${s})
  endforeach()
  foreach(f ${A_FILES})
    list(APPEND srcs ${CMAKE_SOURCE_DIR}/${f})
  endforeach()
  foreach(e ${A_EXCLUDE})
    list(REMOVE_ITEM srcs ${CMAKE_SOURCE_DIR}/${e})
  endforeach()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${A_DEPS} korvo_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  korvo_target_options(${name} ${ARGN})
  korvo_test_header(${name})
  # The test's own code needs line tables for reports, not optimised code,
  # full debug information or the fuzzers' coverage: the engine it links
  # keeps its flags.
  target_compile_options(${name} PRIVATE -O0 -g1)
  if(KORVO_FUZZ)
    target_compile_options(${name} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${A_LABELS}"
                       WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
endfunction()

# The precompiled GoogleTest, JSON and standard headers, made once by the
# first test target and reused by the rest (their flags differ only in
# definitions the headers do not read). Parsing these headers, not
# generating code, is most of what a test file costs to compile. Only
# third-party and standard headers go in: an engine header here would
# rebuild every test when it changes and hide includes from the checks.
set(KORVO_TEST_PRECOMPILED <gmock/gmock.h> <gtest/gtest.h> <nlohmann/json.hpp> <algorithm> <cstdint> <cstring>
    <functional> <map> <memory> <sstream> <string> <vector>)
function(korvo_test_header name)
  get_property(first GLOBAL PROPERTY KORVO_PCH_TARGET)
  # The scripting host's flags define _REENTRANT (a no-op under glibc's
  # default features); every test defines it so one header serves all.
  target_compile_definitions(${name} PRIVATE _REENTRANT)
  if(NOT first)
    set_property(GLOBAL PROPERTY KORVO_PCH_TARGET ${name})
    target_precompile_headers(${name} PRIVATE ${KORVO_TEST_PRECOMPILED})
  else()
    target_precompile_headers(${name} REUSE_FROM ${first})
  endif()
endfunction()

# korvo_benchmark(name DEPS target... [options above])
# Benchmarks/<name>.cpp becomes build/bin/<name>; built, never run by tests.
# Not built in the sanitizer and fuzzing configurations.
function(korvo_benchmark name)
  cmake_parse_arguments(A "${KORVO_TARGET_FLAGS}" "" "${KORVO_TARGET_LISTS}" ${ARGN})
  if(NOT benchmark_FOUND OR NOT KORVO_BENCHMARKS)
    return()
  endif()
  add_executable(${name} ${CMAKE_SOURCE_DIR}/Benchmarks/${name}.cpp)
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark)
  korvo_target_options(${name} ${ARGN})
endfunction()

# korvo_fuzzer(name DEPS target...)
# Tests/Fuzz/<name>.cpp as a libFuzzer executable (the fuzzing configuration only).
function(korvo_fuzzer name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  add_executable(${name} ${CMAKE_SOURCE_DIR}/Tests/Fuzz/${name}.cpp)
  target_compile_options(${name} PRIVATE ${KORVO_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY KORVO_TARGETS ${name})
endfunction()
