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

// Escapes a text for use as one file name: every byte becomes %XX
// (upper-case hexadecimal) except ASCII letters, digits, '-' and '_'. Since
// '%' and '.' are escaped too, distinct texts give distinct names and no
// result is "." or "..".
std::string EscapeFileNameComponent(std::string_view text);

// Escapes a text for a double-quoted HTML attribute value (or element
// text): & " < > become their character references.
std::string EscapeForHTMLAttribute(std::string_view text);

}  // namespace base

#endif  // PLATFORM_BASE_STRINGS_ESCAPE_H_
