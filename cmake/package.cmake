# `cpack -G DEB` in the build folder: a Debian package of what cmake/install.cmake installs,
# its library dependencies worked out by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME sfx)
set(CPACK_PACKAGE_VENDOR "the sfx developers")
set(CPACK_PACKAGE_CONTACT "the sfx developers <sfx@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "mksfx builds a self-extracting installer from a release's files: a stub program with "
       "the release's picture, values and file table, followed by the files. The installer "
       "runs in a terminal; an MS-DOS stub makes installers for a real PC.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# Strips mksfx (install(TARGETS) only): the stubs are installed as they were sealed.
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)
