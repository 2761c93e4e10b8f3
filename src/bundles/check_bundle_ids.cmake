# Refuses a bundle id that Node's library also holds as a string: Node's
# built-in ids are among its strings, and they must keep precedence over the
# runtime's bundles. Run as: cmake -DHEADER=h -DNODE_LIBRARY=so -DSTAMP=f -P.
file(STRINGS "${HEADER}" id_lines REGEX "^ *(inline constexpr std::string_view k[A-Za-z]+BundleId =)? *\"[^\"]+\";$")
set(ids "")
foreach(line IN LISTS id_lines)
  string(REGEX REPLACE "^[^\"]*\"([^\"]+)\";$" "\\1" id "${line}")
  list(APPEND ids "${id}")
endforeach()
list(LENGTH ids count)
if(NOT count EQUAL 9)
  message(FATAL_ERROR "${HEADER}: expected nine bundle ids, found ${count}")
endif()
list(JOIN ids "|" alternatives)
file(STRINGS "${NODE_LIBRARY}" clashes REGEX "^(${alternatives})$")
if(clashes)
  message(FATAL_ERROR "Script bundle ids also used by Node.js: ${clashes}")
endif()
file(WRITE "${STAMP}" "${ids}\n")
