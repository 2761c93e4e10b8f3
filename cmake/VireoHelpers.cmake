# One static library per folder: every .cc of the folder (and, with RECURSE,
# of its sub-folders) except unit tests and the executable's main. Files under
# a test/ sub-folder are test support, built only into test builds.
function(vireo_library name)
  cmake_parse_arguments(ARG "RECURSE" "" "DEPS;EXCLUDE" ${ARGN})
  if(ARG_RECURSE)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cc")
  else()
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cc")
  endif()
  if(NOT VIREO_TESTING)
    list(FILTER sources EXCLUDE REGEX "/test/")
  endif()
  list(FILTER sources EXCLUDE REGEX "(_unittest|/main)\\.cc$")
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "/${excluded}$")
  endforeach()
  if(NOT sources)
    # A folder of headers only.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# One GoogleTest binary per tested folder: every *_unittest.cc under DIR.
# Each test runs as its own ctest case, so fatal checks and process-wide
# state of one test never reach another.
function(vireo_unittests name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS;SOURCES" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${ARG_DIR}/*_unittest.cc")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest
                        vireo_test_main)
  # The test main sets the tests' environment (build directory, per-user
  # directories inside it). Sanitized builds run several times slower.
  set(timeout 120)
  if(VIREO_SANITIZE)
    set(timeout 480)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT ${timeout})
endfunction()
