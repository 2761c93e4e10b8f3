#ifndef SRC_EXTENSIONS_API_INJECTION_TARGET_H_
#define SRC_EXTENSIONS_API_INJECTION_TARGET_H_

#include <initializer_list>
#include <set>
#include <string>
#include <string_view>

class GURL;

namespace content {
class BrowserContext;
}  // namespace content

namespace extensions {
class PermissionsData;
}  // namespace extensions

namespace vireo {

class WebContentsWrapper;

namespace extension_api {
struct InjectionTarget;
}  // namespace extension_api

// The top frame's id in a target; other frames go by their tree-node id.
inline constexpr int kTopFrameId = 0;

// Which frames an injection reaches.
enum class FrameScope {
  kListedFrames,
  // The listed frames and all their sub-frames.
  kListedFramesAndSubFrames,
};

struct ResolvedTarget {
  ResolvedTarget();
  ResolvedTarget(const ResolvedTarget&);
  ResolvedTarget& operator=(const ResolvedTarget&);
  ~ResolvedTarget();

  WebContentsWrapper* tab = nullptr;
  FrameScope scope = FrameScope::kListedFrames;
  std::set<int> frame_ids;
};

// Finds the tab and frames `target` names, in the caller's session only,
// and checks that the extension may reach each frame's page; false with
// `*error` saying why otherwise. UI thread.
bool ResolveInjectionTarget(const extensions::PermissionsData& grants,
                            content::BrowserContext* context,
                            const extension_api::InjectionTarget& target,
                            ResolvedTarget* resolved,
                            std::string* error);

// Why the extension may not reach the page at `url`.
std::string DescribePageAccessError(const extensions::PermissionsData& grants,
                                    const GURL& url);

// `pattern` with each '*' replaced by the next argument.
std::string FormatPattern(std::string_view pattern,
                          std::initializer_list<std::string_view> arguments);

// Whether `text` is a document id: 32 hexadecimal digits.
bool IsDocumentId(std::string_view text);

}  // namespace vireo

#endif  // SRC_EXTENSIONS_API_INJECTION_TARGET_H_
