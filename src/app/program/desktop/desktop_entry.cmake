# Makes the desktop entry of the installed window program from its template when it is
# installed, so that Exec names the installed program and Path the folder of the installed plot
# settings files, which the program reads from its current folder: the prefix is known only
# then (cmake --install --prefix). Takes template, entry, program and settings_dir, the last
# two relative to the prefix or absolute.
foreach(name program settings_dir)
  if(NOT IS_ABSOLUTE "${${name}}")
    set(${name} "${CMAKE_INSTALL_PREFIX}/${${name}}")
  endif()
  # A line end or another control character would end the value or break the file.
  foreach(code RANGE 1 32)
    if(code EQUAL 32)
      set(code 127)
    endif()
    string(ASCII ${code} control)
    string(FIND "${${name}}" "${control}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "No desktop entry can name ${${name}}: it holds a control character")
    endif()
  endforeach()
endforeach()

# Within the quotes of an Exec argument ", `, $ and \ take a backslash; the escapes of a
# string value then double every backslash, and a % stands as %%.
string(REPLACE "\\" "\\\\" argument "${program}")
string(REPLACE "\"" "\\\"" argument "${argument}")
string(REPLACE "`" "\\`" argument "${argument}")
string(REPLACE "$" "\\$" argument "${argument}")
string(REPLACE "\\" "\\\\" QUORVANE_EXEC "\"${argument}\"")
string(REPLACE "%" "%%" QUORVANE_EXEC "${QUORVANE_EXEC}")
string(REPLACE "\\" "\\\\" QUORVANE_PATH "${settings_dir}")
configure_file("${template}" "${entry}" @ONLY)
