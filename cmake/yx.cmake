# Helpers shared by every package folder.

include(GNUInstallDirs)

add_compile_options(-Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers -Werror=unused-result)

option(YX_TSAN "Build with ThreadSanitizer" OFF)
option(YX_FUZZ "Build with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer, and build the fuzz targets (clang)" OFF)

set(yx_asan_ubsan -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=undefined,float-cast-overflow)
if(YX_SANITIZE)
  add_compile_options(${yx_asan_ubsan} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(YX_TSAN)
  add_compile_options(-fsanitize=thread)
  add_link_options(-fsanitize=thread)
endif()
if(YX_FUZZ)
  # The libraries and tests carry libFuzzer's coverage hooks; only the fuzz
  # executables link libFuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link ${yx_asan_ubsan} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# The source root as the stack filters see it in file paths.
add_compile_definitions(YX_SOURCE_ROOT="${PROJECT_SOURCE_DIR}")

# yx_package(NAME <name> [TEST_SUPPORT] [DEPS <targets...>]
#            [PRIVATE_DEPS <targets...>] [TEST_DEPS <targets...>]
#            [BENCH_DEPS <targets...>])
# One package per folder: the folder's .cc files make the static library
# <name> (alias yx::<name>, file libyx_<name>.a), its *_test.cc files the
# GoogleTest executable <name>_test (with YX_BUILD_TESTS), and its
# *_bench.cc files the benchmark executable <name>_bench (with
# YX_BUILD_BENCHMARKS). Each <target>_fuzz.cc is the libFuzzer executable
# <name>_<target>_fuzz, built only with YX_FUZZ. The library and the folder's
# headers are installed under the export set yxTargets, except for a
# TEST_SUPPORT package, which serves the tests alone and is built only with
# them.
function(yx_package)
  cmake_parse_arguments(ARG "TEST_SUPPORT" "NAME" "DEPS;PRIVATE_DEPS;TEST_DEPS;BENCH_DEPS" ${ARGN})
  set(name ${ARG_NAME})
  if(ARG_TEST_SUPPORT AND NOT YX_BUILD_TESTS)
    return()
  endif()
  file(GLOB all_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cc)
  set(lib_sources "")
  set(test_sources "")
  set(bench_sources "")
  set(fuzz_sources "")
  foreach(src IN LISTS all_sources)
    if(src MATCHES "_test\\.cc$")
      list(APPEND test_sources ${src})
    elseif(src MATCHES "_bench\\.cc$")
      list(APPEND bench_sources ${src})
    elseif(src MATCHES "_fuzz\\.cc$")
      list(APPEND fuzz_sources ${src})
    else()
      list(APPEND lib_sources ${src})
    endif()
  endforeach()

  set(include_root $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  if(lib_sources)
    add_library(${name} STATIC ${lib_sources})
    target_include_directories(${name} PUBLIC ${include_root})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    # The short package names (rt, json, utils) would clash with system
    # libraries once installed.
    set_target_properties(${name} PROPERTIES OUTPUT_NAME yx_${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${include_root})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  add_library(yx::${name} ALIAS ${name})
  if(NOT ARG_TEST_SUPPORT)
    yx_install_package(${name})
  endif()

  if(test_sources AND YX_BUILD_TESTS)
    add_executable(${name}_test ${test_sources})
    target_link_libraries(${name}_test PRIVATE ${name} ${ARG_TEST_DEPS} GTest::gmock GTest::gtest_main)
    gtest_discover_tests(${name}_test
      TEST_PREFIX "${name}."
      DISCOVERY_TIMEOUT 120
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      PROPERTIES ENVIRONMENT "YX_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  endif()

  if(bench_sources AND YX_BUILD_BENCHMARKS)
    add_executable(${name}_bench ${bench_sources})
    target_link_libraries(${name}_bench PRIVATE ${name} ${ARG_BENCH_DEPS} benchmark::benchmark_main)
  endif()

  if(YX_FUZZ)
    foreach(src IN LISTS fuzz_sources)
      get_filename_component(target ${src} NAME_WE)
      add_executable(${name}_${target} ${src})
      target_link_libraries(${name}_${target} PRIVATE ${name})
      target_link_options(${name}_${target} PRIVATE -fsanitize=fuzzer)
    endforeach()
  endif()
endfunction()

# The library of a package joins the export set, and the folder's own
# headers go to the same relative folder under the include directory, so
# that `#include "os/ycache/ycache.h"` reads the same in an installed tree.
function(yx_install_package name)
  install(TARGETS ${name} EXPORT yxTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER headers EXCLUDE REGEX "_test\\.h$")
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  install(FILES ${headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${folder})
endfunction()
