# The portable Windows program: brisko-<version>-win64.zip, holding brisko.exe and the console
# program brisko-cli.exe (both stripped), the README and the licence at its top and the
# documentation's pages (their text, without the pictures) in docs/, made by cpack -G ZIP
# (scripts/windows-package.sh). The settings file is made beside brisko.exe by its first Add,
# wherever the user unpacks it, and brisko-cli.exe reads it there.
install(TARGETS brisko brisko-cli RUNTIME DESTINATION .)
install(FILES "${PROJECT_SOURCE_DIR}/README.md" "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION .)
# The README links into these pages; the folder is read when the zip is made, so a page added
# since the build was configured is packed too.
install(DIRECTORY "${PROJECT_SOURCE_DIR}/docs/" DESTINATION docs FILES_MATCHING PATTERN "*.md")

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(brisko_windows_flavour win64)
else()
  set(brisko_windows_flavour win32)
endif()
set(CPACK_PACKAGE_NAME brisko)
set(CPACK_PACKAGE_VENDOR "The Brisko developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_FILE_NAME "brisko-${PROJECT_VERSION}-${brisko_windows_flavour}")
set(CPACK_GENERATOR ZIP)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)
