#include "platform/content/public/browser/web_contents.h"
#include "src/contents/web_contents_wrapper.h"

namespace vireo {
namespace {

// What a page paints behind its own background when nobody chose: a view's
// page lets what lies below show through, every other page is white.
constexpr SkColor kPageViewDefaultBackground = 0x00000000;
constexpr SkColor kDefaultBackground = 0xFFFFFFFF;

}  // namespace

void WebContentsWrapper::SetBackgroundColor(std::optional<SkColor> color) {
  const SkColor chosen =
      color.value_or(kind_ == Kind::kPageView ? kPageViewDefaultBackground
                                              : kDefaultBackground);
  if (content::WebContents* contents = web_contents()) {
    contents->SetPageBaseBackgroundColor(chosen);
  }
}

}  // namespace vireo
