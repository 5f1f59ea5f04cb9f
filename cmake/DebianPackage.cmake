# The Debian package's own files, beside the tool and its man page:
#
#   usr/share/doc/zorv-inventory-editor/copyright            LICENSE in Debian's machine-readable
#                                                            copyright format
#   usr/share/doc/zorv-inventory-editor/changelog.Debian.gz  debian/changelog, gzip -9n
#   usr/share/doc/zorv-inventory-editor/names.txt            the names list (NamesList.cmake),
#   usr/share/doc/zorv-inventory-editor/Hippos Are Pooping NOW.txt
#                                                            a link to names.txt: the name the
#                                                            tool's refusal of an unknown name
#                                                            sends the player to
#   usr/share/lintian/overrides/zorv-inventory-editor        debian/*.lintian-overrides
#
# They are the install component "deb": `cmake --install` leaves them out, CPack packs them.
# The package version is the project version with the Debian revision of the changelog's first
# entry, which must be for the project version. Included from Install.cmake, before CPack.

set(ZORV_DEBIAN_SOURCE ${PROJECT_SOURCE_DIR}/debian)
set(ZORV_DEBIAN_STAGE ${PROJECT_BINARY_DIR}/debian)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/LICENSE ${ZORV_DEBIAN_SOURCE}/changelog)

file(STRINGS ${ZORV_DEBIAN_SOURCE}/changelog entry LIMIT_COUNT 1)
if(NOT entry MATCHES "^${PROJECT_NAME} \\(([^ ()]+)-([^- ()]+)\\) ")
  message(FATAL_ERROR "debian/changelog must start with an entry '${PROJECT_NAME} "
                      "(${PROJECT_VERSION}-<revision>) ...', not: ${entry}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "debian/changelog's first entry is for ${CMAKE_MATCH_1}, the project is "
                      "${PROJECT_VERSION}: add an entry for it")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CMAKE_MATCH_2})

# copyright: the holder and the terms of LICENSE; blank lines become " ." and every line is
# indented, as the format wants.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
if(NOT license MATCHES "Copyright \\(c\\) ([^\n]+)\n")
  message(FATAL_ERROR "no 'Copyright (c) ...' line in LICENSE")
endif()
set(ZORV_COPYRIGHT ${CMAKE_MATCH_1})
string(FIND "${license}" "Permission is hereby granted" start)
string(SUBSTRING "${license}" ${start} -1 terms)
string(STRIP "${terms}" terms)
string(REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REPLACE "\n" "\n " ZORV_LICENSE_TERMS "${terms}")
file(CONFIGURE OUTPUT ${ZORV_DEBIAN_STAGE}/copyright @ONLY CONTENT [[
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: @PROJECT_NAME@
Upstream-Contact: @CPACK_PACKAGE_CONTACT@

Files: *
Copyright: @ZORV_COPYRIGHT@
License: Expat
 @ZORV_LICENSE_TERMS@
]])

# changelog.Debian.gz, made the same byte for byte from the same changelog (-n: no name, no time).
find_program(ZORV_GZIP gzip REQUIRED)
execute_process(COMMAND ${ZORV_GZIP} -9nc ${ZORV_DEBIAN_SOURCE}/changelog
                OUTPUT_FILE ${ZORV_DEBIAN_STAGE}/changelog.Debian.gz RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "gzip failed on debian/changelog")
endif()

install(FILES ${ZORV_DEBIAN_STAGE}/copyright ${ZORV_DEBIAN_STAGE}/changelog.Debian.gz
              ${ZORV_NAMES_LIST}
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT deb EXCLUDE_FROM_ALL)
# The second name is a link to the first, as Debian keeps one file under two names.
file(CREATE_LINK names.txt "${ZORV_DEBIAN_STAGE}/Hippos Are Pooping NOW.txt" SYMBOLIC)
install(FILES "${ZORV_DEBIAN_STAGE}/Hippos Are Pooping NOW.txt"
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${ZORV_DEBIAN_SOURCE}/${PROJECT_NAME}.lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${PROJECT_NAME}
        COMPONENT deb EXCLUDE_FROM_ALL)
# One package with both: the files without a component, and these.
set(CPACK_COMPONENTS_ALL ${CMAKE_INSTALL_DEFAULT_COMPONENT_NAME} deb)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)

# CPack strips the executables; like Debian's dh_strip, also drop the compilers' .comment and
# .note sections, which a stripped program has no use for.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/StripComments.cmake @ONLY CONTENT [[
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_DIRECTORY}/*")
list(FILTER programs INCLUDE REGEX "/bin/[^/]+$")
foreach(program IN LISTS programs)
  execute_process(COMMAND "@CMAKE_STRIP@" --remove-section=.comment --remove-section=.note
                  "${program}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "strip failed on ${program}")
  endif()
endforeach()
]])
list(APPEND CPACK_PRE_BUILD_SCRIPTS ${PROJECT_BINARY_DIR}/StripComments.cmake)
