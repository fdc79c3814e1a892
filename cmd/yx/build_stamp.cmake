# Writes OUTPUT, a C source defining yx_build_text: the base64 of the JSON
# object {"builtGit": ..., "builtTime": ...} that the build-information
# package decodes. "builtGit" is the last commit's date and hash of SOURCE_DIR,
# empty outside a git checkout or without git.
set(git_text "")
find_program(git_program git)
if(git_program)
  execute_process(
    COMMAND ${git_program} log -1 "--format=%cd %H" "--date=format:%Y-%m-%d %H:%M:%S"
    WORKING_DIRECTORY ${SOURCE_DIR}
    OUTPUT_VARIABLE git_text
    ERROR_QUIET
    RESULT_VARIABLE git_status)
  string(STRIP "${git_text}" git_text)
  if(NOT git_status EQUAL 0 OR git_text MATCHES "fatal")
    set(git_text "")
  endif()
endif()
string(TIMESTAMP built_time "%Y-%m-%d %H:%M:%S")
set(json "{\"builtGit\":\"${git_text}\",\"builtTime\":\"${built_time}\"}")

# Standard base64 with "=" padding, from the JSON text's bytes.
set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
string(HEX "${json}" hex)
string(LENGTH "${hex}" hex_length)
math(EXPR byte_count "${hex_length} / 2")
set(encoded "")
set(i 0)
while(i LESS byte_count)
  set(group 0)
  set(taken 0)
  foreach(k RANGE 2)
    math(EXPR at "${i} + ${k}")
    set(byte 0)
    if(at LESS byte_count)
      math(EXPR offset "${at} * 2")
      string(SUBSTRING "${hex}" ${offset} 2 byte_hex)
      math(EXPR byte "0x${byte_hex}")
      math(EXPR taken "${taken} + 1")
    endif()
    math(EXPR group "(${group} << 8) | ${byte}")
  endforeach()
  foreach(shift 18 12 6 0)
    math(EXPR index "(${group} >> ${shift}) & 63")
    string(SUBSTRING "${alphabet}" ${index} 1 letter)
    string(APPEND encoded "${letter}")
  endforeach()
  if(taken EQUAL 1)
    string(REGEX REPLACE "..$" "==" encoded "${encoded}")
  elseif(taken EQUAL 2)
    string(REGEX REPLACE ".$" "=" encoded "${encoded}")
  endif()
  math(EXPR i "${i} + 3")
endwhile()

set(content "/* Generated at build time. */\nconst char yx_build_text[] = \"${encoded}\";\n")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
  if(old STREQUAL content)
    return()
  endif()
endif()
file(WRITE ${OUTPUT} "${content}")
