# modhost gui --window in a real X server (Xvfb, started by the tests), driven through XTest.
pkg_check_modules(E2E_X11 REQUIRED IMPORTED_TARGET x11 xtst)
add_executable(modhost_window_tests
  modhost_run.cpp
  modhost_fixture.cpp
  png_pictures.cpp
  wav_files.cpp
  xvfb_server.cpp
  window_child.cpp
  x_test_client.cpp
  gui_window_test.cpp
  x11_pointer_test.cpp
  file_chooser_test.cpp
  ${CMAKE_SOURCE_DIR}/tools/modhost/x11_pointer.cpp
  ${CMAKE_SOURCE_DIR}/tools/modhost/file_chooser.cpp)
target_include_directories(modhost_window_tests PRIVATE ${CMAKE_SOURCE_DIR}/host ${CMAKE_SOURCE_DIR}/tools/modhost)
target_link_libraries(modhost_window_tests PRIVATE PkgConfig::E2E_X11 PkgConfig::E2E_CAIRO PkgConfig::E2E_SNDFILE
                      GTest::gmock GTest::gtest_main)
target_compile_definitions(modhost_window_tests PRIVATE
  MODHOST_PATH="$<TARGET_FILE:modhost>"
  KORVELLE_PATH="$<TARGET_FILE:Korvelle>"
  MIRAVENT_PATH="$<TARGET_FILE:Miravent>")
add_dependencies(modhost_window_tests modhost Korvelle Miravent)
gtest_discover_tests(modhost_window_tests PROPERTIES LABELS x11)
