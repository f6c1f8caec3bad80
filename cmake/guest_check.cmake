# Fails when a file of the guest folder FOLDER includes anything but its own
# headers, those of the folders in LAYERS (comma-separated) and the C++
# standard library without its parts that reach the host. Run by the build
# (cmake/GuestCheck.cmake) with FILES, ROOT and STAMP.
cmake_policy(SET CMP0057 NEW)  # if(IN_LIST)
set(standard_headers
  algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv chrono
  cinttypes climits clocale cmath compare complex concepts condition_variable coroutine csetjmp
  csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque
  exception execution filesystem format forward_list fstream functional future initializer_list
  iomanip ios iosfwd iostream istream iterator latch limits list locale map memory
  memory_resource mutex new numbers numeric optional ostream queue random ranges ratio regex
  scoped_allocator semaphore set shared_mutex source_location span sstream stack stdexcept
  stop_token streambuf string string_view syncstream system_error thread tuple type_traits
  typeindex typeinfo unordered_map unordered_set utility valarray variant vector version)
# Files, streams on them, threads, clocks, signals and the locale are the
# machine's to give: the guest asks pc/ for them.
set(host_headers
  barrier chrono clocale condition_variable csetjmp csignal ctime execution filesystem fstream
  future iostream latch locale mutex random semaphore shared_mutex stop_token syncstream thread)

string(REPLACE "," ";" layers "${LAYERS}")
set(folders ${FOLDER} ${layers})
set(bad "")
foreach(f ${FILES})
  file(RELATIVE_PATH shown ${ROOT} ${f})
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(l ${lines})
    if(l MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([A-Za-z0-9_]+)/[^\"]+\"")
      if(CMAKE_MATCH_1 IN_LIST folders AND NOT l MATCHES "\\.\\.")
        continue()
      endif()
    elseif(l MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>")
      if(CMAKE_MATCH_1 IN_LIST standard_headers AND NOT CMAKE_MATCH_1 IN_LIST host_headers)
        continue()
      endif()
    endif()
    string(STRIP "${l}" l)
    string(APPEND bad "  ${shown}: ${l}\n")
  endforeach()
endforeach()
if(bad)
  list(JOIN folders "/, " allowed)
  message(FATAL_ERROR
    "${FOLDER}/ may include only ${allowed}/ and the C++ standard library without its parts "
    "that reach the host (cmake/GuestCheck.cmake, cmake/guest_check.cmake):\n${bad}")
endif()
file(WRITE ${STAMP} "ok\n")
