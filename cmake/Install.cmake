# cmake --install: modhost into bin/, the three deliverables into lib/modhost/ (where modhost looks
# for modules beside itself, so 'modhost info Korvelle' works after an install), the docs into
# share/doc/<project>/, modhost(1) into share/man/man1/ and its bash completion where bash-completion
# looks for it. The uninstall target removes what the last install wrote (cmake/Uninstall.cmake).
include(GNUInstallDirs)
install(TARGETS modhost RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS Korvelle Miravent Sorbelin LIBRARY DESTINATION lib/modhost)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs FILES_MATCHING PATTERN "*.md" PATTERN "*.png")
if(NOT WIN32)
  install(FILES ${MODHOST_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${MODHOST_COMPLETION} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions)
endif()
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -P ${CMAKE_SOURCE_DIR}/cmake/Uninstall.cmake
  COMMENT "Removing what the last cmake --install wrote")
