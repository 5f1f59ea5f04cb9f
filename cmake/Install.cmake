# Install rules and packaging.
#
# `cmake --install` puts the tool into bin/ and its man page into share/man/man1/ under any
# prefix (DESTDIR is honoured). Nothing else is installed: not make-sample-world, not the tests,
# not GoogleTest (the tests use the system's copy through find_package, which adds no install
# rules). `cpack` turns the same files into a Debian package.

include(GNUInstallDirs)

install(TARGETS zorv-inventory-editor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/man/zorv-inventory-editor.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zorv-inventory-editor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ZORV Inventory Editor developers")
set(CPACK_PACKAGE_CONTACT
    "ZORV Inventory Editor developers <zorv-inventory-editor@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "show and edit the saved world file of the game ZORV")
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/[.]git/" "/build/")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The long description; CPack puts the summary above it and indents every line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A small terminal tool for level.dat, the saved world file of the
block-building game ZORV. It shows a summary of the world (name, size, game
mode, health, spawn point) and then sets the player's health, switches the
game mode between creative and survival, or changes which block or item an
inventory slot holds and how many. Every byte it does not mean to change stays
as it was, the world as loaded is kept in level.dat.copy, and level.dat is
replaced in one step only once the new world has been written in full.")

# Debian ships man pages gzipped: CPack runs this script on the staged files before it packs
# them. (`cmake --install` leaves the page as it is.)
find_program(ZORV_GZIP gzip)
if(ZORV_GZIP)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/GzipManPages.cmake @ONLY CONTENT [[
file(GLOB_RECURSE pages "${CPACK_TEMPORARY_DIRECTORY}/*")
list(FILTER pages INCLUDE REGEX "/man/man[1-9]/[^/]+\\.[1-9]$")
foreach(page IN LISTS pages)
  execute_process(COMMAND "@ZORV_GZIP@" -9nf "${page}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${page}")
  endif()
endforeach()
message(STATUS "compressed man pages: ${pages}")
]])
  set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_BINARY_DIR}/GzipManPages.cmake)
endif()

# names.txt, for the package's docs.
include(${CMAKE_CURRENT_LIST_DIR}/NamesList.cmake)
# The copyright file, the changelog, the names list and the lintian overrides; the Debian
# revision.
include(${CMAKE_CURRENT_LIST_DIR}/DebianPackage.cmake)

include(CPack)
