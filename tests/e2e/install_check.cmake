# cmake --install into a fresh prefix: modhost, the three modules and the docs land where the install
# rules say, and the installed modhost finds the installed modules by name.
# Run as: cmake -DBUILD=<build dir> -DPREFIX=<scratch folder> -P install_check.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
foreach(file bin/modhost lib/modhost/Korvelle.so lib/modhost/Miravent.so lib/modhost/Sorbelin.so
        share/doc/SynthModules/README.md share/doc/SynthModules/docs/guide.md
        share/doc/SynthModules/docs/modhost.md share/doc/SynthModules/docs/guide/korvelle-panel.png)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=MODHOST_PATH ${PREFIX}/bin/modhost list
                OUTPUT_VARIABLE listed RESULT_VARIABLE status)
foreach(module Korvelle Miravent Sorbelin)
  if(NOT status EQUAL 0 OR NOT listed MATCHES "${module} [^\n]*${PREFIX}/lib/modhost/${module}.so")
    message(FATAL_ERROR "the installed modhost does not list ${module}:\n${listed}")
  endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX})
