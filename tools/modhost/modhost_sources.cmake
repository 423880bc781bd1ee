# The sources the Linux and the Windows builds of modhost share, by command; each build adds the files
# of its own platform (loading libraries, output files, sound files, pictures, windows, child processes).

# What every command shares.
set(modhost_shared_core_sources
  core/command_line.cpp
  core/number_text.cpp
  core/json.cpp
  core/library_records.cpp
  core/pin_table.cpp
  core/pin_values.cpp
  core/trace.cpp
  core/folder_checks.cpp
  core/output_watch.cpp
  core/wav_limits.cpp
  core/wav_chunks.cpp
  core/wav_header.cpp
  core/host_instance.cpp
  core/host_answers.cpp)

# modhost info: a deliverable's description and pins.
set(modhost_info_sources info/info_command.cpp)

# modhost render: the audio object into a sound file, with --json (--plot is each build's own).
set(modhost_render_sources
  render/render_options.cpp
  render/render_plan.cpp
  render/render_loop.cpp
  render/render_summary.cpp
  render/render_command.cpp)

# modhost gui: the editor side of an instance, its events, and takes (the gate raised and released into
# a WAV of their own).
set(modhost_gui_sources
  gui/gui_options.cpp
  gui/gui_script.cpp
  gui/gui_host.cpp
  gui/gui_history.cpp
  gui/gui_render.cpp
  gui/gui_command.cpp
  gui/gui_help_text.cpp
  gui/gui_dialogs.cpp
  gui/gui_events.cpp
  gui/gui_take.cpp
  gui/gui_console.cpp
  gui/editor_lists.cpp)

# modhost validate: the checks, run in child processes (how a child starts and what it counts through
# is each build's own).
set(modhost_validate_sources
  validate/system_call_counter.cpp
  validate/stack_depth.cpp
  validate/validate_options.cpp
  validate/check_name_match.cpp
  validate/validate_in_process.cpp
  validate/validate_random_values.cpp
  validate/validate_description.cpp
  validate/validate_life_cycle.cpp
  validate/validate_processing.cpp
  validate/validate_gui.cpp
  validate/validate_command.cpp
  validate/validate_help_text.cpp)

# The help texts of plot and list, which the Windows build has without the commands.
set(modhost_plot_help_sources plot/plot_options.cpp plot/plot_help_text.cpp)
set(modhost_list_help_sources list/list_help_text.cpp)
