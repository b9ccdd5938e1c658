# The DOS build: clang for a bare 386, ld.lld linking an MZ executable through dos/program.ld, nasm for
# the start-up. Use as: cmake -S . -B build-dos -DCMAKE_TOOLCHAIN_FILE=dos/toolchain.cmake
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(SKIP_DOS ON CACHE BOOL "Build the DOS programs" FORCE)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_ASM_NASM_COMPILER nasm)
set(CMAKE_ASM_NASM_OBJECT_FORMAT elf32)
find_program(CMAKE_LINKER NAMES ld.lld REQUIRED)
# Nothing links before the libraries exist: the compiler checks compile only.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# The C library's headers first; clang's own freestanding headers (stdint.h, stddef.h, stdarg.h) behind
# them for whatever the C library does not provide. Loops are not aligned: a 386 has no fetch line to
# align for, and the padding NOPs in front of an inner loop would run on every entry. No frame pointer:
# ebp is the seventh register the span insertion's loops need.
execute_process(COMMAND clang -print-resource-dir OUTPUT_VARIABLE dos_clang_resource OUTPUT_STRIP_TRAILING_WHITESPACE)
set(dos_flags "--target=i386-unknown-none -m32 -march=i386 -ffreestanding -fno-pic -nostdlib -nostdinc \
-fno-stack-protector -ffunction-sections -fdata-sections -falign-loops=1 -fomit-frame-pointer \
-isystem ${CMAKE_CURRENT_LIST_DIR}/libc/include -isystem ${dos_clang_resource}/include")
set(CMAKE_C_FLAGS_INIT "${dos_flags}")
set(CMAKE_CXX_FLAGS_INIT "${dos_flags} -nostdinc++ -fno-exceptions -fno-rtti -fno-threadsafe-statics")
# -O3 for the optimised build types (the compiler's own defaults, -O2, would follow any _INIT flags and
# win): the sprite walk and the span insertion gain most from it on a 386.
foreach(language C CXX)
  set(CMAKE_${language}_FLAGS_RELEASE "-O3 -DNDEBUG" CACHE STRING "Flags for the DOS build's Release type")
  set(CMAKE_${language}_FLAGS_RELWITHDEBINFO "-O3 -g -DNDEBUG" CACHE STRING "Flags for the DOS build's RelWithDebInfo type")
endforeach()

# ld.lld links an ELF whose load addresses are the EXE file (dos/program.ld writes the MZ header); the objects, then the libraries, then
# clang's builtins for 64-bit division and the like.
execute_process(COMMAND clang --target=i386-linux-gnu --rtlib=compiler-rt -print-libgcc-file-name
                OUTPUT_VARIABLE DOS_BUILTINS OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT EXISTS "${DOS_BUILTINS}")
  set(DOS_BUILTINS "")
endif()
set(CMAKE_CXX_LINK_EXECUTABLE "<CMAKE_LINKER> <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES> ${DOS_BUILTINS}")
set(CMAKE_C_LINK_EXECUTABLE "${CMAKE_CXX_LINK_EXECUTABLE}")
