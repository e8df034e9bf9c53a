# Run by `cmake --install`: writes the desktop entry with Exec naming the
# installed program by its full path, which only the install knows (--prefix
# may differ from the configured prefix). The path is quoted as the Desktop
# Entry rules quote an Exec argument, then escaped as a string value.
# Set before: entry_template, entry_name, entry_datadir, and `program`
# (DesktopEntryProgram.cmake).

set(argument "${program}")
# The reserved characters; ";" cannot stand in a list and is looked for alone.
set(needs_quotes FALSE)
string(FIND "${program}" ";" at)
if(NOT at EQUAL -1)
  set(needs_quotes TRUE)
endif()
foreach(reserved " " "\t" "\n" "\"" "'" "\\" ">" "<" "~" "|" "&" "$" "*" "?" "#" "(" ")" "`")
  string(FIND "${program}" "${reserved}" at)
  if(NOT at EQUAL -1)
    set(needs_quotes TRUE)
  endif()
endforeach()
if(needs_quotes)
  string(REPLACE "\\" "\\\\" argument "${argument}")
  string(REPLACE "\"" "\\\"" argument "${argument}")
  string(REPLACE "`" "\\`" argument "${argument}")
  string(REPLACE "$" "\\$" argument "${argument}")
  set(argument "\"${argument}\"")
endif()
string(REPLACE "\\" "\\\\" argument "${argument}")
string(REPLACE "\n" "\\n" argument "${argument}")
string(REPLACE "\r" "\\r" argument "${argument}")
string(REPLACE "\t" "\\t" argument "${argument}")

file(READ "${entry_template}" contents)
string(REPLACE "@VANDREL_EXEC@" "${argument}" contents "${contents}")
get_filename_component(staging "${entry_template}" DIRECTORY)
file(WRITE "${staging}/installed/${entry_name}" "${contents}")
file(INSTALL "${staging}/installed/${entry_name}" DESTINATION "${CMAKE_INSTALL_PREFIX}/${entry_datadir}/applications")
