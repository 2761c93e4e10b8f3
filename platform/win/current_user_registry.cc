#include "platform/win/current_user_registry.h"

#include <map>
#include <utility>

namespace {

std::u16string Folded(std::u16string text) {
  for (char16_t& c : text) {
    if (c >= u'A' && c <= u'Z') {
      c = static_cast<char16_t>(c - u'A' + u'a');
    }
  }
  return text;
}

using Values = std::map<std::pair<std::u16string, std::u16string>, DWORD>;

Values& GetValues() {
  static Values* values = new Values;
  return *values;
}

}  // namespace

bool ReadCurrentUserRegistryDword(const std::u16string& key,
                                  const std::u16string& name,
                                  DWORD* value) {
  auto it = GetValues().find({Folded(key), Folded(name)});
  if (it == GetValues().end()) {
    return false;
  }
  *value = it->second;
  return true;
}

namespace win {

#if defined(VIREO_TESTING)
void SetCurrentUserRegistryDwordForTesting(const std::u16string& key,
                                           const std::u16string& name,
                                           DWORD value) {
  GetValues()[{Folded(key), Folded(name)}] = value;
}

void DeleteCurrentUserRegistryValueForTesting(const std::u16string& key,
                                              const std::u16string& name) {
  GetValues().erase({Folded(key), Folded(name)});
}
#endif

}  // namespace win
