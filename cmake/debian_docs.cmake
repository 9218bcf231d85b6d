# cmake -DLICENSE=... -DCHANGELOG=... -DOUTPUT_DIR=... -DPACKAGE=... -DMAINTAINER=... -P debian_docs.cmake
#
# Writes the two files every Debian package carries in /usr/share/doc/<package>:
#   copyright  the machine-readable copyright file, with the licence text of LICENSE
#   changelog  every released version of CHANGELOG.md ("## X.Y.Z (YYYY-MM-DD)" and its
#              "- " items) as a Debian changelog entry; sections without a date (work not
#              released yet) are left out. The caller compresses it.

# ---- copyright ----------------------------------------------------------------------------

file(STRINGS ${LICENSE} license_lines)
set(copyright_holder "")
set(license_body "")
foreach(line IN LISTS license_lines)
  if(line MATCHES "^Copyright \\(c\\) (.*)$")
    set(copyright_holder "${CMAKE_MATCH_1}")
  elseif(line STREQUAL "")
    string(APPEND license_body " .\n")
  elseif(NOT line MATCHES "^MIT License$")
    string(APPEND license_body " ${line}\n")
  endif()
endforeach()
if(copyright_holder STREQUAL "")
  message(FATAL_ERROR "${LICENSE} has no \"Copyright (c)\" line")
endif()
# The licence text starts after the copyright line's blank: drop the leading separators.
string(REGEX REPLACE "^( \\.\n)+" "" license_body "${license_body}")
file(WRITE ${OUTPUT_DIR}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PACKAGE}

Files: *
Copyright: ${copyright_holder}
License: Expat
${license_body}")

# ---- changelog ----------------------------------------------------------------------------

# day_of_week(YEAR MONTH DAY OUT): the English day name (Sakamoto's method).
function(day_of_week year month day out)
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR index "${month} - 1")
  list(GET offsets ${index} offset)
  if(month LESS 3)
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR weekday "(${year} + ${year} / 4 - ${year} / 100 + ${year} / 400 + ${offset} + ${day}) % 7")
  set(names Sun Mon Tue Wed Thu Fri Sat)
  list(GET names ${weekday} name)
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# wrap_item(TEXT OUT): one changelog item, "  * " then lines of at most 79 columns.
function(wrap_item text out)
  string(REGEX REPLACE "[ \t]+" ";" words "${text}")
  set(result "")
  set(line "  *")
  foreach(word IN LISTS words)
    string(LENGTH "${line} ${word}" length)
    if(length GREATER 79 AND NOT line STREQUAL "  *" AND NOT line STREQUAL "   ")
      string(APPEND result "${line}\n")
      set(line "   ")
    endif()
    string(APPEND line " ${word}")
  endforeach()
  string(APPEND result "${line}\n")
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
file(STRINGS ${CHANGELOG} changelog_lines)
set(changelog "")
set(version "")
set(item "")
set(items "")

# Closes the item being read and, at a section's end, writes the section's entry.
macro(end_item)
  if(NOT item STREQUAL "")
    wrap_item("${item}" wrapped)
    string(APPEND items "${wrapped}")
    set(item "")
  endif()
endmacro()
macro(end_section)
  end_item()
  if(NOT version STREQUAL "")
    if(items STREQUAL "")
      message(FATAL_ERROR "${CHANGELOG}: version ${version} lists nothing")
    endif()
    math(EXPR day_number "${day}")
    day_of_week(${year} ${month} ${day_number} weekday)
    math(EXPR month_index "${month} - 1")
    list(GET months ${month_index} month_name)
    string(APPEND changelog "${PACKAGE} (${version}) unstable; urgency=medium\n\n${items}\n"
           " -- ${MAINTAINER}  ${weekday}, ${day} ${month_name} ${year} 12:00:00 +0000\n\n")
  endif()
  set(version "")
  set(items "")
endmacro()

foreach(line IN LISTS changelog_lines)
  if(line MATCHES "^## ")
    end_section()
    if(line MATCHES "^## ([0-9]+\\.[0-9]+\\.[0-9]+) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")
      set(version ${CMAKE_MATCH_1})
      set(year ${CMAKE_MATCH_2})
      math(EXPR month "${CMAKE_MATCH_3}")
      set(day ${CMAKE_MATCH_4})
    endif()
  elseif(version STREQUAL "")
    continue()
  elseif(line MATCHES "^- (.*)$")
    end_item()
    set(item "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  +(.*)$" AND NOT item STREQUAL "")
    string(APPEND item " ${CMAKE_MATCH_1}")
  endif()
endforeach()
end_section()
if(changelog STREQUAL "")
  message(FATAL_ERROR "${CHANGELOG} has no released version (\"## X.Y.Z (YYYY-MM-DD)\")")
endif()
string(REGEX REPLACE "\n+$" "\n" changelog "${changelog}")
file(WRITE ${OUTPUT_DIR}/changelog "${changelog}")
