# Sources of a component: every .cpp below DIR except tests (*_test.cpp) and
# fuzz targets (*_fuzz.cpp), so adding a file needs no edit here.
function(orvia_collect_sources out dir)
  file(GLOB_RECURSE all CONFIGURE_DEPENDS "${dir}/*.cpp")
  list(FILTER all EXCLUDE REGEX "_(test|fuzz)\\.cpp$")
  set(${out} ${all} PARENT_SCOPE)
endfunction()

function(orvia_collect_tests out dir)
  file(GLOB_RECURSE all CONFIGURE_DEPENDS "${dir}/*_test.cpp")
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# One test program per component, linked against the real library target.
function(orvia_add_test_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  if(NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "ORVIA_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# Copies a folder of resources into the shared resource folder of the build tree.
function(orvia_copy_resources target dir)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS "${dir}/*")
  set(outputs)
  foreach(f ${files})
    file(RELATIVE_PATH rel "${dir}" "${f}")
    set(o "${ORVIA_RESOURCE_DIR}/${rel}")
    add_custom_command(OUTPUT "${o}" COMMAND ${CMAKE_COMMAND} -E copy_if_different "${f}" "${o}"
      DEPENDS "${f}" VERBATIM)
    list(APPEND outputs "${o}")
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
  install(DIRECTORY "${dir}/" DESTINATION ${CMAKE_INSTALL_DATADIR}/orvia OPTIONAL)
endfunction()
