#include "src/extensions/api/tabs_inject_code.h"

#include "platform/base/logging.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/extensions/common/extension.h"
#include "platform/extensions/common/permissions/permissions_data.h"
#include "platform/network/url/gurl.h"
#include "platform/network/url/origin.h"
#include "src/contents/web_contents_wrapper.h"
#include "src/extensions/api/injection_target.h"
#include "src/extensions/extension_api_names.h"

namespace vireo {

namespace names = extension_api_names;

TabsInjectCodeHandler::~TabsInjectCodeHandler() = default;

bool TabsInjectCodeHandler::ParseArguments() {
  if (parsed_) {
    return *parsed_;
  }
  // Stored up front so that each early return below is remembered as a failure; only the last step
  // turns it to true.
  parsed_ = false;
  if (args().size() < 2) {
    return false;
  }
  // A first argument that is no integer leaves tab_id_ at -1 and is refused further down.
  if (args()[0].is_int()) {
    if (args()[0].GetInt() < 0) {
      return false;
    }
    tab_id_ = args()[0].GetInt();
  }
  extension_api::TabInjectDetails details;
  if (!args()[1].is_dict() ||
      !extension_api::TabInjectDetails::ReadFromDictionary(args()[1].GetDict(),
                                                           &details)) {
    return false;
  }
  if (tab_id_ == -1) {
    return false;
  }
  details_ = std::move(details);
  parsed_ = true;
  return true;
}

bool TabsInjectCodeHandler::CanInjectIntoPage(std::string* error) {
  CHECK(parsed_.value_or(false) && tab_id_ >= 0);
  WebContentsWrapper* tab = WebContentsWrapper::FromId(tab_id_);
  content::WebContents* contents = tab ? tab->web_contents() : nullptr;
  // A tab of another session is as gone as a closed one.
  if (!contents || contents->GetBrowserContext() != browser_context()) {
    return false;
  }
  int frame_id = details_->frame_id.value_or(kTopFrameId);
  content::RenderFrameHost* frame =
      frame_id == kTopFrameId
          ? contents->GetPrimaryMainFrame()
          : content::RenderFrameHost::FromFrameTreeNodeId(frame_id);
  if (!frame || content::WebContents::FromRenderFrameHost(frame) != contents) {
    *error = FormatPattern(names::kTabFrameNotFoundPattern,
                           {std::to_string(frame_id), std::to_string(tab_id_)});
    return false;
  }
  const GURL committed = frame->GetLastCommittedURL();
  GURL url = committed;
  if (committed.SchemeIs("about") &&
      details_->match_about_blank.value_or(false)) {
    url = GURL(frame->GetLastCommittedOrigin().Serialize());
  }
  if (!url.is_valid()) {
    return true;
  }
  const extensions::Extension* caller = extension();
  const extensions::PermissionsData& grants =
      extensions::PermissionsData::Shared(
          caller ? caller->api_permissions() : std::vector<std::string>(),
          caller ? caller->host_permissions() : std::vector<std::string>(),
          caller && (caller->creation_flags() & extensions::kAllowFileAccess));
  if (grants.CanAccessPage(url, tab_id_, error)) {
    return true;
  }
  if (committed.SchemeIs("about") &&
      grants.HasAPIPermission(extensions::kTabPermissionId)) {
    *error = FormatPattern(
        names::kAboutPageAccessPattern,
        {committed.spec(), frame->GetLastCommittedOrigin().Serialize()});
  }
  return false;
}

}  // namespace vireo
