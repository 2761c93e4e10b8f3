#ifndef PLATFORM_EXTENSIONS_COMMON_EXTENSION_SET_H_
#define PLATFORM_EXTENSIONS_COMMON_EXTENSION_SET_H_

#include <map>
#include <string>

#include "platform/base/memory/scoped_refptr.h"
#include "platform/extensions/common/extension.h"

namespace extensions {

// Extensions by id, in ascending byte order of the id.
using ExtensionSet = std::map<std::string, scoped_refptr<const Extension>>;

}  // namespace extensions

#endif  // PLATFORM_EXTENSIONS_COMMON_EXTENSION_SET_H_
