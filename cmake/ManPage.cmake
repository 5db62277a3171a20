# Writes the manual page from the program's own --help and --version text, so that the two can
# never disagree. Called as: cmake -DPROGRAM=... -DOUTPUT=... -P ManPage.cmake
execute_process(COMMAND "${PROGRAM}" --help OUTPUT_VARIABLE help RESULT_VARIABLE help_status)
execute_process(COMMAND "${PROGRAM}" --version OUTPUT_VARIABLE version
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT help_status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed")
endif()
# roff reads a backslash as an escape and a line-leading dot or quote as a request.
string(REPLACE "\\" "\\e" help "${help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
string(REPLACE "tletrack " "" version_number "${version}")
string(TIMESTAMP date "%Y-%m-%d" UTC)
file(WRITE "${OUTPUT}"
".TH TLETRACK 1 \"${date}\" \"tletrack ${version_number}\" \"User Commands\"\n"
".SH NAME\n"
"tletrack \\- satellite tracker for the terminal and for scripts\n"
".SH SYNOPSIS AND OPTIONS\n"
".nf\n"
"${help}"
".fi\n"
".SH EXIT STATUS\n"
"0 on success, 1 for a failure at run time, 2 for bad usage or an input file that cannot be\n"
"used, 128 + N when ended by signal N.\n"
".SH FILES\n"
".TP\n"
".I keps.dat\n"
"the element file read when no keps word names one.\n"
".SH SEE ALSO\n"
"The README of the source distribution, which has examples of every mode.\n")
