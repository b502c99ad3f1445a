/* The DOS program's one 64 KB segment, from offset 0: code, constants, data, then .bss and
   the stack, which take no room in the file. CS = DS = ES = SS once the entry code ran. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(DosEntry)

PHDRS {
  segment PT_LOAD;
}

SECTIONS {
  . = 0;
  .text : {
    KEEP(*(.text.dos_entry))
    *(.text .text.*)
  } :segment
  .rodata : { *(.rodata .rodata.*) } :segment
  .init_array : {
    __init_array_start = .;
    KEEP(*(SORT(.init_array.*)))
    KEEP(*(.init_array))
    __init_array_end = .;
  } :segment
  .data : { *(.data .data.*) } :segment
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    __bss_end = .;
  } :segment
  .stack (NOLOAD) : {
    . = ALIGN(16);
    . += 8192;
    __stack_top = .;
  } :segment

  /* The stack pointer must stay a 16-bit value with room for the first push. */
  ASSERT(__stack_top <= 0xFFF0, "the program does not fit one 64 KB segment")

  /DISCARD/ : {
    *(.eh_frame*) *(.comment) *(.note*) *(.fini_array*) *(.dtors*)
  }
}
