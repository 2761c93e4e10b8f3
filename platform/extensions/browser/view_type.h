#ifndef PLATFORM_EXTENSIONS_BROWSER_VIEW_TYPE_H_
#define PLATFORM_EXTENSIONS_BROWSER_VIEW_TYPE_H_

namespace content {
class WebContents;
}

namespace extensions {

// What a web contents is to the extension system, as the engine numbers
// it.
enum class ViewType : int {
  kInvalid = 0,
  kExtensionBackgroundPage = 4,
};

// Kept on the contents as user data.
void SetViewType(content::WebContents* contents, ViewType type);
// `kInvalid` for a contents without one (and for null).
ViewType GetViewType(content::WebContents* contents);

}  // namespace extensions

#endif  // PLATFORM_EXTENSIONS_BROWSER_VIEW_TYPE_H_
