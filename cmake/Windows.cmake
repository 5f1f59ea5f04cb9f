# The Windows build: the platform check and a ZIP for players.
#
# `cpack` packs zorv-inventory-editor.exe at the top of the ZIP, with a plain-text README and
# the licence beside it. The check exercises every call of the Windows platform files; it is built here
# and run under wine by scripts/test-windows, and it is not packed.

install(TARGETS zorv-inventory-editor RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME zorv-inventory-editor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ZORV Inventory Editor developers")
set(CPACK_PACKAGE_FILE_NAME zorv-inventory-editor-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)

add_executable(zorv-platform-check tools/platformcheck/platform_check.cpp)
target_link_libraries(zorv-platform-check PRIVATE zorv_platform)
zorv_harden(zorv-platform-check)
