# The files of the repository's board/ folder that `tarnwick init` lays down: everything except
# board/README.md, the live board that ./run keeps in board/TWBBS, board/tarnwick.conf, and
# hidden files. Paths come back relative to board/, with "/" between folders. With WATCH, the
# build re-runs CMake when a file is added or removed (the live board is never watched).
function(tw_board_content_files out_var board_dir)
  cmake_parse_arguments(ARG "WATCH" "" "" ${ARGN})
  set(watch)
  if(ARG_WATCH)
    set(watch CONFIGURE_DEPENDS)
  endif()
  set(kept)
  file(GLOB entries ${watch} LIST_DIRECTORIES true RELATIVE ${board_dir} ${board_dir}/*)
  foreach(entry ${entries})
    if(entry STREQUAL "TWBBS" OR entry STREQUAL "README.md" OR entry STREQUAL "tarnwick.conf")
      continue()
    endif()
    if(IS_DIRECTORY ${board_dir}/${entry})
      file(GLOB_RECURSE inside ${watch} LIST_DIRECTORIES false RELATIVE ${board_dir}
           ${board_dir}/${entry}/*)
      list(APPEND kept ${inside})
    else()
      list(APPEND kept ${entry})
    endif()
  endforeach()
  list(FILTER kept EXCLUDE REGEX "(^|/)\\.")
  list(SORT kept)
  set(${out_var} ${kept} PARENT_SCOPE)
endfunction()
