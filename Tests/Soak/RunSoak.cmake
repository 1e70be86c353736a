# cmake -DPLAYER=... -DBUNDLE=... -P RunSoak.cmake
# Plays the soak bundle for 20 000 frames of a 60 fps clock and passes when
# the player exits with status 0 and the managed heap and the resident size
# logged at frame 20 000 (after invokes, coroutines and destructions
# ran) are within a margin of those at frame 5000, and so is what the GUI
# keeps.
execute_process(COMMAND ${PLAYER} ${BUNDLE} --fixed-fps 60 --frames 20000
  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status TIMEOUT 1200)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${out}\nthe player exited with ${status}")
endif()
foreach(frame 5000 20000)
  if(NOT out MATCHES "Soak frame ${frame}: managed heap ([0-9]+) bytes, resident ([0-9]+) kB; [1-9][0-9]* invokes and [1-9][0-9]* coroutines ran, [1-9][0-9]* churners destroyed")
    message(FATAL_ERROR "${out}\nno figures for frame ${frame}")
  endif()
  set(heap${frame} ${CMAKE_MATCH_1})
  set(resident${frame} ${CMAKE_MATCH_2})
  message(STATUS "${CMAKE_MATCH_0}")
endforeach()
# Flat: at most 10 % (and 256 kB of heap, 8 MB resident, for noise) more.
math(EXPR heapLimit "${heap5000} + ${heap5000} / 10 + 262144")
math(EXPR residentLimit "${resident5000} + ${resident5000} / 10 + 8192")
if(heap20000 GREATER heapLimit)
  message(FATAL_ERROR "the managed heap grew from ${heap5000} to ${heap20000} bytes")
endif()
if(resident20000 GREATER residentLimit)
  message(FATAL_ERROR "the resident size grew from ${resident5000} to ${resident20000} kB")
endif()
# What the GUI keeps (control states, control rectangles, layouts, windows)
# at frame 20 000 is no more than at frame 2000, give or take a tenth: the
# states of controls and windows that went away are dropped.
foreach(frame 2000 20000)
  if(NOT out MATCHES "GUI soak frame ${frame}: ([0-9]+) states, ([0-9]+) rects, ([0-9]+) script layouts, ([0-9]+) window layouts, ([0-9]+) windows")
    message(FATAL_ERROR "${out}\nno GUI figures for frame ${frame}")
  endif()
  set(gui${frame} ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4} ${CMAKE_MATCH_5})
  message(STATUS "${CMAKE_MATCH_0}")
endforeach()
set(names "control states" "control rectangles" "script layouts" "window layouts" "windows")
foreach(i RANGE 4)
  list(GET gui2000 ${i} early)
  list(GET gui20000 ${i} late)
  list(GET names ${i} name)
  math(EXPR limit "${early} + ${early} / 10 + 1")
  if(late GREATER limit)
    message(FATAL_ERROR "the GUI's ${name} grew from ${early} to ${late}")
  endif()
endforeach()
