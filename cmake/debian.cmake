# The files a Debian package carries beside the program, made from the
# sources when CMake configures:
#   share/doc/volpex/copyright     LICENSE in Debian's machine-readable form
#   share/doc/volpex/changelog.gz  the dated releases of CHANGES as a Debian
#                                  changelog (compressed at build time)
#   share/man/man1/volpex.1.gz     the manual page, compressed at build time
#   share/lintian/overrides/volpex the one lintian tag a static build earns
#                                  on purpose (statically-linked-binary)
# gzip -9n: the most compression, no name or time in the header, so that the
# same sources make the same bytes.

set(VOLPEX_DEBIAN_DIR ${PROJECT_BINARY_DIR}/debian)
set(VOLPEX_MAINTAINER "volpex developers <volpex@example.org>")

# --- copyright: the license text as a field of its paragraph -------------------
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE _license_lines)
set(_license_text "")
set(_copyright_line "")
foreach(_line IN LISTS _license_lines)
  if(_line MATCHES "^Copyright \\(c\\) (.*)$")
    set(_copyright_line "${CMAKE_MATCH_1}")
  endif()
  if(_line STREQUAL "")
    string(APPEND _license_text " .\n")
  else()
    string(APPEND _license_text " ${_line}\n")
  endif()
endforeach()
file(WRITE ${VOLPEX_DEBIAN_DIR}/copyright
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: volpex\n"
  "\n"
  "Files: *\n"
  "Copyright: ${_copyright_line}\n"
  "License: Expat\n"
  "${_license_text}")

# --- changelog: each dated release of CHANGES --------------------------------
# A release is a line "VERSION (YYYY-MM-DD)"; its items "  - text" (with their
# continuation lines) become "  * text"; the headings between them are left out.
function(volpex_rfc2822_date iso out)
  string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)$" _ "${iso}")
  set(y ${CMAKE_MATCH_1})
  math(EXPR m "${CMAKE_MATCH_2}")
  math(EXPR d "${CMAKE_MATCH_3}")
  # Sakamoto's weekday: 0 is Sunday.
  set(_t 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR _i "${m} - 1")
  list(GET _t ${_i} _tm)
  if(m LESS 3)
    math(EXPR y "${y} - 1")
  endif()
  math(EXPR _w "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${_tm} + ${d}) % 7")
  set(_days Sun Mon Tue Wed Thu Fri Sat)
  list(GET _days ${_w} _day)
  set(_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET _months ${_i} _month)
  string(SUBSTRING "${iso}" 0 4 _year)
  if(d LESS 10)
    set(d "0${d}")
  endif()
  set(${out} "${_day}, ${d} ${_month} ${_year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGES _changes_lines)
set(_changelog "")
set(_entry_version "")
set(_entry_date "")
set(_entry_items "")
macro(volpex_close_entry)
  if(NOT _entry_version STREQUAL "")
    volpex_rfc2822_date(${_entry_date} _rfc)
    string(APPEND _changelog "volpex (${_entry_version}) unstable; urgency=medium\n\n${_entry_items}\n"
                             " -- ${VOLPEX_MAINTAINER}  ${_rfc}\n\n")
  endif()
  set(_entry_version "")
  set(_entry_items "")
endmacro()
foreach(_line IN LISTS _changes_lines)
  if(_line MATCHES "^([0-9][0-9.]*) \\(([0-9]+-[0-9]+-[0-9]+)\\)$")
    volpex_close_entry()
    set(_entry_version ${CMAKE_MATCH_1})
    set(_entry_date ${CMAKE_MATCH_2})
  elseif(_line MATCHES "^[^ ]")
    volpex_close_entry()
  elseif(NOT _entry_version STREQUAL "")
    if(_line MATCHES "^  - (.*)$")
      string(APPEND _entry_items "  * ${CMAKE_MATCH_1}\n")
    elseif(_line MATCHES "^    (.*)$")
      string(APPEND _entry_items "    ${CMAKE_MATCH_1}\n")
    endif()
  endif()
endforeach()
volpex_close_entry()
string(REGEX REPLACE "\n\n$" "\n" _changelog "${_changelog}")
file(WRITE ${VOLPEX_DEBIAN_DIR}/changelog "${_changelog}")

file(WRITE ${VOLPEX_DEBIAN_DIR}/lintian-overrides
  "# Linked statically on purpose: it needs no library at run time and starts in half the time.\n"
  "volpex: statically-linked-binary [usr/bin/volpex]\n")

# --- compressed at build time ---------------------------------------------------
find_program(GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT ${VOLPEX_DEBIAN_DIR}/volpex.1.gz
  COMMAND ${GZIP} -9n -c ${PROJECT_SOURCE_DIR}/doc/volpex.1 > ${VOLPEX_DEBIAN_DIR}/volpex.1.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/doc/volpex.1
  VERBATIM)
add_custom_command(
  OUTPUT ${VOLPEX_DEBIAN_DIR}/changelog.gz
  COMMAND ${GZIP} -9n -c ${VOLPEX_DEBIAN_DIR}/changelog > ${VOLPEX_DEBIAN_DIR}/changelog.gz
  DEPENDS ${VOLPEX_DEBIAN_DIR}/changelog
  VERBATIM)
add_custom_target(volpex_debian_files ALL
  DEPENDS ${VOLPEX_DEBIAN_DIR}/volpex.1.gz ${VOLPEX_DEBIAN_DIR}/changelog.gz)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGES)

install(FILES ${VOLPEX_DEBIAN_DIR}/volpex.1.gz DESTINATION share/man/man1)
install(FILES ${VOLPEX_DEBIAN_DIR}/copyright ${VOLPEX_DEBIAN_DIR}/changelog.gz DESTINATION share/doc/volpex)
install(FILES ${VOLPEX_DEBIAN_DIR}/lintian-overrides DESTINATION share/lintian/overrides RENAME volpex)
