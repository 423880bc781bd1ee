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
  core/command_line.cpp
  core/number_text.cpp
  core/json.cpp
  core/library_win32.cpp
  core/library_records.cpp
  core/pin_table.cpp
  core/pin_values.cpp
  core/trace.cpp
  core/output_file_win32.cpp
  core/folder_checks.cpp
  core/output_watch.cpp
  core/audio_file_wav.cpp
  core/audio_format_wav.cpp
  core/wav_limits.cpp
  core/host_instance.cpp
  core/host_answers.cpp
  core/gdi_canvas.cpp
  core/gdi_object_ledger.cpp
  core/png_file.cpp
  info/info_command.cpp
  render/render_options.cpp
  render/render_plan.cpp
  render/render_loop.cpp
  render/render_plot_unavailable.cpp
  render/render_summary.cpp
  render/render_command.cpp
  gui/gui_options.cpp
  gui/gui_script.cpp
  gui/gui_host.cpp
  gui/gui_render.cpp
  gui/gui_command.cpp
  gui/gui_help_text.cpp
  gui/gui_dialogs.cpp
  gui/gui_events.cpp
  gui/gui_take.cpp
  gui/gui_console.cpp
  gui/gui_window_unavailable.cpp
  validate/validate_help_text.cpp
  validate/import_hooks_win32.cpp
  validate/system_call_counter.cpp
  validate/validate_options.cpp
  validate/check_name_match.cpp
  validate/validate_child_win32.cpp
  validate/validate_in_process.cpp
  validate/validate_random_values.cpp
  validate/validate_description.cpp
  validate/validate_life_cycle.cpp
  validate/validate_processing.cpp
  validate/validate_gui.cpp
  validate/validate_read_only_win32.cpp
  validate/validate_command.cpp
  plot/plot_options.cpp
  plot/plot_help_text.cpp
  list/list_help_text.cpp)
target_include_directories(modhost PRIVATE ${CMAKE_SOURCE_DIR}/host ${CMAKE_CURRENT_SOURCE_DIR}
  ${CMAKE_CURRENT_SOURCE_DIR}/core ${CMAKE_CURRENT_SOURCE_DIR}/info ${CMAKE_CURRENT_SOURCE_DIR}/render
  ${CMAKE_CURRENT_SOURCE_DIR}/gui ${CMAKE_CURRENT_SOURCE_DIR}/validate ${CMAKE_CURRENT_SOURCE_DIR}/plot
  ${CMAKE_CURRENT_SOURCE_DIR}/list)
target_link_libraries(modhost PRIVATE gdi32)
