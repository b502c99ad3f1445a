# What `cmake --install` puts where, in the GNU directories: mksfx, the stubs it copies, its
# manual page, its bash completion and the documentation. cmake/package.cmake makes a Debian package of the same.

install(TARGETS mksfx RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The stubs are copied byte for byte: they are sealed with their own length.
install(PROGRAMS $<TARGET_FILE:sfx-stub> DESTINATION ${SFX_STUB_INSTALL_DIR})
if(TARGET dos_stub)
  install(FILES ${CMAKE_BINARY_DIR}/bin/SFXSTUB.EXE DESTINATION ${SFX_STUB_INSTALL_DIR})
endif()
if(TARGET mksfx_man_page)
  install(FILES ${SFX_MAN_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
install(FILES ${SFX_BASH_COMPLETION} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

include(cmake/package.cmake)
