/*
 * Keeps the process's application id in one cached string shared by the reader and the setter. An
 * empty cache means not yet known, so setting an empty id makes the next read ask the shell again.
 */
#include "src/api/app/app_identity.h"

#include "platform/base/no_destructor.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/win/app_user_model_id.h"
#include "src/api/app/app_names.h"
#include "src/common/application_info.h"

namespace vireo {
namespace {

std::u16string& CachedAppId() {
  // Built on the first call and never destroyed, so it stays usable while the process exits.
  static base::NoDestructor<std::u16string> id;
  return *id;
}

std::u16string DefaultAppId() {
  std::u16string id = base::UTF8ToUTF16(app_names::kDefaultAppIdFormat);
  const size_t placeholder = id.find(u"$1");
  // The 2 is the length of the placeholder, which the format must contain: replacing at a position
  // not found would throw.
  id.replace(placeholder, 2, base::UTF8ToUTF16(GetExecutableProductName()));
  return id;
}

}  // namespace

std::u16string GetProcessAppId() {
  std::u16string& cache = CachedAppId();
  if (!cache.empty()) {
    return cache;
  }
  LPWSTR explicit_id = nullptr;
  if (GetCurrentProcessExplicitAppUserModelID(&explicit_id) == S_OK &&
      explicit_id) {
    cache = explicit_id;
  } else {
    cache = DefaultAppId();
    SetCurrentProcessExplicitAppUserModelID(cache.c_str());
  }
  // Freed only after the text was copied into the cache; a null pointer is allowed here.
  CoTaskMemFree(explicit_id);
  return cache;
}

HRESULT SetProcessAppId(const std::u16string& id) {
  CachedAppId() = id;
  return SetCurrentProcessExplicitAppUserModelID(id.c_str());
}

#if defined(VIREO_TESTING)
void ResetProcessAppIdForTesting() {
  CachedAppId().clear();
}
#endif

}  // namespace vireo
