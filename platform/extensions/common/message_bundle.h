#ifndef PLATFORM_EXTENSIONS_COMMON_MESSAGE_BUNDLE_H_
#define PLATFORM_EXTENSIONS_COMMON_MESSAGE_BUNDLE_H_

#include <map>
#include <string>

#include "platform/extensions/common/extension.h"

namespace extensions {

// An extension's messages by lower-case name: those of its default
// locale's _locales/<locale>/messages.json, and the predefined
// "@@extension_id". Blocking: the extension file runner.
std::map<std::string, std::string> LoadMessages(const Extension& extension);

// `text` with each __MSG_name__ replaced by the message of that name
// (names are matched without case); unknown names become "".
std::string ReplaceMessages(const std::string& text,
                            const std::map<std::string, std::string>& messages);

}  // namespace extensions

#endif  // PLATFORM_EXTENSIONS_COMMON_MESSAGE_BUNDLE_H_
