# The web build (scripts/web.sh, with emcmake): the demo's core over the emulated PC and the browser host,
# skipsprite over the libraries built for wasm, and the pages around them (web/), all in the site/ folder.
# skipsprite's libraries, as built for wasm under CMAKE_FIND_ROOT_PATH (scripts/web_libraries.sh).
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
add_subdirectory(web)
add_subdirectory(web/host)

# The page's demo: the same main over the browser host, its loop suspended at each key check (ASYNCIFY)
# so that the page runs; written into the site as spandemo.js and spandemo.wasm. createSpandemo(settings)
# starts the demo; the artist's page makes one for each run. Only the functions on the way from main to a
# sleep are instrumented (those that -sASYNCIFY_ADVISE names; every other call cannot sleep), and
# yield_to_page sleeps as emscripten_sleep does.
set(SPANDEMO_WEB_LINK -sASYNCIFY "-sASYNCIFY_IMPORTS=['yield_to_page']"
    "-sASYNCIFY_ONLY=['main','key_pending*','browser_host_key_check*','browser_script_key_check*','*show_and_pace*']"
    -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 -sMODULARIZE=1 -sEXPORT_NAME=createSpandemo
    "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/web/spandemo_pre.js")
# The compositor, where a pass spends its time, again with wasm SIMD (about 8 % less time a pass): its
# objects come before the plain library, whose members are then never needed.
get_target_property(compositor_sources demo_compositor SOURCES)
list(TRANSFORM compositor_sources PREPEND ${PROJECT_SOURCE_DIR}/demo/)
add_library(demo_compositor_simd OBJECT ${compositor_sources})
target_compile_options(demo_compositor_simd PRIVATE -msimd128)
# spandemo.wasm with SIMD, and spandemo_plain.wasm without, for a browser that lacks it (page.js chooses).
# The plain build's script would be spandemo.js but for the wasm's name, so it is not kept.
add_executable(spandemo demo/main.cpp $<TARGET_OBJECTS:demo_compositor_simd>)
add_executable(spandemo_plain demo/main.cpp)
foreach(target spandemo spandemo_plain)
  target_link_libraries(${target} PRIVATE demo_core demo_machine_pc demo_hosts_browser output_posix)
  target_link_options(${target} PRIVATE ${SPANDEMO_WEB_LINK})
  set_target_properties(${target} PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/site
                        LINK_DEPENDS ${PROJECT_SOURCE_DIR}/web/spandemo_pre.js)
endforeach()
add_custom_command(TARGET spandemo_plain POST_BUILD COMMAND ${CMAKE_COMMAND} -E remove
                   ${PROJECT_BINARY_DIR}/site/spandemo_plain.js)

# The artist's page runs each `skipsprite data` in a new worker (createSkipsprite), writes the pictures
# into its files and calls its main as the command line would. The heap grows up to 512 MB, never
# further: past that malloc returns null and the program refuses the picture as natively. The memory is
# imported, so that the worker may give a smaller one.
add_executable(skipsprite)
target_link_libraries(skipsprite PRIVATE skipsprite_commands skipsprite_core output_posix)
target_link_options(skipsprite PRIVATE -sMODULARIZE=1 -sEXPORT_NAME=createSkipsprite -sINVOKE_RUN=0
                    -sEXIT_RUNTIME=1 -sFORCE_FILESYSTEM=1 -sINITIAL_MEMORY=16MB -sALLOW_MEMORY_GROWTH=1
                    -sMAXIMUM_MEMORY=512MB -sABORTING_MALLOC=0 -sIMPORTED_MEMORY=1
                    "-sEXPORTED_RUNTIME_METHODS=['FS','callMain']")
set_target_properties(skipsprite PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/site)
