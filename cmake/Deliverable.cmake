# se_add_deliverable(NAME SOURCES...): a static library NAME_core of the module's code (tests link it)
# and the shared library NAME.so (no lib prefix) that exports only getModuleProperties and makeModule.
set(SE_EXPORTS_MAP ${CMAKE_CURRENT_LIST_DIR}/exports.map)

function(se_add_deliverable name)
  add_library(${name}_core STATIC ${ARGN})
  target_link_libraries(${name}_core PUBLIC sekit)
  target_include_directories(${name}_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  set_target_properties(${name}_core PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

  add_library(${name} SHARED ${CMAKE_SOURCE_DIR}/host/se_exports_anchor.cpp)
  target_link_libraries(${name} PRIVATE -Wl,--whole-archive ${name}_core sekit -Wl,--no-whole-archive)
  if(WIN32)
    # A DLL exports what is marked dllexport (the two entry points) and, with this, nothing else.
    target_link_options(${name} PRIVATE -Wl,--exclude-all-symbols -Wl,--no-undefined)
  else()
    target_link_options(${name} PRIVATE -Wl,--version-script=${SE_EXPORTS_MAP} -Wl,--no-undefined)
  endif()
  set_target_properties(${name} PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
                        LINK_DEPENDS ${SE_EXPORTS_MAP})
endfunction()
