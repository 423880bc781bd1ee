# cmake --install: modhost into bin/, the three deliverables into lib/modhost/ (where modhost looks
# for modules beside itself, so 'modhost info Korvelle' works after an install), the docs into
# share/doc/<project>/.
include(GNUInstallDirs)
install(TARGETS modhost RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS Korvelle Miravent Sorbelin LIBRARY DESTINATION lib/modhost)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs FILES_MATCHING PATTERN "*.md" PATTERN "*.png")
