# modhost.exe: the Windows build of the command-line host. It loads deliverables with LoadLibraryA and
# reads and writes WAV files itself, as libsndfile and cairo are not built for mingw-w64 in Debian; gui
# paints panels on a GDI memory context and writes them as PNG itself.
add_executable(modhost
  main.cpp
  help_text.cpp
  command_line.cpp
  number_text.cpp
  json.cpp
  library_win32.cpp
  library_records.cpp
  pin_table.cpp
  pin_values.cpp
  trace.cpp
  output_file_win32.cpp
  output_watch.cpp
  audio_file_wav.cpp
  wav_limits.cpp
  host_instance.cpp
  host_answers.cpp
  info_command.cpp
  render_options.cpp
  render_plan.cpp
  render_loop.cpp
  render_command.cpp
  gui_options.cpp
  gui_script.cpp
  gui_host.cpp
  gui_render.cpp
  gdi_canvas.cpp
  png_file.cpp
  gui_command.cpp
  gui_help_text.cpp
  gui_dialogs.cpp
  validate_help_text.cpp
  windows_commands.cpp)
target_include_directories(modhost PRIVATE ${CMAKE_SOURCE_DIR}/host)
target_link_libraries(modhost PRIVATE gdi32)
