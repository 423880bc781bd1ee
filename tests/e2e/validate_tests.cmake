# modhost validate end to end: the three deliverables pass a short run, modules built with one fault
# each fail it. Included from tests/CMakeLists.txt.
se_add_deliverable(ValidateSound ${CMAKE_CURRENT_LIST_DIR}/fixtures/faulty_module.cpp)
se_add_deliverable(ValidateAllocates ${CMAKE_CURRENT_LIST_DIR}/fixtures/faulty_module.cpp)
target_compile_definitions(ValidateAllocates_core PRIVATE FAULT_ALLOCATES)
se_add_deliverable(ValidateLocks ${CMAKE_CURRENT_LIST_DIR}/fixtures/faulty_module.cpp)
target_compile_definitions(ValidateLocks_core PRIVATE FAULT_LOCKS)
se_add_deliverable(ValidateUnwritten ${CMAKE_CURRENT_LIST_DIR}/fixtures/faulty_module.cpp)
target_compile_definitions(ValidateUnwritten_core PRIVATE FAULT_UNWRITTEN)
set_target_properties(ValidateSound ValidateAllocates ValidateLocks ValidateUnwritten PROPERTIES
  PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/validate_fixtures)

add_executable(modhost_validate_tests
  ${CMAKE_CURRENT_LIST_DIR}/validate/validate_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/modhost_run.cpp
  ${CMAKE_CURRENT_LIST_DIR}/windows_render_check.cpp)
target_link_libraries(modhost_validate_tests PRIVATE GTest::gmock GTest::gtest_main)
target_include_directories(modhost_validate_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(modhost_validate_tests PRIVATE
  MODHOST_PATH="$<TARGET_FILE:modhost>"
  KORVELLE_PATH="$<TARGET_FILE:Korvelle>"
  MIRAVENT_PATH="$<TARGET_FILE:Miravent>"
  SORBELIN_PATH="$<TARGET_FILE:Sorbelin>"
  SOUND_PATH="$<TARGET_FILE:ValidateSound>"
  ALLOCATES_PATH="$<TARGET_FILE:ValidateAllocates>"
  LOCKS_PATH="$<TARGET_FILE:ValidateLocks>"
  UNWRITTEN_PATH="$<TARGET_FILE:ValidateUnwritten>")
add_dependencies(modhost_validate_tests modhost Korvelle Miravent Sorbelin ValidateSound ValidateAllocates
                 ValidateLocks ValidateUnwritten)
gtest_discover_tests(modhost_validate_tests)
# validate's selection and reporting options.
target_sources(modhost_validate_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/validate/validate_options_test.cpp)
find_package(nlohmann_json 3 REQUIRED)
target_link_libraries(modhost_validate_tests PRIVATE nlohmann_json::nlohmann_json)
