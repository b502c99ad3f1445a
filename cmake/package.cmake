# `cpack -G DEB` in the build folder: a Debian package of what cmake/install.cmake installs,
# its library dependencies worked out by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME sfx)
set(CPACK_PACKAGE_VENDOR "the sfx developers")
# Whoever publishes the package names themselves here (-DSFX_PACKAGE_CONTACT="Name <mail>").
set(SFX_PACKAGE_CONTACT "the sfx developers <sfx@localhost>" CACHE STRING
    "the Debian package's maintainer")
set(CPACK_PACKAGE_CONTACT "${SFX_PACKAGE_CONTACT}")

# The release history, signed by the same maintainer, compressed and named as a Debian
# native package keeps it.
set(changelog ${CMAKE_BINARY_DIR}/packaging/changelog)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${changelog} @ONLY)
sfx_gzip(${changelog} "Compressing the changelog")
add_custom_target(packaged_changelog ALL DEPENDS ${changelog}.gz)
install(FILES ${changelog}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The licence, in Debian's machine-readable copyright format; the same text as LICENSE.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Lines of at most 80 characters, as Debian's tools show them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "mksfx builds a self-extracting installer from a release's files: a stub\n"
       "program with the release's picture, values and file table, followed by the\n"
       "files. The installer runs in a terminal; an MS-DOS stub makes installers for\n"
       "a real PC.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# Strips mksfx (install(TARGETS) only): the stubs are installed as they were sealed.
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)
