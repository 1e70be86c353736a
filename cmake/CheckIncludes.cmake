# Include layering: every #include "..." of one of the project's own headers
# must name a header of a library that the including target builds or links
# (directly or through the libraries it links). A header belongs to the
# library that claims it by name (HEADERS of korvo_library), else to the
# library that builds the source beside it of the same name, else to the one
# library that builds sources in its folder. Headers that none of these
# places (generated ones, test helpers of a single test) are not checked.
#
# Included by korvo_check_includes() at configure time, and run by CTest as
#   cmake -DKORVO_INCLUDE_MANIFEST=<file> -P cmake/CheckIncludes.cmake
# over the manifest the configure step writes, so an include added after
# configuring is caught too.

# korvo_scan_includes(manifest result)
# Reads the manifest (KORVO_MANIFEST_ROOT, KORVO_MANIFEST_TARGETS and per
# target KORVO_MANIFEST_SOURCES_<t>, KORVO_MANIFEST_HEADERS_<t>,
# KORVO_MANIFEST_LINKS_<t>) and sets <result> to the list of violations.
function(korvo_scan_includes manifest result)
  include(${manifest})
  set(root ${KORVO_MANIFEST_ROOT})
  # Owners: explicit header claims, then sources and their folders.
  foreach(t ${KORVO_MANIFEST_TARGETS})
    foreach(h ${KORVO_MANIFEST_HEADERS_${t}})
      set(owner_${h} ${t})
    endforeach()
    foreach(s ${KORVO_MANIFEST_SOURCES_${t}})
      set(sourceOwner_${s} ${t})
      if(KORVO_MANIFEST_LIBRARY_${t})
        get_filename_component(d ${s} DIRECTORY)
        if(NOT DEFINED folderOwner_${d})
          set(folderOwner_${d} ${t})
        elseif(NOT folderOwner_${d} STREQUAL t)
          set(folderOwner_${d} "")
        endif()
      endif()
    endforeach()
  endforeach()
  # A file's owner, or "" when none is known.
  macro(korvo_owner_of file out)
    if(DEFINED owner_${file})
      set(${out} ${owner_${file}})
    elseif(DEFINED sourceOwner_${file})
      set(${out} ${sourceOwner_${file}})
    else()
      string(REGEX REPLACE "\\.(h|hpp|inl)$" "" stem ${file})
      set(${out} "")
      foreach(ext cpp c)
        if(DEFINED sourceOwner_${stem}.${ext})
          set(${out} ${sourceOwner_${stem}.${ext}})
        endif()
      endforeach()
      if(NOT ${out})
        get_filename_component(d ${file} DIRECTORY)
        if(DEFINED folderOwner_${d})
          set(${out} ${folderOwner_${d}})
        endif()
      endif()
    endif()
  endmacro()

  set(violations)
  # Files to scan: every source of a target and every header found through
  # their includes, each scanned once for the target that owns it.
  set(queue)
  foreach(t ${KORVO_MANIFEST_TARGETS})
    list(APPEND queue ${KORVO_MANIFEST_SOURCES_${t}} ${KORVO_MANIFEST_HEADERS_${t}})
  endforeach()
  set(seen)
  while(queue)
    list(POP_FRONT queue file)
    if(DEFINED scanned_${file})
      continue()
    endif()
    set(scanned_${file} 1)
    if(NOT EXISTS ${root}/${file})
      continue()
    endif()
    korvo_owner_of(${file} includer)
    file(STRINGS ${root}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    get_filename_component(dir ${file} DIRECTORY)
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" inc "${line}")
      if(dir AND EXISTS ${root}/${dir}/${inc})
        set(target ${dir}/${inc})
      elseif(EXISTS ${root}/${inc})
        set(target ${inc})
      else()
        continue()
      endif()
      list(APPEND queue ${target})
      if(NOT includer)
        continue()
      endif()
      korvo_owner_of(${target} owner)
      if(NOT owner OR owner STREQUAL includer)
        continue()
      endif()
      list(FIND KORVO_MANIFEST_LINKS_${includer} ${owner} at)
      if(at EQUAL -1)
        list(APPEND violations "${file} (${includer}) includes ${target} of ${owner}, which ${includer} does not link")
      endif()
    endforeach()
  endwhile()
  set(${result} ${violations} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND KORVO_INCLUDE_MANIFEST)
  korvo_scan_includes(${KORVO_INCLUDE_MANIFEST} violations)
  if(violations)
    list(JOIN violations "\n  " text)
    message(FATAL_ERROR "Includes that cross the link order:\n  ${text}")
  endif()
  message(STATUS "Every include follows the links")
endif()
