# Helpers that keep each folder's CMakeLists short: a platform folder's sources become one
# object library, and a test folder's *_tests.cpp become one GoogleTest program.

# sfx_folder_sources(VAR dir...): the .cpp files of each folder of the tree, into VAR.
function(sfx_folder_sources var)
  set(sources)
  foreach(dir ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  set(${var} ${sources} PARENT_SCOPE)
endfunction()

# sfx_object_library(NAME DIR [ALSO dir...] [EXCLUDE file...]): the .cpp files of DIR but the
# EXCLUDE ones as an object library (an interface library while the folder has none). The
# .cpp files of the ALSO folders, code shared with the DOS build, join the library with the
# freestanding flags, so that the host build keeps them fit for DOS. The logic's libraries
# are sfx_logic_library's (cmake/logic.cmake).
function(sfx_object_library name dir)
  cmake_parse_arguments(ARG "" "" "ALSO;EXCLUDE" ${ARGN})
  sfx_folder_sources(sources ${dir})
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${dir}/${excluded})
  endforeach()
  sfx_folder_sources(shared_sources ${ARG_ALSO})
  if(shared_sources)
    set_source_files_properties(${shared_sources} PROPERTIES COMPILE_OPTIONS "${SFX_LOGIC_FLAGS}")
    list(APPEND sources ${shared_sources})
  endif()
  if(sources)
    add_library(${name} OBJECT ${sources})
  else()
    add_library(${name} INTERFACE)
  endif()
endfunction()

# sfx_gzip(INPUT COMMENT): INPUT.gz beside INPUT, remade when INPUT changes; the same bytes
# from the same input (no name or time inside), as Debian packages want them.
function(sfx_gzip input comment)
  add_custom_command(OUTPUT ${input}.gz COMMAND gzip -9nc ${input} > ${input}.gz
                     DEPENDS ${input} COMMENT "${comment}")
endfunction()

# The installer's logic and the test backend (the virtual backend with the tests' driver):
# what every in-process test links. The test backend brings system calls of its own, which
# fail when a test asks; the programs link the host's (SFX_HOST_FILES).
set(SFX_LOGIC_LIBS release_logic installer_logic package_logic screen_logic)
set(SFX_TEST_BACKEND platform_testing platform_virtual platform_pc platform_posix)
set(SFX_HOST_FILES platform_posix platform_system)

# sfx_test_folder(NAME [LIBS lib...]): every *_tests.cpp in this folder as one test program.
function(sfx_test_folder name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_tests.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} test_support GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30)
endfunction()
