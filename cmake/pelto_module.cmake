include(GoogleTest)

# pelto_program(<target>): an executable gets the programs' allocator (platform/allocator).
function(pelto_program target)
  if(PELTO_JEMALLOC_ENABLED)
    target_link_libraries(${target} PRIVATE pelto_program_allocator)
    target_compile_definitions(${target} PRIVATE PELTO_HAVE_JEMALLOC=1)
  endif()
endfunction()

# pelto_test_executable(<target>): in the sanitised builds a test's own code is compiled unoptimised and
# without the fuzzer's coverage: the libraries it calls keep both, and its objects then take about half the
# compile time (most of a test file's time went to optimising inlined fixtures; no fuzz target links them).
function(pelto_test_executable target)
  if(PELTO_SANITIZE OR PELTO_TSAN)
    target_compile_options(${target} PRIVATE -O0)
  endif()
  if(PELTO_FUZZ)
    target_compile_options(${target} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
  # A one-off build needs a test's objects only until it links: unoptimised and sanitised they take more
  # disk than everything else of the build together. The next build of the target compiles them again.
  if(PELTO_DISCARD_TEST_OBJECTS)
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}.dir)
    add_custom_command(TARGET ${target} POST_BUILD
                       COMMAND ${CMAKE_COMMAND} -E rm -f "$<TARGET_OBJECTS:${target}>"
                               ${dir}/cmake_pch.hxx.pch ${dir}/cmake_pch.hxx.gch
                       COMMAND_EXPAND_LISTS VERBATIM)
  endif()
endfunction()

# pelto_module(<name> [DEPS <targets>...] [LIBS <targets>...])
# One static library per top folder: every .cpp in the folder and its subfolders (tests excluded),
# and one GoogleTest executable made of every .cpp under a tests/ folder. Tests under tests/oracle/ call
# outside programs as oracles: they make a second executable whose cases carry the CTest label "oracle".
# Tests under tests/network/ talk over loopback sockets: their executable's cases carry the label
# "network" and run one at a time.
function(pelto_module name)
  cmake_parse_arguments(M "" "" "DEPS;LIBS" ${ARGN})
  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(sources "")
  set(tests "")
  set(oracle_tests "")
  set(network_tests "")
  # A subfolder with a CMakeLists.txt of its own is a library of its own (engine/synthetic_ds).
  file(GLOB_RECURSE own_lists RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  set(own_dirs "")
  foreach(l ${own_lists})
    get_filename_component(d ${l} DIRECTORY)
    list(APPEND own_dirs ${d})
  endforeach()
  foreach(f ${all_sources})
    file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${f})
    set(elsewhere FALSE)
    foreach(d ${own_dirs})
      if(rel MATCHES "^${d}/")
        set(elsewhere TRUE)
      endif()
    endforeach()
    if(elsewhere)
      continue()
    endif()
    if(rel MATCHES "(^|/)tests/oracle/")
      list(APPEND oracle_tests ${f})
    elseif(rel MATCHES "(^|/)tests/network/")
      list(APPEND network_tests ${f})
    elseif(rel MATCHES "(^|/)tests/")
      list(APPEND tests ${f})
    else()
      list(APPEND sources ${f})
    endif()
  endforeach()
  set(target pelto_${name})
  if(sources)
    add_library(${target} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)  # a folder whose first sources are still to come
    set(scope INTERFACE)
  endif()
  target_include_directories(${target} ${scope} ${CMAKE_SOURCE_DIR})
  # Outside headers are system headers: their warnings are not ours to fix.
  target_include_directories(${target} SYSTEM ${scope} ${TL_EXPECTED_INCLUDE})
  target_link_libraries(${target} ${scope} ${M_DEPS} ${M_LIBS})
  pelto_pch_set(pch ${name} "${M_DEPS}")
  if(sources)
    pelto_precompile(${target} ${pch})
  endif()
  set_property(GLOBAL APPEND PROPERTY PELTO_MODULES ${target})
  if(PELTO_TESTS AND tests)
    add_executable(${target}_tests ${tests})
    target_link_libraries(${target}_tests PRIVATE ${target} GTest::gtest GTest::gmock GTest::gtest_main)
    pelto_program(${target}_tests)
    pelto_test_executable(${target}_tests)
    pelto_precompile(${target}_tests ${pch} TESTS)
    target_compile_definitions(${target}_tests PRIVATE
                               PELTO_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
    # One CTest case per GoogleTest case: they run in parallel and a failure names its case.
    gtest_discover_tests(${target}_tests TEST_PREFIX "${name}." DISCOVERY_TIMEOUT 60)
  endif()
  if(PELTO_TESTS AND oracle_tests)
    add_executable(${target}_oracle_tests ${oracle_tests})
    target_link_libraries(${target}_oracle_tests PRIVATE ${target} GTest::gtest GTest::gmock GTest::gtest_main)
    pelto_program(${target}_oracle_tests)
    pelto_test_executable(${target}_oracle_tests)
    pelto_precompile(${target}_oracle_tests ${pch} TESTS)
    target_compile_definitions(${target}_oracle_tests PRIVATE
                               PELTO_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
                               PELTO_TEST_PEERS="${CMAKE_CURRENT_SOURCE_DIR}/tests/peer")
    gtest_discover_tests(${target}_oracle_tests TEST_PREFIX "${name}." DISCOVERY_TIMEOUT 60
                         PROPERTIES LABELS oracle)
  endif()
  if(PELTO_TESTS AND network_tests)
    add_executable(${target}_network_tests ${network_tests})
    target_link_libraries(${target}_network_tests PRIVATE ${target} GTest::gtest GTest::gmock GTest::gtest_main)
    pelto_program(${target}_network_tests)
    pelto_test_executable(${target}_network_tests)
    pelto_precompile(${target}_network_tests ${pch} TESTS)
    target_compile_definitions(${target}_network_tests PRIVATE
                               PELTO_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
                               PELTO_TEST_PEERS="${CMAKE_CURRENT_SOURCE_DIR}/tests/peer")
    gtest_discover_tests(${target}_network_tests TEST_PREFIX "${name}." DISCOVERY_TIMEOUT 60
                         PROPERTIES LABELS network RUN_SERIAL TRUE)
  endif()
endfunction()
