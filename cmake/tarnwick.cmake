# Shared build settings and the helpers every folder uses.

add_library(tw_build_flags INTERFACE)
target_compile_options(tw_build_flags INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
  -Wunused -Woverloaded-virtual -Wimplicit-fallthrough)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 reports -Wrestrict for ordinary std::string concatenation inside libstdc++ (a known
  # false positive of that release); it says nothing about our code.
  target_compile_options(tw_build_flags INTERFACE -Wno-restrict)
endif()
if(TW_WERROR)
  target_compile_options(tw_build_flags INTERFACE -Werror)
endif()
if(TW_SANITIZE)
  target_compile_options(tw_build_flags INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(tw_build_flags INTERFACE -fsanitize=address,undefined)
endif()
if(TW_FUZZ)
  target_compile_options(tw_build_flags INTERFACE -fsanitize=fuzzer-no-link)
endif()

# TW_PCH: the standard headers that nearly every file includes are precompiled, once for each
# library or test binary of three files or more (./test's sanitizer build, where parsing them
# again in every file is a good part of the build's time). Builds without it (./run's, the
# release tests') keep every file's own includes honest; g++ at -O3 also warns of overflows in
# the standard library's string code that are not there when the headers come precompiled.
set(TW_PCH_HEADERS <algorithm> <array> <cstdint> <filesystem> <functional> <map> <memory>
    <optional> <string> <string_view> <variant> <vector>)
function(tw_precompile target)
  get_target_property(sources ${target} SOURCES)
  list(LENGTH sources count)
  if(TW_PCH AND count GREATER_EQUAL 3)
    target_precompile_headers(${target} PRIVATE ${TW_PCH_HEADERS} ${ARGN})
  endif()
endfunction()

# tw_library(<folder> [DEPS ...]): one static library per source folder, named tw_<folder>,
# holding every .cpp of the folder. Includes are written from src/ ("users/user_file.h").
function(tw_library folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(tw_${folder} STATIC ${sources})
    target_include_directories(tw_${folder} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(tw_${folder} PUBLIC ${ARG_DEPS} tw_build_flags)
    tw_precompile(tw_${folder})
  else()
    add_library(tw_${folder} INTERFACE)
    target_include_directories(tw_${folder} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(tw_${folder} INTERFACE ${ARG_DEPS} tw_build_flags)
  endif()
endfunction()

# tw_test_folder(<folder> [DEPS ...]): one GoogleTest binary per test folder, named
# tw_<folder>_tests, with each test registered in CTest.
function(tw_test_folder folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(tw_${folder}_tests ${sources})
  target_link_libraries(tw_${folder}_tests PRIVATE ${ARG_DEPS} tw_testbench GTest::gtest GTest::gmock
                        GTest::gtest_main)
  tw_precompile(tw_${folder}_tests <gtest/gtest.h>)
  # TW_UNITY_TESTS: the binary is built from combined sources of eight test files each, so each
  # test file's names must not clash with another's in the folder (shared ones go in its fixture).
  if(TW_UNITY_TESTS)
    set_target_properties(tw_${folder}_tests PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
  gtest_discover_tests(tw_${folder}_tests DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "TW_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()
