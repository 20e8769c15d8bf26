# The Debian packages, one for each part of the installation, the way Debian
# splits a library from its programs: quillix (the programs), libquillix-help1
# (the shared library, named after its SONAME) and libquillix-help-dev (the
# header, the link name, the static library, the pkg-config file, the CMake
# package, the section 3 manual pages).
# Included from the top CMakeLists.txt before CPack.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL programs library development)
set(CPACK_DEBIAN_PACKAGE_SOURCE quillix)

# Each package has its own synopsis: CPack would put the project's summary
# line in front of every package's description.
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME quillix)
set(CPACK_DEBIAN_PROGRAMS_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}\n${CPACK_PACKAGE_DESCRIPTION}")
# Two dependencies the scan of the programs' links cannot give, named here
# (packaging/cpack_project_config.cmake.in adds the scan's): quillix loads
# tinfo itself when it has a terminal; quillix-inspect reads help files
# through libquillix-help of this very version, which the scan leaves out,
# so that it is named once whether or not a libquillix-help1 is installed
# on the machine that builds the packages.
set(QUILLIX_PROGRAMS_DEPENDS "${TINFO_PACKAGE}, libquillix-help1 (= ${PROJECT_VERSION})")
set(QUILLIX_PROGRAM_FILES "$<TARGET_FILE:quillix>;$<TARGET_FILE:quillix-inspect>;$<TARGET_FILE:quillix-build>")
set(QUILLIX_HELP_LIBRARY_DIR ${PROJECT_BINARY_DIR}/src/reader)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SHLIBDEPS OFF)
unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)

# Both library packages install for several architectures side by side
# (Multi-Arch: same): every file of theirs that differs between
# architectures lies in the multiarch folder, and the rest are the same
# bytes on all. CPack has no variable for the field; it writes the section's
# value as it stands, so the field rides on the section's line.
set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libquillix-help1)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION "libs\nMulti-Arch: same")
set(CPACK_DEBIAN_LIBRARY_DESCRIPTION "library that reads quillix help files
libquillix-help reads the help files quillix builds the way an application's
on-line help routine does: a message by its number, as its bytes or as
UTF-8 text with its code page 437 glyphs. It finds entries that still hold
the placeholder of a stopped run and entries that point past the end of a
damaged file.
.
This package holds the shared library.")
# No scan of the package by CPack (see packaging/cpack_project_config.cmake.in):
# the ldconfig trigger, the shlibs and the symbols files are the package's own.
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SHLIBDEPS OFF)
configure_file(${CMAKE_CURRENT_LIST_DIR}/libquillix-help1/shlibs.in ${CMAKE_BINARY_DIR}/debian/libquillix-help1/shlibs
  @ONLY)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA
  ${CMAKE_CURRENT_LIST_DIR}/libquillix-help1/triggers ${CMAKE_CURRENT_LIST_DIR}/libquillix-help1/symbols
  ${CMAKE_BINARY_DIR}/debian/libquillix-help1/shlibs)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(QUILLIX_HELP_LIBRARY $<TARGET_FILE:quillix_help>)
configure_file(${CMAKE_CURRENT_LIST_DIR}/cpack_project_config.cmake.in
  ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake.in @ONLY)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake INPUT ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake.in)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake)

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libquillix-help-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION "libdevel\nMulti-Arch: same")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libquillix-help1 (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "development files of libquillix-help
libquillix-help reads the help files quillix builds the way an application's
on-line help routine does: a message by its number, as its bytes or as
UTF-8 text with its code page 437 glyphs. It finds entries that still hold
the placeholder of a stopped run and entries that point past the end of a
damaged file.
.
This package holds the header <quillix/help.h>, the static library, the
pkg-config file quillix-help.pc, the CMake package quillix-help and the
manual pages of the functions.")
