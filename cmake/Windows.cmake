# The Windows build: the platform check and a ZIP for players.
#
# `cpack` packs zorv-inventory-editor.exe at the top of the ZIP, with a plain-text README and
# the licence beside it. The check exercises every call of Platform-win32.cpp; it is built here
# and run under wine by scripts/test-windows, and it is not packed.

install(TARGETS zorv-inventory-editor RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt DESTINATION .)
if(EXISTS ${PROJECT_SOURCE_DIR}/LICENSE)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME zorv-inventory-editor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ZORV Inventory Editor developers")
set(CPACK_PACKAGE_FILE_NAME zorv-inventory-editor-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)

# Platform-win32.cpp implements the platform header that the engine moves to. Until it has,
# that header is Platform.h.new beside the one in use, and the check sees it under its own name.
set(ZORV_NEXT_PLATFORM_HEADER ${PROJECT_SOURCE_DIR}/src/worldfile/Platform.h.new)
add_executable(zorv-platform-check
  tools/platformcheck/platform_check.cpp
  src/worldfile/Platform-win32.cpp)
if(EXISTS ${ZORV_NEXT_PLATFORM_HEADER})
  configure_file(${ZORV_NEXT_PLATFORM_HEADER}
                 ${PROJECT_BINARY_DIR}/next-platform/worldfile/Platform.h COPYONLY)
  target_include_directories(zorv-platform-check BEFORE PRIVATE
                             ${PROJECT_BINARY_DIR}/next-platform)
endif()
target_include_directories(zorv-platform-check PRIVATE ${PROJECT_SOURCE_DIR}/src)
