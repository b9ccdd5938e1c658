/* The DOS program's file and memory: an MZ header, then the load module DOS places at program_base
   (offset 0): start-up, code, data; then, in memory only, the stacks, bss and heap. */
HEADER_BYTES = 32;
REAL_STACK_BYTES = 4096;
FAULT_STACK_BYTES = 2048;
ENTRY(dos_entry)

SECTIONS
{
  /* The start-up's real-mode code and data first: they must lie in the first 64 KB. */
  .text16 0 : AT(HEADER_BYTES) { KEEP(*(.text16)) KEEP(*(.rodata16)) }
  .text : { *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  .init_array : { KEEP(*(.init_array .init_array.* .ctors .ctors.* .preinit_array)) }
  dos_image_end = .;

  .bss (NOLOAD) : ALIGN(16) {
    dos_real_stack = .;
    . += REAL_STACK_BYTES;
    dos_real_stack_top = .;
    dos_bss_start = .;
    *(.bss .bss.* COMMON)
    . = ALIGN(16);
    dos_bss_end = .;
    . += FAULT_STACK_BYTES;
    dos_fault_stack_top = .;
    . += dos_stack_bytes;
    dos_stack_top = .;
    dos_heap_start = .;
    . += dos_heap_bytes;
    dos_heap_end = .;
    . = ALIGN(16);
    dos_program_end = .;
  }

  /* The MZ header, from the symbols above: no relocations, the start-up finds itself from CS. DOS
     allocates at least the real-mode stack; the start-up then sizes the block to the whole program. */
  .mzheader 0x80000000 : AT(0) {
    SHORT(0x5A4D)
    SHORT((HEADER_BYTES + dos_image_end) % 512)
    SHORT((HEADER_BYTES + dos_image_end + 511) / 512)
    SHORT(0)
    SHORT(HEADER_BYTES / 16)
    SHORT((dos_real_stack_top - dos_image_end + 15) / 16)
    SHORT(0xFFFF)
    SHORT(dos_real_stack / 16)
    SHORT(REAL_STACK_BYTES)
    SHORT(0)
    SHORT(dos_entry)
    SHORT(0)
    SHORT(0x1C)
    SHORT(0)
    LONG(0)
  }

  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.got .got.plt .dynamic .dynsym .dynstr) }
}

ASSERT(SIZEOF(.init_array) == 0, "DOS programs have no static constructors: make the object constant-initialised")
ASSERT(SIZEOF(.text16) <= 0x10000, "the start-up's real-mode part must lie in the first 64 KB")
ASSERT(dos_program_end <= 0xA0000, "the program does not fit in conventional memory")
ASSERT(dos_real_stack_top - dos_real_stack == REAL_STACK_BYTES, "the real-mode stack")
