# modhost.exe: the Windows build of the command-line host. It loads deliverables with LoadLibraryA and
# reads and writes WAV files itself, as libsndfile and cairo are not built for mingw-w64 in Debian; gui
# paints panels on a GDI memory context and writes them as PNG itself. The folders are those of the
# Linux build; validate runs each check in a child modhost.exe and counts calls through the module's
# import table; what needs libsndfile, cairo or POSIX has a Windows file beside it or a stand-in that
# says the feature is not in this build.
add_executable(modhost
  main.cpp
  help_text.cpp
  windows_commands.cpp
  ${modhost_shared_core_sources}
  core/library_win32.cpp
  core/wide_text_win32.cpp
  core/output_file_win32.cpp
  core/audio_file_wav.cpp
  core/audio_format_wav.cpp
  core/gdi_canvas.cpp
  core/gdi_object_ledger.cpp
  core/png_file.cpp
  ${modhost_info_sources}
  ${modhost_render_sources}
  render/render_plot_unavailable.cpp
  ${modhost_gui_sources}
  gui/gui_window_unavailable.cpp
  ${modhost_validate_sources}
  validate/import_hooks_win32.cpp
  validate/validate_child_win32.cpp
  validate/validate_read_only_win32.cpp
  ${modhost_plot_help_sources}
  ${modhost_list_help_sources})
target_include_directories(modhost PRIVATE ${CMAKE_SOURCE_DIR}/host ${CMAKE_CURRENT_SOURCE_DIR}
  ${CMAKE_CURRENT_SOURCE_DIR}/core ${CMAKE_CURRENT_SOURCE_DIR}/info ${CMAKE_CURRENT_SOURCE_DIR}/render
  ${CMAKE_CURRENT_SOURCE_DIR}/gui ${CMAKE_CURRENT_SOURCE_DIR}/validate ${CMAKE_CURRENT_SOURCE_DIR}/plot
  ${CMAKE_CURRENT_SOURCE_DIR}/list)
target_link_libraries(modhost PRIVATE gdi32 shell32)
