# The first install rule: which of the shared folders an install may create exist before it, written to
# install_folders_kept.txt in the build folder, so that uninstall removes the folders this install made
# and leaves the others even when they end up empty. Included before every other install rule.
include(GNUInstallDirs)
set(SE_SHARED_INSTALL_FOLDERS "" ${CMAKE_INSTALL_BINDIR} lib lib/lv2 ${CMAKE_INSTALL_DATAROOTDIR}
    ${CMAKE_INSTALL_DATAROOTDIR}/doc ${CMAKE_INSTALL_MANDIR} ${CMAKE_INSTALL_MANDIR}/man1
    ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions)
install(CODE "
  set(se_prefix \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  set(se_kept \"\${se_prefix}\\n\")
  foreach(se_folder ${SE_SHARED_INSTALL_FOLDERS})
    if(IS_DIRECTORY \"\${se_prefix}/\${se_folder}\")
      string(APPEND se_kept \"\${se_prefix}/\${se_folder}\\n\")
    endif()
  endforeach()
  file(WRITE \"${CMAKE_BINARY_DIR}/install_folders_kept.txt\" \"\${se_kept}\")
")
