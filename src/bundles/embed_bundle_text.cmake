# Turns one bundle's JavaScript into a C++ source holding its text as a
# static array. Run as: cmake -DINPUT=a.js -DOUTPUT=a.cc -DSYMBOL=name -P this.
# The text must be printable ASCII (plus tab and line ends), so that the
# one-byte string V8 reads is exactly the text of the file.
cmake_policy(SET CMP0007 NEW)
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
if(size EQUAL 0)
  message(FATAL_ERROR "${INPUT}: a script bundle may not be empty")
endif()
string(REGEX REPLACE "(..)" "\\1;" bytes "${hex}")
set(bad "${bytes}")
# Refused: bytes 0x80 and up, NUL and the other control characters but tab,
# line feed and carriage return.
list(FILTER bad INCLUDE REGEX "^([89a-f].|0[0-8bcef]|1.|7f)$")
if(bad)
  list(GET bad 0 first)
  message(FATAL_ERROR "${INPUT}: a script bundle must be ASCII text; "
                      "found the byte 0x${first}")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f]);" "'\\\\x\\1'," array "${bytes}")
# Sixteen characters to a line.
string(REPEAT "'[^']*'," 16 sixteen)
string(REGEX REPLACE "(${sixteen})" "\\1\n    " array "${array}")
file(WRITE "${OUTPUT}.tmp"
"// Generated from ${SOURCE_NAME} at build time; do not edit.
#include <cstddef>

namespace vireo::bundles {

extern const char ${SYMBOL}_text[];
extern const size_t ${SYMBOL}_size;

const char ${SYMBOL}_text[] = {
    ${array}'\\0'};
const size_t ${SYMBOL}_size = ${size};

}  // namespace vireo::bundles
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
