/*
 * Tags a web contents with its extension view type by attaching a small data object to it, and
 * reads the type back later.
 */
#include "platform/extensions/browser/view_type.h"

#include <memory>

#include "platform/content/public/browser/web_contents.h"

namespace extensions {

namespace {

// The address of this variable is the user data key, so its value is irrelevant.
const char kViewTypeKey = 0;

struct ViewTypeData : public base::SupportsUserData::Data {
  explicit ViewTypeData(ViewType type) : type(type) {}
  ViewType type;
};

}  // namespace

void SetViewType(content::WebContents* contents, ViewType type) {
  contents->SetUserData(&kViewTypeKey, std::make_unique<ViewTypeData>(type));
}

ViewType GetViewType(content::WebContents* contents) {
  auto* data =
      contents
          ? static_cast<ViewTypeData*>(contents->GetUserData(&kViewTypeKey))
          : nullptr;
  return data ? data->type : ViewType::kInvalid;
}

}  // namespace extensions
