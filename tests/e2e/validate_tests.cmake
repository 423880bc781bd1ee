# modhost validate end to end: the three deliverables pass a short run, modules built with one fault
# each fail it. Included from tests/CMakeLists.txt.
set(validate_fixtures ValidateSound)
se_add_deliverable(ValidateSound ${CMAKE_CURRENT_LIST_DIR}/fixtures/faulty_module.cpp)
# Each audio fault: the fixture's name and its FAULT_ definition.
foreach(fault ALLOCATES LOCKS UNWRITTEN SYSTEM_CALLS SLEEPS HANGS CRASHES INFINITE CONSTANT_MOVES SUSPENDS_MOVING
              WRITES_PAST READS_PAST LEAKS_ACTIVATION DENORMAL BIG_STACK SLOW)
  string(REPLACE "_" ";" words ${fault})
  set(fixture Validate)
  foreach(word ${words})
    string(SUBSTRING ${word} 0 1 first)
    string(SUBSTRING ${word} 1 -1 rest)
    string(TOLOWER ${rest} rest)
    string(APPEND fixture ${first} ${rest})
  endforeach()
  se_add_deliverable(${fixture} ${CMAKE_CURRENT_LIST_DIR}/fixtures/faulty_module.cpp)
  target_compile_definitions(${fixture}_core PRIVATE FAULT_${fault})
  list(APPEND validate_fixtures ${fixture})
endforeach()
# The GUI faults, on a module with a GUI object of its own.
se_add_deliverable(ValidateGuiSound ${CMAKE_CURRENT_LIST_DIR}/fixtures/faulty_gui_module.cpp)
list(APPEND validate_fixtures ValidateGuiSound)
se_add_deliverable(ValidateGuiLeaksObjects ${CMAKE_CURRENT_LIST_DIR}/fixtures/faulty_gui_module.cpp)
target_compile_definitions(ValidateGuiLeaksObjects_core PRIVATE FAULT_LEAKS_OBJECTS)
se_add_deliverable(ValidateGuiLeaksMemory ${CMAKE_CURRENT_LIST_DIR}/fixtures/faulty_gui_module.cpp)
target_compile_definitions(ValidateGuiLeaksMemory_core PRIVATE FAULT_LEAKS_MEMORY)
se_add_deliverable(ValidateGuiLeaksALittle ${CMAKE_CURRENT_LIST_DIR}/fixtures/faulty_gui_module.cpp)
target_compile_definitions(ValidateGuiLeaksALittle_core PRIVATE FAULT_LEAKS_A_LITTLE)
se_add_deliverable(ValidateGuiLeaksOnDrag ${CMAKE_CURRENT_LIST_DIR}/fixtures/faulty_gui_module.cpp)
target_compile_definitions(ValidateGuiLeaksOnDrag_core PRIVATE FAULT_LEAKS_ON_DRAG)
list(APPEND validate_fixtures ValidateGuiLeaksObjects ValidateGuiLeaksMemory ValidateGuiLeaksALittle
     ValidateGuiLeaksOnDrag)
set_target_properties(${validate_fixtures} PROPERTIES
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
  FIXTURES_FOLDER="${CMAKE_CURRENT_BINARY_DIR}/validate_fixtures/"
  ALLOCATES_PATH="$<TARGET_FILE:ValidateAllocates>"
  UNWRITTEN_PATH="$<TARGET_FILE:ValidateUnwritten>")
add_dependencies(modhost_validate_tests modhost Korvelle Miravent Sorbelin ${validate_fixtures})
gtest_discover_tests(modhost_validate_tests)
# validate's selection and reporting options.
target_sources(modhost_validate_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/validate/validate_options_test.cpp)
find_package(nlohmann_json 3 REQUIRED)
target_link_libraries(modhost_validate_tests PRIVATE nlohmann_json::nlohmann_json)

# The seed sweep (label validate_sweep, the release preset): each deliverable through modhost validate
# with the processing and GUI event checks at seeds 1 to 100, where a single seed finds a fault only by
# chance. One to three minutes a deliverable on one core; the deadline leaves room for a busy machine.
if(SE_VALIDATE_SWEEP)
  foreach(deliverable Korvelle Miravent Sorbelin)
    add_test(NAME ValidateSweep.${deliverable}.Seeds1To100
             COMMAND modhost validate $<TARGET_FILE:${deliverable}> --seed 1 --repeat 100 --quiet)
    set_tests_properties(ValidateSweep.${deliverable}.Seeds1To100 PROPERTIES LABELS validate_sweep TIMEOUT 1200)
  endforeach()
endif()
