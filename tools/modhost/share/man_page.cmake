# modhost(1) from the help texts modhost itself prints, so the manual and `modhost help` cannot drift:
# NAME and SYNOPSIS from the first lines of `modhost --help`, DESCRIPTION its whole text, COMMANDS one
# subsection a command with `modhost help COMMAND` as written, and the version from `modhost --version`.
# Run as: cmake -DMODHOST=<the built modhost> -DOUT=<modhost.1> -P man_page.cmake
set(commands info render gui validate plot list)

function(run_modhost out)
  execute_process(COMMAND ${MODHOST} ${ARGN} OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "modhost ${ARGN} failed: ${status}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Text as roff: backslashes doubled, a leading dot or apostrophe kept from being a request, and a
# hyphen written as the minus sign options are made of.
function(roff out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

run_modhost(general --help)
run_modhost(version --version)
string(STRIP "${version}" version)
string(REGEX MATCH "^modhost ([^ ]+)" ignored "${version}")
set(number ${CMAKE_MATCH_1})
roff(general_roff "${general}")

set(page ".TH MODHOST 1 \"\" \"modhost ${number}\" \"User Commands\"\n")
string(APPEND page ".SH NAME\nmodhost \\- a command-line host for module deliverables\n")
string(APPEND page ".SH SYNOPSIS\n")
foreach(command ${commands})
  run_modhost(help help ${command})
  string(REGEX MATCH "^Usage: ([^\n]*)" ignored "${help}")
  roff(usage "${CMAKE_MATCH_1}")
  string(APPEND page ".B ${usage}\n.br\n")
endforeach()
string(APPEND page ".SH DESCRIPTION\n.nf\n${general_roff}.fi\n.SH COMMANDS\n")
foreach(command ${commands})
  run_modhost(help help ${command})
  roff(help_roff "${help}")
  string(APPEND page ".SS ${command}\n.nf\n${help_roff}.fi\n")
endforeach()
string(APPEND page ".SH EXIT STATUS\n0 done, 1 failed while running, 2 bad arguments (nothing is written).\n")
string(APPEND page ".SH SEE ALSO\nThe user's guide and docs/modhost.md, installed under share/doc.\n")
file(WRITE ${OUT} "${page}")
