# cmake -DINPUT=FILE -DOUTPUT=FILE [-DGROFF=groff] -P windows_text.cmake
#
# A text file as Windows users open it: lines ending CR LF. With GROFF, INPUT is a man page
# and OUTPUT the HTML page groff makes of it (without groff's creation date, so that the
# same sources give the same file).
if(GROFF)
  execute_process(COMMAND ${GROFF} -mandoc -Thtml ${INPUT} OUTPUT_VARIABLE text
                  ERROR_VARIABLE errors RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR NOT errors STREQUAL "")
    message(FATAL_ERROR "groff could not make a page of ${INPUT}: ${errors}")
  endif()
  string(REGEX REPLACE "<!-- CreationDate:[^\n]*\n" "" text "${text}")
else()
  file(READ ${INPUT} text)
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
