# Compiles WORK/probe.cpp with the include directories in
# WORK/include_dirs.txt (one a line) and checks the EXPECT-ed result: found
# (it compiles) or refused (the compiler cannot find the header it
# includes, and fails for no other reason). A refusal is looked for in
# those folders alone, not in the system's (-nostdinc): a header of this
# tree installed in /usr/include (libvurna-client-dev) does not count.
# FLAGS: more compiler options, for the check's own test.
file(STRINGS "${WORK}/include_dirs.txt" dirs)
set(flags)
foreach(d IN LISTS dirs)
  list(APPEND flags "-I${d}")
endforeach()
if(EXPECT STREQUAL "refused")
  list(APPEND flags -nostdinc)
endif()
file(READ "${WORK}/probe.cpp" probe)
string(REGEX REPLACE "^#include [<\"]([^>\"]+)[>\"].*$" "\\1" header "${probe}")
execute_process(
  COMMAND "${COMPILER}" -std=c++20 -fPIC -fsyntax-only ${FLAGS} ${flags} "${WORK}/probe.cpp"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(EXPECT STREQUAL "found")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${header} should compile here:\n${out}")
  endif()
elseif(rc EQUAL 0)
  message(FATAL_ERROR "${header} should not be found here, but it compiled")
else()
  string(REGEX MATCH "${header}: No such file or directory|'${header}' file not found|no include path in which to search for ${header}" missing "${out}")
  if(missing STREQUAL "")
    message(FATAL_ERROR "${header} should fail as not found, but the compiler said:\n${out}")
  endif()
endif()
