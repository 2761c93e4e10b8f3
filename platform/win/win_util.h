#ifndef PLATFORM_WIN_WIN_UTIL_H_
#define PLATFORM_WIN_WIN_UTIL_H_

#include <string>

#include "platform/win/rpc.h"

namespace base::win {

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" with upper-case digits.
std::u16string WStringFromGUID(const GUID& guid);

}  // namespace base::win

#endif  // PLATFORM_WIN_WIN_UTIL_H_
