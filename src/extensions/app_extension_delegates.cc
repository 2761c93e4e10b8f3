#include "src/extensions/app_extension_delegates.h"

#include <v8.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "platform/base/check.h"
#include "platform/base/logging.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/extensions/browser/extension_system.h"
#include "src/contents/web_contents_wrapper.h"
#include "src/extensions/extension_names.h"

namespace vireo {

namespace names = extension_names;

bool AppManagementApiDelegate::RecordAppLaunch(
    const extensions::Extension& /*extension*/,
    content::BrowserContext* /*context*/) const {
  return false;
}

GURL AppManagementApiDelegate::LaunchUrlOf(
    const extensions::Extension& /*extension*/) const {
  // A default `GURL` is empty and not valid, which is how a caller can tell that there is no
  // launch address.
  return GURL();
}

void AppManagementApiDelegate::MakeEnablePrompt(
    content::WebContents* /*contents*/,
    content::BrowserContext* /*context*/,
    const extensions::Extension& /*extension*/,
    base::OnceCallback<void(bool)> answer) const {
  // Runs before this method returns, so the caller must be ready for the answer during its own
  // call.
  std::move(answer).Run(false);
}

GURL AppManagementApiDelegate::IconUrlOf(const extensions::Extension& extension,
                                         int icon_size,
                                         int match,
                                         bool greyscale) const {
  const char* query = greyscale ? names::kIconGreyscaleQuery : "";
  // Formatted twice: the first call writes nothing and returns the length, the second fills a
  // buffer of that size. Both must get the same arguments, or the text is cut short or the length
  // is wrong.
  int length =
      std::snprintf(nullptr, 0, names::kIconUrlPattern, names::kIconUrlPrefix,
                    extension.id().c_str(), icon_size, match, query);
  // A negative result means a formatting error and would become a huge size in the cast below.
  CHECK(length > 0);
  // One more than the length, for the terminator `snprintf` writes. For a length of 60 the buffer
  // has 61 characters and the URL is made from the first 60.
  std::vector<char> text(static_cast<size_t>(length) + 1);
  std::snprintf(text.data(), text.size(), names::kIconUrlPattern,
                names::kIconUrlPrefix, extension.id().c_str(), icon_size, match,
                query);
  GURL url(std::string_view(text.data(), static_cast<size_t>(length)));
  CHECK(url.is_valid());
  return url;
}

GURL AppManagementApiDelegate::UpdateUrlOf(
    const extensions::Extension& /*extension*/,
    content::BrowserContext* /*context*/) const {
  return GURL();
}

AppRuntimeApiDelegate::AppRuntimeApiDelegate(content::BrowserContext* context)
    : context_(context) {}

void AppRuntimeApiDelegate::ReloadExtensionById(std::string_view id) {
  // A context without an extension system ignores the request.
  if (extensions::ExtensionSystem* system =
          extensions::ExtensionSystem::Get(context_)) {
    system->ReloadExtension(id);
  }
}

bool AppRuntimeApiDelegate::RequestUpdateCheck(
    std::string_view /*id*/,
    base::OnceCallback<void(bool)> /*callback*/) {
  LOG(INFO) << names::kUpdateCheckLog;
  return false;
}

void AppRuntimeApiDelegate::OpenUrlRequest(const GURL& /*url*/) {
  LOG(INFO) << names::kOpenUrlLog;
}

bool AppRuntimeApiDelegate::RestartDevice(std::string* error) {
  *error = names::kRestartError;
  return false;
}

// The processor is the one the binary was built for, not the one found at run time. An
// `__aarch64__` build passes "linux" and "arm64" and so reports os 5, arch 2.
bool AppRuntimeApiDelegate::DescribePlatform(PlatformInfo* info) const {
#if defined(__aarch64__)
  constexpr char kArch[] = "arm64";
#elif defined(__arm__)
  constexpr char kArch[] = "arm";
#elif defined(__i386__)
  constexpr char kArch[] = "x86";
#else
  constexpr char kArch[] = "x64";
#endif
  *info = PlatformFor("linux", kArch);
  return true;
}

// static
AppRuntimeApiDelegate::PlatformInfo AppRuntimeApiDelegate::PlatformFor(
    std::string_view os,
    std::string_view arch) {
  // Both numbers start at 0, which no known name maps to, so a 0 left after the comparisons means
  // an unknown name and the checks end the process. "linux" with "x64" gives 5 and 4; "mac" with
  // "arm" gives 1 and 1.
  PlatformInfo info;
  if (os == "mac") {
    info.os = 1;
  } else if (os == "win") {
    info.os = 2;
  } else if (os == "linux") {
    info.os = 5;
  } else if (os == "openbsd") {
    info.os = 6;
  }
  CHECK(info.os != 0) << os;
  if (arch == "arm") {
    info.arch = 1;
  } else if (arch == "arm64") {
    info.arch = 2;
  } else if (arch == "x86") {
    info.arch = 3;
  } else if (arch == "x64") {
    info.arch = 4;
  }
  CHECK(info.arch != 0) << arch;
  return info;
}

std::optional<base::Value::Dict> AppMessagingDelegate::GetTabInfo(
    content::WebContents* contents) const {
  // The null test comes first so that the lookup is never made for a missing contents.
  WebContentsWrapper* wrapper =
      contents ? WebContentsWrapper::FindFor(contents) : nullptr;
  if (!wrapper) {
    return std::nullopt;
  }
  base::Value::Dict tab;
  tab.Set("id", wrapper->id());
  tab.Set("url", contents->GetLastCommittedURL().spec());
  tab.Set("title", base::UTF16ToUTF8(contents->GetTitle()));
  return tab;
}

content::WebContents* AppMessagingDelegate::GetWebContentsByTabId(
    content::BrowserContext* context,
    int tab_id) const {
  // The lookup takes no context, so a hit may belong to another one; the comparison below turns
  // that into null, the same answer as for an unknown id.
  WebContentsWrapper* wrapper = WebContentsWrapper::FromId(tab_id);
  content::WebContents* contents = wrapper ? wrapper->web_contents() : nullptr;
  // Tabs of other sessions are not found.
  if (!contents || contents->GetBrowserContext() != context) {
    return nullptr;
  }
  return contents;
}

void AppMessagingDelegate::QueryIncognitoConnectability(
    base::OnceCallback<void(bool)> callback) const {
  std::move(callback).Run(false);
}

bool AppProcessManagerDelegate::AreBackgroundPagesAllowed(
    content::BrowserContext* /*context*/) const {
  return true;
}

bool AppProcessManagerDelegate::IsExtensionBackgroundPageAllowed(
    content::BrowserContext* context,
    const extensions::Extension& /*extension*/) const {
  // The extension plays no part: the answer is the one for the whole context, so a change to
  // `AreBackgroundPagesAllowed` also changes this. `AppBackgroundHosts` puts this question to its
  // delegate before it makes a page.
  return AreBackgroundPagesAllowed(context);
}

bool AppProcessManagerDelegate::DeferCreatingStartupBackgroundHosts(
    content::BrowserContext* /*context*/) const {
  return false;
}

// The answer is the same for every id, so none is looked up.
bool AppKioskDelegate::IsAutoLaunchedKioskApp(const std::string& /*id*/) const {
  return false;
}

bool AppViewerGuestDelegate::HandleContextMenu(
    content::RenderFrameHost* frame,
    const content::ContextMenuParams& params) const {
  content::WebContents* contents =
      content::WebContents::FromRenderFrameHost(frame);
  while (contents && contents->GetOuterWebContents()) {
    contents = contents->GetOuterWebContents();
  }
  if (WebContentsWrapper* wrapper =
          contents ? WebContentsWrapper::FindFor(contents) : nullptr) {
    wrapper->HandleContextMenu(frame, params);
  }
  return true;
}

void AppGuestViewManagerDelegate::OnGuestAdded(
    content::WebContents* guest) const {
  v8::Isolate* isolate = v8::Isolate::TryGetCurrent();
  if (!guest || !isolate) {
    return;
  }
  v8::HandleScope handle_scope(isolate);
  WebContentsWrapper::GetOrCreateFor(isolate, guest);
}

}  // namespace vireo
