# The build's include check on files of one line each: every case is a
# folder, the line, and whether the check lets it through. The layers come
# from cmake/GuestCheck.cmake itself.
include(${ROOT}/cmake/GuestCheck.cmake)

set(cases
  "comm|#include \"comm/comm.h\"|pass"
  "comm|#include \"pc/dos.h\"|pass"
  "comm|#include \"door/session.h\"|fail"
  "rip|#include \"screen/screen.h\"|pass"
  "rip|#include \"door/console.h\"|fail"
  "screen|#include \"rip/rip_emulator.h\"|fail"
  "door|#include \"bbsdata/bbs_data.h\"|pass"
  "door|#include \"app/app.h\"|fail"
  "app|#include \"rip/rip_emulator.h\"|pass"
  "app|#include \"host/lines.h\"|fail"
  "app|#include \"web/site.h\"|fail"
  "app|#include \"door/../host/lines.h\"|fail"
  "app|#include \"session.h\"|fail"
  "bbsdata|#include <cstring>|pass"
  "bbsdata|  #  include <memory>|pass"
  "bbsdata|#include <filesystem>|fail"
  "bbsdata|#include <fstream>|fail"
  "door|#include <thread>|fail"
  "door|#include <unistd.h>|fail"
  "comm|#include <sys/io.h>|fail")

execute_process(COMMAND mktemp -d OUTPUT_VARIABLE dir OUTPUT_STRIP_TRAILING_WHITESPACE)
set(wrong "")
set(n 0)
foreach(c ${cases})
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 folder)
  list(GET parts 1 line)
  list(GET parts 2 expected)
  math(EXPR n "${n} + 1")
  set(file ${dir}/${folder}/case${n}.cpp)
  file(WRITE ${file} "${line}\n")
  string(REPLACE ";" "," layers "${GUEST_LAYERS_${folder}}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DSTAMP=${dir}/stamp${n} -DFOLDER=${folder} -DLAYERS=${layers} -DROOT=${dir}
            -DFILES=${file} -P ${ROOT}/cmake/guest_check.cmake
    RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(rc EQUAL 0)
    set(got pass)
  else()
    set(got fail)
    # The message names the file and the line.
    string(STRIP "${line}" stripped)
    string(FIND "${err}" "${folder}/case${n}.cpp: ${stripped}" at)
    if(at EQUAL -1)
      string(APPEND wrong "  ${folder}: ${line}: the message does not name it:\n${err}\n")
    endif()
  endif()
  if(NOT got STREQUAL expected)
    string(APPEND wrong "  ${folder}: ${line}: ${got}, should be ${expected}\n")
  endif()
endforeach()
file(REMOVE_RECURSE ${dir})
if(wrong)
  message(FATAL_ERROR "The include check decides wrongly:\n${wrong}")
endif()
