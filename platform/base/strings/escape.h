#ifndef PLATFORM_BASE_STRINGS_ESCAPE_H_
#define PLATFORM_BASE_STRINGS_ESCAPE_H_

#include <string>
#include <string_view>

namespace base {

// Escapes a URL for the command of an external protocol handler: every byte
// becomes %XX (upper-case hexadecimal) except ASCII letters and digits, the
// unreserved marks -_.!~*'(), the reserved characters ;/?:@&=+$, and the
// characters #%[] that already carry meaning in a URL. Spaces, quotation
// marks and the shell's metacharacters therefore never pass through.
std::string EscapeExternalHandlerValue(std::string_view text);

}  // namespace base

#endif  // PLATFORM_BASE_STRINGS_ESCAPE_H_
