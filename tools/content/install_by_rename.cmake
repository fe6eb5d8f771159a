# Installs SOURCE as DESTINATION when their bytes differ, as a package manager
# does: a copy written beside the destination, then renamed over it. A game
# running from the build tree keeps reading the old file it mapped (a font,
# say) until it lets go of it; a file rewritten in place under a mapping
# would bring that game down once it shrank.
#   cmake -DSOURCE=<file> -DDESTINATION=<file> -P install_by_rename.cmake
cmake_minimum_required(VERSION 3.21)

if(NOT DEFINED SOURCE OR NOT DEFINED DESTINATION)
  message(FATAL_ERROR "install_by_rename: SOURCE and DESTINATION are needed")
endif()
if(EXISTS "${DESTINATION}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${SOURCE}" "${DESTINATION}"
                  RESULT_VARIABLE different OUTPUT_QUIET ERROR_QUIET)
  if(different EQUAL 0)
    return()
  endif()
endif()

get_filename_component(folder "${DESTINATION}" DIRECTORY)
get_filename_component(name "${DESTINATION}" NAME)
file(MAKE_DIRECTORY "${folder}")
# Beside the destination, so that the rename stays on one file system; a
# name of its own, so that two builds never write the same copy.
string(RANDOM LENGTH 12 tag)
set(temporary "${folder}/.${name}.${tag}.tmp")
file(COPY_FILE "${SOURCE}" "${temporary}" RESULT copied)
if(NOT copied EQUAL 0)
  file(REMOVE "${temporary}")
  message(FATAL_ERROR "install_by_rename: cannot copy ${SOURCE}: ${copied}")
endif()
file(RENAME "${temporary}" "${DESTINATION}" RESULT renamed)
if(NOT renamed EQUAL 0)
  file(REMOVE "${temporary}")
  message(FATAL_ERROR "install_by_rename: cannot replace ${DESTINATION}: ${renamed}")
endif()
