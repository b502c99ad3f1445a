# The DOS build: the same compiler makes 16-bit real-mode code for a 386 (-m16), linked into
# one 64 KB segment (platform/msdos/dos.ld) and written as an .EXE by tools/mzhead.

# The code the DOS programs are made of: small, no unwinding tables, no floating-point
# registers, the first three arguments in registers and the callee popping the rest. The
# link optimises across the files too (-flto), so these flags go to the link as well.
set(SFX_DOS_CODE_FLAGS -m16 -march=i386 -Os -fno-pic -fno-pie -mregparm=3 -mrtd
    -mpreferred-stack-boundary=2 -mgeneral-regs-only)
# The file table is sized to keep the stub small: 25 rows, one progress-bar cell per entry
# (with more entries the bar step's whole part is 0 and the bar fills only at the end). The
# package's CRC takes one 1 KB table instead of the host's eight, for the segment's sake.
set(SFX_DOS_TABLE_CAPACITY 25)
# The LZMA decoder's limits on DOS. Its probabilities live in the segment, beside code, data
# and stack: 2 literal context bits (lc + lp) take 9,836 bytes, 3 would take 15,980. The
# window is memory beyond the segment, asked from DOS for the run and given back before the
# viewer starts: at most 256 KiB, which a DOS-sized release rarely outgrows and a 640 KB
# machine has free beside the installer's own 64 KB. Input and output go in 512-byte pieces.
set(SFX_DOS_LZMA_LITERAL_BITS_CAPACITY 2)
set(SFX_DOS_LZMA_WINDOW_CAPACITY 262144)
set(SFX_DOS_LZMA_BUFFER_BYTES 512)
set(SFX_DOS_FLAGS ${SFX_DOS_CODE_FLAGS} -flto -ffreestanding -fno-exceptions -fno-rtti
    -fno-threadsafe-statics -fno-asynchronous-unwind-tables -fno-unwind-tables
    -fno-stack-protector -ffunction-sections -fdata-sections
    -DRELEASE_TABLE_CAPACITY=${SFX_DOS_TABLE_CAPACITY} -DPACKAGE_CRC_SLICES=1 -DRELEASE_X86_FILTER=0
    -DLZMA_LITERAL_BITS_CAPACITY=${SFX_DOS_LZMA_LITERAL_BITS_CAPACITY}
    -DDECODER_WINDOW_CAPACITY=${SFX_DOS_LZMA_WINDOW_CAPACITY}u -DDECODER_WINDOW_FAR=1
    -DLZMA_BUFFER_BYTES=${SFX_DOS_LZMA_BUFFER_BYTES})
set(SFX_DOS_LINKER_SCRIPT ${CMAKE_SOURCE_DIR}/platform/msdos/dos.ld)
set(SFX_DOS_LINK_FLAGS ${SFX_DOS_CODE_FLAGS} -flto -nostdlib -static -no-pie -Wl,-m,elf_i386
    -Wl,-T,${SFX_DOS_LINKER_SCRIPT} -Wl,--gc-sections -Wl,--build-id=none
    -Wl,--no-warn-rwx-segments)

include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS "-m16 -ffreestanding")
set(CMAKE_REQUIRED_LINK_OPTIONS -m16 -nostdlib -Wl,-m,elf_i386 -Wl,-e,main)
check_cxx_source_compiles("#include <cstdint>\nint main() { return INT8_MAX; }" SFX_DOS_COMPILER)
unset(CMAKE_REQUIRED_FLAGS)
unset(CMAKE_REQUIRED_LINK_OPTIONS)
if(NOT SFX_DOS_COMPILER)
  message(WARNING "g++ cannot build 16-bit code (g++-multilib missing?): no DOS programs. "
                  "scripts/install-deps.sh installs what is needed.")
endif()

# sfx_dos_object_library(NAME DIR [ALSO dir...]): DIR's .cpp files built for DOS, and those of
# the ALSO folders, which hold code that DOS shares with the host's libraries. The logic's
# own DOS build is sfx_logic_library's (cmake/logic.cmake).
function(sfx_dos_object_library name dir)
  cmake_parse_arguments(ARG "" "" "ALSO" ${ARGN})
  sfx_folder_sources(sources ${dir} ${ARG_ALSO})
  add_library(${name} OBJECT ${sources})
  target_compile_options(${name} PRIVATE ${SFX_DOS_FLAGS})
endfunction()

# sfx_dos_program(NAME EXE [SEALED] [DIRECTORY dir] SOURCES file... [LIBS lib...]): the DOS
# program EXE (in dir, else this build folder) from its sources and DOS object libraries,
# always with platform/msdos. SEALED: a stub, whose release block gets the file's own length
# as the package offset.
function(sfx_dos_program name exe)
  cmake_parse_arguments(ARG "SEALED" "DIRECTORY" "SOURCES;LIBS" ${ARGN})
  set(objects)
  foreach(lib ${ARG_LIBS} platform_msdos)
    list(APPEND objects $<TARGET_OBJECTS:${lib}>)
  endforeach()
  add_executable(${name}_elf ${ARG_SOURCES} ${objects})
  target_compile_options(${name}_elf PRIVATE ${SFX_DOS_FLAGS})
  target_link_options(${name}_elf PRIVATE ${SFX_DOS_LINK_FLAGS})
  set_target_properties(${name}_elf PROPERTIES LINK_DEPENDS ${SFX_DOS_LINKER_SCRIPT}
                                               OUTPUT_NAME ${name}.elf)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${exe})
  if(ARG_DIRECTORY)
    set(out ${ARG_DIRECTORY}/${exe})
  endif()
  set(seal)
  if(ARG_SEALED)
    set(seal COMMAND sfx-seal ${out})
  endif()
  add_custom_command(OUTPUT ${out}
                     COMMAND mzhead $<TARGET_FILE:${name}_elf> ${out}
                     ${seal}
                     DEPENDS ${name}_elf mzhead $<$<BOOL:${ARG_SEALED}>:sfx-seal>
                     COMMENT "Writing the DOS program ${exe}")
  add_custom_target(${name} ALL DEPENDS ${out})
  set_target_properties(${name} PROPERTIES DOS_EXE ${out})
endfunction()
