# Libraries from Debian's packages (scripts/setup installs them).
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(OpenSSL REQUIRED)
pkg_check_modules(RE2 REQUIRED IMPORTED_TARGET re2)
if(YX_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(YX_BUILD_BENCHMARKS)
  # The benchmarks measure against Google Benchmark's own loop and against
  # RapidJSON and fmt as baselines.
  find_package(benchmark REQUIRED)
  find_package(RapidJSON REQUIRED)
  find_package(fmt REQUIRED)
  add_library(yx_rapidjson INTERFACE)
  target_include_directories(yx_rapidjson SYSTEM INTERFACE ${RAPIDJSON_INCLUDE_DIRS})
  target_compile_definitions(yx_rapidjson INTERFACE RAPIDJSON_HAS_STDSTRING=1)
endif()

# libbacktrace ships with GCC's own support files: it resolves return
# addresses to function, file and line from the program's debug information.
# Under another compiler (clang) GCC itself is asked where they are.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(yx_gcc ${CMAKE_CXX_COMPILER})
else()
  find_program(yx_gcc NAMES g++ gcc REQUIRED)
endif()
execute_process(COMMAND ${yx_gcc} -print-file-name=libbacktrace.a
  OUTPUT_VARIABLE YX_LIBBACKTRACE OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${yx_gcc} -print-file-name=include
  OUTPUT_VARIABLE YX_GCC_INCLUDE OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT EXISTS "${YX_LIBBACKTRACE}" OR NOT EXISTS "${YX_GCC_INCLUDE}/backtrace.h")
  message(FATAL_ERROR "libbacktrace from GCC's support files was not found")
endif()
# The libraries below name system files by their full paths, so they are
# exported with the package's own libraries as they are.
add_library(yx_libbacktrace INTERFACE)
target_link_libraries(yx_libbacktrace INTERFACE "${YX_LIBBACKTRACE}")
add_library(yx_libbacktrace_headers INTERFACE)
target_include_directories(yx_libbacktrace_headers SYSTEM INTERFACE "${YX_GCC_INCLUDE}")

find_package(ICU REQUIRED COMPONENTS uc)

# cctz (time zones over the system's tzdata) ships neither a CMake config
# nor a pkg-config file.
find_path(YX_CCTZ_INCLUDE cctz/time_zone.h REQUIRED)
find_library(YX_CCTZ_LIBRARY cctz REQUIRED)
add_library(yx_cctz INTERFACE)
target_include_directories(yx_cctz SYSTEM INTERFACE ${YX_CCTZ_INCLUDE})
target_link_libraries(yx_cctz INTERFACE ${YX_CCTZ_LIBRARY})

# toml++ reads TOML; it is used as a header-only library, so nothing links it.
find_path(YX_TOMLPLUSPLUS_INCLUDE toml++/toml.h REQUIRED)
add_library(yx_tomlplusplus INTERFACE)
target_include_directories(yx_tomlplusplus SYSTEM INTERFACE ${YX_TOMLPLUSPLUS_INCLUDE})

# yaml-cpp reads YAML and writes it under our choice of quoting.
find_package(yaml-cpp REQUIRED)
# pugixml reads XML (without processing document types or outside entities).
find_package(pugixml REQUIRED)
# zlib writes and reads gzip streams; libzip writes and reads zip archives
# (libzip's CMake configuration also wants its zipcmp, zipmerge and ziptool).
find_package(ZLIB REQUIRED)
find_package(libzip REQUIRED)
# libcurl is the HTTP client of the yx tool (its downloads and self-update).
find_package(CURL REQUIRED)
