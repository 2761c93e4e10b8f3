/*
 * Formats a GUID as braced text in a fixed buffer, then widens it to UTF-16.
 */
#include "platform/win/win_util.h"

#include <stdio.h>

#include "platform/base/strings/utf_string_conversions.h"

namespace base::win {

std::u16string WStringFromGUID(const GUID& guid) {
  // 32 digits, 4 hyphens and 2 braces make 38 characters; the 39th is the terminator.
  char text[39];
  snprintf(text, sizeof(text),
           "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1,
           guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2],
           guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6],
           guid.Data4[7]);
  return UTF8ToUTF16(text);
}

}  // namespace base::win
