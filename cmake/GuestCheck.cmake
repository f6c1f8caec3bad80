# The door's layers. Each guest folder may use itself and the folders listed
# here: it links them, and a build step fails on an #include of any other
# folder (pc/ is the way to the machine; host/ is never among them) and on a
# header outside the C++ standard library or one of its parts that reach the
# host. docs/architecture.md draws exactly these arrows.
set(GUEST_LAYERS_app door bbsdata screen rip comm pc)
set(GUEST_LAYERS_door comm screen rip bbsdata pc)
set(GUEST_LAYERS_rip screen pc)
set(GUEST_LAYERS_comm pc)
set(GUEST_LAYERS_screen pc)
set(GUEST_LAYERS_bbsdata pc)

set(GUEST_CHECK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/guest_check.cmake)

function(rezadi_guest_library name)
  if(NOT DEFINED GUEST_LAYERS_${name})
    message(FATAL_ERROR "${name} is not a layer of cmake/GuestCheck.cmake")
  endif()
  set(layers ${GUEST_LAYERS_${name}})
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
  target_link_libraries(${name} PUBLIC ${layers})
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}.guest-check)
  string(REPLACE ";" "," layer_list "${layers}")
  string(REPLACE ";" " " layer_words "${layers}")
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DSTAMP=${stamp} -DFOLDER=${name} -DLAYERS=${layer_list}
            -DROOT=${PROJECT_SOURCE_DIR} "-DFILES=${sources}" -P ${GUEST_CHECK_SCRIPT}
    DEPENDS ${sources} ${GUEST_CHECK_SCRIPT}
    VERBATIM
    COMMENT "Checking that ${name} includes only itself, ${layer_words} and the standard library")
  add_custom_target(${name}_guest_check DEPENDS ${stamp})
  add_dependencies(${name} ${name}_guest_check)
endfunction()
