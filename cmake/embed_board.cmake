# cmake -DSOURCE_DIR=<board/> -DOUTPUT=<file.cpp> -P embed_board.cmake
# Writes a C++ file holding the bytes of every file of the default board content (see
# board_content.cmake), for host/board_content.h.
include(${CMAKE_CURRENT_LIST_DIR}/board_content.cmake)
tw_board_content_files(files ${SOURCE_DIR})

set(arrays "")
set(table "")
set(i 0)
foreach(rel ${files})
  file(READ ${SOURCE_DIR}/${rel} hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  if(size EQUAL 0)
    set(bytes "0")
  else()
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  endif()
  string(APPEND arrays "const unsigned char kFile${i}[] = {${bytes}};\n")
  string(APPEND table
         "    {\"${rel}\", std::string_view(reinterpret_cast<const char*>(kFile${i}), ${size})},\n")
  math(EXPR i "${i} + 1")
endforeach()

if(i EQUAL 0)
  set(result "std::span<const BoardFile>()")
  set(table_text "")
else()
  set(result "kFiles")
  set(table_text "const BoardFile kFiles[] = {\n${table}};\n")
endif()

file(WRITE ${OUTPUT}
"// Generated from the repository's board/ folder by cmake/embed_board.cmake. Do not edit.
#include \"host/board_content.h\"

namespace tw::host {
namespace {
${arrays}${table_text}}  // namespace

std::span<const BoardFile> board_content() {
  return ${result};
}

}  // namespace tw::host
")
