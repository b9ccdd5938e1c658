# The native build: skipconv, spandemo over the emulated PC and the SDL2 window or headless host, and
# skipsprite, installed with the demo's data, the manual pages and the licence, and packaged for Debian;
# the tools that make the data; and, with BUILD_TESTING, the tests, the benchmark and the fuzz targets.
# The libraries the programs and their tests link, found once for every folder below.
find_package(SDL2 REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(GIF REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(IMAGEQUANT REQUIRED IMPORTED_TARGET imagequant)

add_subdirectory(common)
add_subdirectory(converter)
add_subdirectory(skipsprite)
add_subdirectory(demo)
add_subdirectory(demo/machine/pc)
add_subdirectory(demo/host)
add_subdirectory(demo/host/pc)
add_subdirectory(demo/host/native)
add_subdirectory(tools)
add_subdirectory(docs/man)

# Each program lies in its folder of the build, as its sources do in the project: build/converter/skipconv.
function(program_in_folder target folder)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/${folder})
endfunction()

# skipconv: the converter's reader over the POSIX output writer.
add_executable(skipconv converter/skipconv.cpp)
target_link_libraries(skipconv PRIVATE converter_core output_posix)
program_in_folder(skipconv converter)

# spandemo: the core over the emulated PC and whichever host the environment picks.
add_executable(spandemo demo/main.cpp)
target_link_libraries(spandemo PRIVATE demo_core demo_machine_pc demo_hosts output_posix)
program_in_folder(spandemo demo)

# skipsprite: its commands over its library (skipsprite/).
add_executable(skipsprite)
target_link_libraries(skipsprite PRIVATE skipsprite_commands skipsprite_core output_posix)
program_in_folder(skipsprite skipsprite)

install(TARGETS skipconv spandemo skipsprite RUNTIME DESTINATION bin)

# The demo's data tools (tools/): the frames' drawing, the data's check and the frame table for scripts.
add_executable(make_demo_data tools/make_demo_data.cpp)
target_link_libraries(make_demo_data PRIVATE demo_data_art)
add_executable(check_demo_data tools/check_demo_data.cpp)
target_link_libraries(check_demo_data PRIVATE demo_data_art)
add_executable(print_frame_table tools/print_frame_table.cpp)
target_link_libraries(print_frame_table PRIVATE sprite_common)
foreach(tool make_demo_data check_demo_data print_frame_table)
  program_in_folder(${tool} tools)
endforeach()

# The Debian package of what the rules above install (scripts/package.sh).
include(cmake/package.cmake)

# The tests, the benchmark and the fuzz targets, with what they need (GoogleTest first of all); the
# programs and the demo's data build without them (-DBUILD_TESTING=OFF).
include(CTest)
if(BUILD_TESTING)
  find_package(GTest REQUIRED)
  include(GoogleTest)
  add_subdirectory(tests)
  add_subdirectory(bench)
  add_subdirectory(fuzz)
endif()
