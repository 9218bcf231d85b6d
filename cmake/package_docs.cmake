# cmake -DLICENSE=... -DCHANGELOG=... -DOUTPUT_DIR=... -DPACKAGE=... -DMAINTAINER=...
#       -DVERSION=... -DRPM_RELEASE=... -P package_docs.cmake
#
# Writes the packages' documents made from LICENSE and CHANGELOG.md, one parse for both sets:
#   copyright      the machine-readable copyright file every Debian package carries in
#                  /usr/share/doc/<package>, with the licence text of LICENSE
#   changelog      every released version of CHANGELOG.md ("## X.Y.Z (YYYY-MM-DD)" and its
#                  "- " items) as a Debian changelog entry; sections without a date (work not
#                  released yet) are left out. The caller compresses it.
#   rpm-changelog  the same versions as the %changelog of the RPM packages, newest first,
#                  each "VERSION-RPM_RELEASE"; the section "## Unreleased (VERSION)" of the
#                  version being packaged comes first, dated the day it is made (or
#                  SOURCE_DATE_EPOCH's day), so that the newest entry is the package's own.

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

# wrap_item(TEXT MARK INDENT OUT): one changelog item, MARK before its first line and INDENT
# before the others, lines of at most 79 columns ("  *" and "   " in Debian's changelog,
# "-" and " " in RPM's). A word longer than a line stands on a line of its own.
function(wrap_item text mark indent out)
  string(REGEX REPLACE "[ \t]+" " " text "${text}")
  string(STRIP "${text}" text)
  set(result "")
  set(lead "${mark}")
  while(NOT text STREQUAL "")
    string(LENGTH "${lead} ${text}" length)
    if(length LESS_EQUAL 79)
      string(APPEND result "${lead} ${text}\n")
      break()
    endif()
    string(LENGTH "${lead}" lead_length)
    math(EXPR room "79 - ${lead_length}")
    string(SUBSTRING "${text}" 0 ${room} head)
    string(FIND "${head}" " " space REVERSE)
    if(space LESS 1)
      string(FIND "${text}" " " space)
      if(space EQUAL -1)
        string(APPEND result "${lead} ${text}\n")
        break()
      endif()
    endif()
    string(SUBSTRING "${text}" 0 ${space} line)
    math(EXPR next "${space} + 1")
    string(SUBSTRING "${text}" ${next} -1 text)
    string(APPEND result "${lead} ${line}\n")
    set(lead "${indent}")
  endwhile()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
# The lines as a CMake list: the text's own semicolons and square brackets (which a list
# would split on or group by) stand in as control characters until the files are written.
file(READ ${CHANGELOG} changelog_text)
string(ASCII 1 semicolon_mark)
string(ASCII 2 open_mark)
string(ASCII 3 close_mark)
string(REPLACE ";" "${semicolon_mark}" changelog_text "${changelog_text}")
string(REPLACE "[" "${open_mark}" changelog_text "${changelog_text}")
string(REPLACE "]" "${close_mark}" changelog_text "${changelog_text}")
string(REPLACE "\n" ";" changelog_lines "${changelog_text}")
set(changelog "")
set(rpm_changelog "")
set(version "")
set(released OFF)
set(item "")
set(items "")
set(rpm_items "")
string(TIMESTAMP today "%Y-%m-%d" UTC)

# Closes the item being read and, at a section's end, writes the section's entries.
macro(end_item)
  if(NOT item STREQUAL "")
    wrap_item("${item}" "  *" "   " wrapped)
    string(APPEND items "${wrapped}")
    wrap_item("${item}" "-" " " wrapped)
    string(APPEND rpm_items "${wrapped}")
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
    if(released)
      string(APPEND changelog "${PACKAGE} (${version}) unstable; urgency=medium\n\n${items}\n"
             " -- ${MAINTAINER}  ${weekday}, ${day} ${month_name} ${year} 12:00:00 +0000\n\n")
    endif()
    string(APPEND rpm_changelog "* ${weekday} ${month_name} ${day} ${year} ${MAINTAINER} - "
           "${version}-${RPM_RELEASE}\n${rpm_items}\n")
  endif()
  set(version "")
  set(items "")
  set(rpm_items "")
endmacro()

foreach(line IN LISTS changelog_lines)
  if(line MATCHES "^## ")
    end_section()
    set(date "")
    if(line MATCHES "^## ([0-9]+\\.[0-9]+\\.[0-9]+) \\(([0-9-]+)\\)$")
      set(version ${CMAKE_MATCH_1})
      set(date ${CMAKE_MATCH_2})
      set(released ON)
    elseif(line MATCHES "^## Unreleased \\(([0-9]+\\.[0-9]+\\.[0-9]+)\\)$" AND CMAKE_MATCH_1 STREQUAL VERSION)
      set(version ${CMAKE_MATCH_1})
      set(date ${today})
      set(released OFF)
    endif()
    if(NOT date STREQUAL "")
      if(NOT date MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
        message(FATAL_ERROR "${CHANGELOG}: \"${line}\" has no date YYYY-MM-DD")
      endif()
      set(year ${CMAKE_MATCH_1})
      math(EXPR month "${CMAKE_MATCH_2}")
      set(day ${CMAKE_MATCH_3})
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
foreach(text IN ITEMS changelog rpm_changelog)
  string(REPLACE "${semicolon_mark}" ";" ${text} "${${text}}")
  string(REPLACE "${open_mark}" "[" ${text} "${${text}}")
  string(REPLACE "${close_mark}" "]" ${text} "${${text}}")
endforeach()
string(REGEX REPLACE "\n+$" "\n" changelog "${changelog}")
file(WRITE ${OUTPUT_DIR}/changelog "${changelog}")
string(REGEX REPLACE "\n+$" "\n" rpm_changelog "${rpm_changelog}")
file(WRITE ${OUTPUT_DIR}/rpm-changelog "${rpm_changelog}")
