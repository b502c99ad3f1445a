# The installer's logic, listed once. The host libraries, the DOS stub, the footprint test and
# the unpacking benchmark each build it from this list with their own flags.

# Each logic folder's sources. The stub's entry points and the release block's data are not
# here: each stub build compiles those on its own.
set(SFX_LOGIC_SOURCES_release
    release/bar_step.cpp release/release_block.cpp release/release_listing.cpp
    release/release_table_check.cpp)
set(SFX_LOGIC_SOURCES_installer
    installer/sequence.cpp installer/sequence_screens.cpp installer/startup.cpp)
set(SFX_LOGIC_SOURCES_package
    package/display_line.cpp package/lzma_decoder.cpp package/package_check.cpp
    package/package_crc.cpp package/x86_filter.cpp
    package/relative_directory.cpp package/separation.cpp package/unpack.cpp
    package/word_decoder.cpp)
set(SFX_LOGIC_SOURCES_screen
    screen/display_text.cpp screen/exit_key_set.cpp screen/line_editor.cpp
    screen/palette_fader.cpp screen/progress_display.cpp
    screen/status_marker.cpp screen/wait_any_key.cpp)
set(SFX_LOGIC_FOLDERS release installer package screen)

# sfx_logic_library(NAME [DOS] [FOLDERS folder...]): the logic of the named folders (all of
# them by default) as one object library, freestanding for the host, or built for DOS.
function(sfx_logic_library name)
  cmake_parse_arguments(ARG "DOS" "" "FOLDERS" ${ARGN})
  if(NOT ARG_FOLDERS)
    set(ARG_FOLDERS ${SFX_LOGIC_FOLDERS})
  endif()
  set(sources)
  foreach(folder ${ARG_FOLDERS})
    if(NOT DEFINED SFX_LOGIC_SOURCES_${folder})
      message(FATAL_ERROR "sfx_logic_library: ${folder} is not a logic folder")
    endif()
    list(APPEND sources ${SFX_LOGIC_SOURCES_${folder}})
  endforeach()
  list(TRANSFORM sources PREPEND ${CMAKE_SOURCE_DIR}/)
  add_library(${name} OBJECT ${sources})
  if(ARG_DOS)
    target_compile_options(${name} PRIVATE ${SFX_DOS_FLAGS})
  else()
    target_compile_options(${name} PRIVATE ${SFX_LOGIC_FLAGS})
  endif()
endfunction()
