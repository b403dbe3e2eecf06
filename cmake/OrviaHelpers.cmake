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
# A unit test program runs in SHARDS processes (GoogleTest sharding), which
# keeps ctest parallel without paying a process start for every case; with
# PER_CASE every case is its own ctest entry (slow tests against real peers).
function(orvia_add_test_program name)
  cmake_parse_arguments(ARG "PER_CASE" "SHARDS" "SOURCES;LIBRARIES" ${ARGN})
  if(NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gmock)
  set(environment "ORVIA_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(ARG_PER_CASE)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${environment}")
    return()
  endif()
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(shard RANGE ${last})
    add_test(NAME ${name}.shard${shard} COMMAND ${name})
    set_tests_properties(${name}.shard${shard} PROPERTIES ENVIRONMENT
      "${environment};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard}")
  endforeach()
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
