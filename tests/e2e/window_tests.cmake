# modhost gui --window in a real X server (Xvfb, started by the tests), driven through XTest.
pkg_check_modules(E2E_X11 REQUIRED IMPORTED_TARGET x11 xtst)
add_executable(modhost_window_tests
  modhost_run.cpp
  windows_render_check.cpp
  modhost_fixture.cpp
  png_pictures.cpp
  wav_files.cpp
  xvfb_server.cpp
  window_child.cpp
  x_test_client.cpp
  gui/gui_window_test.cpp
  picture_difference.cpp
  gui/x11_pointer_test.cpp
  gui/file_chooser_test.cpp
  gui/edit_history_test.cpp
  ${CMAKE_SOURCE_DIR}/tools/modhost/gui/x11_pointer.cpp
  ${CMAKE_SOURCE_DIR}/tools/modhost/gui/file_chooser.cpp)
target_include_directories(modhost_window_tests PRIVATE ${CMAKE_SOURCE_DIR}/host ${CMAKE_SOURCE_DIR}/tools/modhost/gui
                           ${CMAKE_SOURCE_DIR}/tools/modhost/core ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(modhost_window_tests PRIVATE PkgConfig::E2E_X11 PkgConfig::E2E_CAIRO PkgConfig::E2E_SNDFILE
                      GTest::gmock GTest::gtest_main)
target_compile_definitions(modhost_window_tests PRIVATE
  MODHOST_PATH="$<TARGET_FILE:modhost>"
  KORVELLE_PATH="$<TARGET_FILE:Korvelle>"
  MIRAVENT_PATH="$<TARGET_FILE:Miravent>")
add_dependencies(modhost_window_tests modhost Korvelle Miravent)
gtest_discover_tests(modhost_window_tests PROPERTIES LABELS x11)

# Korvelle's LV2 UI in Xvfb, loaded by the test's own small host.
pkg_check_modules(E2E_LV2 REQUIRED IMPORTED_TARGET lv2 fontconfig)
add_executable(lv2_ui_tests
  modhost_run.cpp
  windows_render_check.cpp
  modhost_fixture.cpp
  png_pictures.cpp
  wav_files.cpp
  xvfb_server.cpp
  x_test_client.cpp
  picture_difference.cpp
  gui/lv2_ui_test.cpp
  gui/jalv_ui_test.cpp
  private_shm.cpp)
target_include_directories(lv2_ui_tests PRIVATE ${CMAKE_SOURCE_DIR}/host ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(lv2_ui_tests PRIVATE PkgConfig::E2E_X11 PkgConfig::E2E_CAIRO PkgConfig::E2E_SNDFILE
                      PkgConfig::E2E_LV2 GTest::gmock GTest::gtest_main ${CMAKE_DL_LIBS})
target_compile_definitions(lv2_ui_tests PRIVATE
  MODHOST_PATH="$<TARGET_FILE:modhost>"
  KORVELLE_PATH="$<TARGET_FILE:Korvelle>"
  KORVELLE_UI_PATH="$<TARGET_FILE:korvelle_ui>"
  LV2_BUNDLES="${CMAKE_BINARY_DIR}/lv2")
# jalv's GTK front end cannot load sanitizer-built plug-ins: the jalv test runs in the release build.
if(SE_SANITIZE)
  target_compile_definitions(lv2_ui_tests PRIVATE SE_SANITIZED=1)
else()
  target_compile_definitions(lv2_ui_tests PRIVATE SE_SANITIZED=0)
endif()
add_dependencies(lv2_ui_tests modhost Korvelle korvelle_ui korvelle_lv2)
# jalv under JACK over a /dev/shm of its own (private_shm.h), beside every other test.
gtest_discover_tests(lv2_ui_tests PROPERTIES LABELS "x11;lv2" TIMEOUT 180)
