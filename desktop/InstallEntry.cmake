# Installs the desktop entry with its Exec naming the installed program by its absolute path,
# so that a menu finds the program whatever the session's PATH holds. Run when installing
# (install(SCRIPT)), where CMAKE_INSTALL_PREFIX is the prefix installed to; the caller sets
# QUILLORY_DESKTOP_ENTRY (the entry as kept in the sources) and QUILLORY_DESKTOP_STAGING (a
# folder of the build where the entry is written before it is installed).

get_filename_component(program "${CMAKE_INSTALL_PREFIX}/bin/quillory" ABSOLUTE)

# An argument holding a reserved character is quoted, with ", `, $ and \ escaped inside the
# quotes; a literal % is %%. Then the value is escaped as every string of the entry is.
set(exec "${program}")
if(exec MATCHES "[ \t\n\"'\\\\><~|&;$*?#()`]")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "\"" "\\\"" exec "${exec}")
  string(REPLACE "`" "\\`" exec "${exec}")
  string(REPLACE "$" "\\$" exec "${exec}")
  set(exec "\"${exec}\"")
endif()
string(REPLACE "%" "%%" exec "${exec}")
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "\n" "\\n" exec "${exec}")
string(REPLACE "\t" "\\t" exec "${exec}")
string(REPLACE "\r" "\\r" exec "${exec}")

file(READ "${QUILLORY_DESKTOP_ENTRY}" entry)
string(FIND "${entry}" "\nExec=quillory\n" at)
if(at LESS 0)
  message(FATAL_ERROR "${QUILLORY_DESKTOP_ENTRY} has no line Exec=quillory")
endif()
string(REPLACE "\nExec=quillory\n" "\nExec=${exec}\n" entry "${entry}")

get_filename_component(name "${QUILLORY_DESKTOP_ENTRY}" NAME)
file(WRITE "${QUILLORY_DESKTOP_STAGING}/${name}" "${entry}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE
     FILES "${QUILLORY_DESKTOP_STAGING}/${name}")
