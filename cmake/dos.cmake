# The DOS build (scripts/dos.sh, with dos/toolchain.cmake): the machine and its C library, the converter
# and the demo over the real PC, and the machine's own test programs. Every program is an MZ executable
# NAME.EXE in the build's top folder, made by add_dos_program.
enable_language(ASM_NASM)
find_program(DOS_OBJCOPY NAMES llvm-objcopy llvm-objcopy-14 REQUIRED)

# add_dos_program(TARGET NAME.EXE SOURCES... [HEAP_BYTES n] [STACK_BYTES n]) links a program (NAME.elf,
# with its NAME.MAP) and writes NAME.EXE. The heap (dos_heap_start to dos_heap_end) and the stack are
# fixed at link time; the start-up refuses to run when DOS cannot give the whole program. The program's
# name in the machine's messages is NAME in lower case.
function(add_dos_program target exe_name)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "HEAP_BYTES;STACK_BYTES" "")
  if(NOT arg_HEAP_BYTES)
    set(arg_HEAP_BYTES 262144)
  endif()
  if(NOT arg_STACK_BYTES)
    set(arg_STACK_BYTES 65536)
  endif()
  set(DOS_PROGRAM_SCRIPT ${PROJECT_SOURCE_DIR}/dos/program.ld)
  string(REGEX REPLACE "\\.[Ee][Xx][Ee]$" "" base ${exe_name})
  string(TOLOWER ${base} program_name)
  set(name_source ${CMAKE_CURRENT_BINARY_DIR}/${target}_program_name.cpp)
  file(CONFIGURE OUTPUT ${name_source} CONTENT
       "// The name the machine's messages give the program; kept within the start-up's first 64 KB.\n\
extern \"C\" __attribute__((section(\".rodata16\"), used)) const char dos_program_name[] = \"${program_name}\";\n")
  add_executable(${target} ${arg_UNPARSED_ARGUMENTS} ${name_source})
  target_link_libraries(${target} PRIVATE dos_machine dos_libc)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${base} SUFFIX .elf LINK_DEPENDS ${DOS_PROGRAM_SCRIPT}
                        RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
  target_link_options(${target} PRIVATE -T ${DOS_PROGRAM_SCRIPT} --gc-sections
                      -Map=${PROJECT_BINARY_DIR}/${base}.MAP
                      --defsym=dos_heap_bytes=${arg_HEAP_BYTES} --defsym=dos_stack_bytes=${arg_STACK_BYTES})
  # The file DOS loads: the header and the load module by their load addresses, without the bss.
  add_custom_command(TARGET ${target} POST_BUILD
                     COMMAND ${DOS_OBJCOPY} -O binary $<TARGET_FILE:${target}> ${PROJECT_BINARY_DIR}/${exe_name}
                     VERBATIM)
endfunction()

add_subdirectory(dos)
add_subdirectory(common)
add_subdirectory(converter)
add_subdirectory(demo)
add_subdirectory(demo/host)
add_subdirectory(dos/files)
add_subdirectory(dos/machine)
add_subdirectory(dos/host)
# On DOS display_frame is video memory itself, where each byte must be stored once.
target_compile_definitions(demo_compositor PRIVATE PRESENT_EACH_BYTE_ONCE)
# The hosts' lifecycle and the screenshot run once a pass at most: built for size, as the DOS hosts are
# (dos/host/), so that the program stays in conventional memory.
foreach(target demo_host_lifecycle demo_screenshot_pcx demo_recording_none)
  target_compile_options(${target} PRIVATE -Oz)
endforeach()

# SKIPCONV.EXE from the converter's sources, over the DOS output writer; its heap is the room left after
# the output buffer, and big pictures take extended memory. Its warnings send the user to Linux for the
# programs they advise, which DOS has not.
add_dos_program(skipconv_dos SKIPCONV.EXE converter/skipconv.cpp HEAP_BYTES 131072)
target_link_libraries(skipconv_dos PRIVATE converter_core output_dos)
target_compile_definitions(skipconv_dos PRIVATE SKIPCONV_ADVISES_LINUX)

# SPANDEMO.EXE: the demo's main over the real PC and the DOS hosts, the whole program in conventional
# memory (the span buffer and the sheet on its heap); the data lies beside it, as the message for a
# missing file says.
add_dos_program(spandemo_dos SPANDEMO.EXE demo/main.cpp HEAP_BYTES 262144)
target_link_libraries(spandemo_dos PRIVATE demo_core demo_machine_dos demo_host_lifecycle demo_hosts_dos
                      demo_screenshot_pcx demo_recording_none output_dos)
# main runs the loop but does none of a pass's work: built for size, as the hosts are.
target_compile_options(spandemo_dos PRIVATE -Oz)
# The real PC's objects, then the DOS hosts' with their lifecycle, for the native build's machine
# boundary test.
set(host_objects $<TARGET_OBJECTS:demo_host_lifecycle> $<TARGET_OBJECTS:demo_hosts_dos>
    $<TARGET_OBJECTS:demo_screenshot_pcx> $<TARGET_OBJECTS:demo_recording_none>)
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/machine_boundary_objects
     CONTENT "$<JOIN:$<TARGET_OBJECTS:demo_machine_dos>,;> -- $<JOIN:${host_objects},;>\n")

# The machine's own test programs and the compositor's forms for the bare 386.
add_subdirectory(tests/dos)
