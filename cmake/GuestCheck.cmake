# The door's folders may reach Linux only through pc/. Each guest library gets a
# build step that fails on a POSIX or Linux header, or on any mention of host/.
set(GUEST_CHECK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/guest_check.cmake)

function(rezadi_guest_library name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(objects ${sources})
  list(FILTER objects INCLUDE REGEX "\\.cpp$")
  if(NOT objects)
    # A folder whose code has not been written yet still gives a target.
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}_none.cpp "")
    list(APPEND sources ${CMAKE_CURRENT_BINARY_DIR}/${name}_none.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}.guest-check)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DSTAMP=${stamp} "-DFILES=${sources}" -P ${GUEST_CHECK_SCRIPT}
    DEPENDS ${sources} ${GUEST_CHECK_SCRIPT}
    VERBATIM
    COMMENT "Checking that ${name} reaches Linux only through pc/")
  add_custom_target(${name}_guest_check DEPENDS ${stamp})
  add_dependencies(${name} ${name}_guest_check)
endfunction()
