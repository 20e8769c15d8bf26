# Writes the Debian changelog from CHANGELOG.md (Keep a Changelog style):
# one Debian entry for each released version, newest first, its items as
# the entry's lines and its date as the trailer's, so that the same
# CHANGELOG.md always gives the same bytes.
#   cmake -DCHANGELOG=CHANGELOG.md -DOUTPUT=changelog -DMAINTAINER="Name <mail>" -P debian_changelog.cmake
file(STRINGS "${CHANGELOG}" lines)
# A CMake list keeps the elements between an unbalanced "[" and its "]"
# together (an item such as `ESC [0m` would swallow every line after it), so
# square brackets stand as placeholders while the lines are read, and come
# back in what is written.
set(lb "<<qx-left-bracket>>")
set(rb "<<qx-right-bracket>>")
string(REPLACE "[" "${lb}" lines "${lines}")
string(REPLACE "]" "${rb}" lines "${lines}")
set(out "")
set(version "")

# Appends the item being read to the entry, as "  * " and its words
# wrapped to lines of at most 80 columns.
macro(finish_item)
  if(item)
    string(REPLACE " " ";" words "${item}")
    set(wrapped "  *")
    set(width 3)
    foreach(word IN LISTS words)
      string(LENGTH "${word}" length)
      math(EXPR next "${width} + 1 + ${length}")
      if(next GREATER 80 AND width GREATER 4)
        string(APPEND wrapped "\n   ")
        set(width 3)
        math(EXPR next "${width} + 1 + ${length}")
      endif()
      string(APPEND wrapped " ${word}")
      set(width ${next})
    endforeach()
    string(APPEND items "${wrapped}\n")
    set(item "")
  endif()
endmacro()

# Closes the entry of the version being read.
macro(finish_entry)
  finish_item()
  if(version)
    string(APPEND out "${items}\n -- ${MAINTAINER}  ${trailer_date}\n\n")
  endif()
endmacro()

set(weekdays Sun Mon Tue Wed Thu Fri Sat)
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
foreach(line IN LISTS lines)
  if(line MATCHES "^## ${lb}([0-9][^<]*)${rb} - ([0-9]+)-([0-9]+)-([0-9]+)$")
    finish_entry()
    set(version "${CMAKE_MATCH_1}")
    set(year "${CMAKE_MATCH_2}")
    set(month "${CMAKE_MATCH_3}")
    set(day "${CMAKE_MATCH_4}")
    # The weekday by Zeller's congruence, for the RFC 5322 date Debian asks for.
    math(EXPR m "${month}")
    math(EXPR y "${year}")
    if(m LESS 3)
      math(EXPR m "${m} + 12")
      math(EXPR y "${y} - 1")
    endif()
    math(EXPR d "${day}")
    math(EXPR h "(${d} + (13 * (${m} + 1)) / 5 + ${y} % 100 + (${y} % 100) / 4 + (${y} / 100) / 4 + 5 * (${y} / 100)) % 7")
    # Zeller counts from Saturday.
    math(EXPR weekday_index "(${h} + 6) % 7")
    list(GET weekdays ${weekday_index} weekday)
    math(EXPR month_index "${month} - 1")
    list(GET months ${month_index} month_name)
    set(trailer_date "${weekday}, ${day} ${month_name} ${year} 00:00:00 +0000")
    string(APPEND out "quillix (${version}) unstable; urgency=medium\n\n")
    set(items "")
    set(item "")
  elseif(line MATCHES "^## ")
    finish_entry()
    set(version "")
  elseif(version AND line MATCHES "^- (.*)$")
    finish_item()
    set(item "${CMAKE_MATCH_1}")
  elseif(version AND item AND line MATCHES "^  +(.*)$")
    string(APPEND item " ${CMAKE_MATCH_1}")
  endif()
endforeach()
finish_entry()
string(REPLACE "${lb}" "[" out "${out}")
string(REPLACE "${rb}" "]" out "${out}")
file(WRITE "${OUTPUT}" "${out}")
