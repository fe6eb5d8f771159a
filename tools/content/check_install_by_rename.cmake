# Checks that install_by_rename.cmake replaces a file by rename: a second
# name of the old file (as a mapping of it holds the old file) keeps the old
# bytes while the destination gets the new ones, and equal bytes leave the
# destination alone.
#   cmake -DWORK=<empty folder> -P check_install_by_rename.cmake
cmake_minimum_required(VERSION 3.21)

set(install "${CMAKE_CURRENT_LIST_DIR}/install_by_rename.cmake")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/old" "old bytes")
file(WRITE "${WORK}/new" "new bytes, longer")
set(destination "${WORK}/fonts/A font.ttf")

function(install_from source)
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DSOURCE=${source}" "-DDESTINATION=${destination}" -P "${install}"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "installing ${source} failed")
  endif()
endfunction()

function(expect_bytes file expected)
  file(READ "${file}" bytes)
  if(NOT bytes STREQUAL expected)
    message(FATAL_ERROR "${file} holds \"${bytes}\", expected \"${expected}\"")
  endif()
endfunction()

install_from("${WORK}/old")
file(CREATE_LINK "${destination}" "${WORK}/held" RESULT linked)
if(NOT linked EQUAL 0)
  message(FATAL_ERROR "no hard link: ${linked}")
endif()
install_from("${WORK}/old")
install_from("${WORK}/new")
expect_bytes("${destination}" "new bytes, longer")
expect_bytes("${WORK}/held" "old bytes")
file(GLOB left "${WORK}/fonts/*" "${WORK}/fonts/.*")
list(LENGTH left count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "left beside the font: ${left}")
endif()
file(REMOVE_RECURSE "${WORK}")
