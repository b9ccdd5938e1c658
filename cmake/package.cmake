# The Debian package of the installed programs, their manual pages, the demo's data and the licence,
# made by CPack from the install rules (scripts/package.sh: `cpack -G DEB` in build-package/). CPack
# reads this file again, once the package's tree is installed, to gzip the manual pages in it.
if(CPACK_TEMPORARY_DIRECTORY)
  file(GLOB pages ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_MAN_PAGE_FOLDER}/*.1)
  foreach(page IN LISTS pages)
    execute_process(COMMAND gzip -9n ${page} RESULT_VARIABLE gzipped)
    if(NOT gzipped EQUAL 0)
      message(FATAL_ERROR "gzip ${page} failed")
    endif()
  endforeach()
  return()
endif()
include(GNUInstallDirs)

# The licence where Debian looks for it: /usr/share/doc/skipsprite/copyright.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)

# Named after the project, which all three programs belong to and whose version skipsprite shows.
set(CPACK_PACKAGE_NAME skipsprite)
set(CPACK_PACKAGE_VENDOR "The skipsprite authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "zero-skipping sprites for a 320 x 200, 256-colour screen")
# The long description, one line of the control file to each line here.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "skipconv converts a 256-colour PCX picture into a zero-skipping sprite file."
  "spandemo shows a full-screen animation in the style of the PC's VGA mode 13h:"
  "a background and a grid of sprites that follows the mouse, every screen line"
  "composed from spans, in a window or headless. Its data lie in"
  "/usr/share/spandemo: run spandemo there."
  "skipsprite checks, shows and assembles sprites, and makes the demo's data from"
  "a background and ten frames drawn in any paint program.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The skipsprite authors")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Depends comes from the shared libraries the programs link, through dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The manual pages gzipped in the package's tree before it is packed, as Debian ships them.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_FILE})
set(CPACK_MAN_PAGE_FOLDER ${CMAKE_INSTALL_MANDIR}/man1)
include(CPack)
