/*
 * Turns the target an extension names into a tab, a scope and a set of frame ids, or into an error
 * text for the caller. ResolveInjectionTarget finds the tab, rejects contradictory options,
 * gathers the frames by document id or frame id, and then puts them through CheckFrameAccess. The
 * first failure ends the call, and the result is filled in after the last check, so a failed call
 * leaves the caller's ResolvedTarget as it was. FormatPattern and DescribePageAccessError build
 * the messages.
 */
#include "src/extensions/api/injection_target.h"

#include <optional>
#include <vector>

#include "platform/base/unguessable_token.h"
#include "platform/content/public/browser/navigation_controller.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/extensions/common/permissions/permissions_data.h"
#include "platform/network/url/gurl.h"
#include "platform/network/url/origin.h"
#include "src/contents/web_contents_wrapper.h"
#include "src/extensions/api/generated_api.h"
#include "src/extensions/extension_api_names.h"

namespace vireo {

namespace {

namespace names = extension_api_names;

constexpr char kAboutScheme[] = "about";
constexpr char kDataScheme[] = "data";

// Null means the tab has no such frame. Tree-node ids are looked up across all tabs, so the owner
// must be compared afterwards.
content::RenderFrameHost* FindFrame(content::WebContents* contents,
                                    int frame_id) {
  if (frame_id == kTopFrameId) {
    return contents->GetPrimaryMainFrame();
  }
  content::RenderFrameHost* frame =
      content::RenderFrameHost::FromFrameTreeNodeId(frame_id);
  // A frame of another contents is no frame of this tab.
  if (!frame || content::WebContents::FromRenderFrameHost(frame) != contents) {
    return nullptr;
  }
  return frame;
}

// Decides by the committed URL if there is one and otherwise, for the top frame, by the pending
// navigation. Writes `*error` when it returns false.
bool CheckFrameAccess(const extensions::PermissionsData& grants,
                      int tab_id,
                      content::WebContents* contents,
                      content::RenderFrameHost* frame,
                      std::string* error) {
  GURL url = frame->GetLastCommittedURL();
  if (!url.spec().empty()) {
    if (url.SchemeIs(kAboutScheme) || url.SchemeIs(kDataScheme)) {
      // Such a document is the page of the origin that made it.
      url::Origin origin = frame->GetLastCommittedOrigin();
      GURL origin_url(origin.opaque() ? std::string() : origin.Serialize());
      if (!origin_url.is_valid()) {
        *error = DescribePageAccessError(grants, url);
        return false;
      }
      url = origin_url;
    }
    return grants.CanAccessPage(url, tab_id, error);
  }
  if (frame != contents->GetPrimaryMainFrame()) {
    return true;
  }
  // Nothing committed yet: the page on its way decides.
  content::NavigationEntry* pending =
      contents->GetController()->GetPendingEntry();
  // A top frame with neither a committed nor a pending page offers no URL to judge, so it is
  // refused.
  if (!pending) {
    *error = names::kCannotAccessPage;
    return false;
  }
  const GURL& pending_url = pending->GetURL();
  if (pending_url.is_valid() &&
      !grants.CanAccessPage(pending_url, tab_id, nullptr)) {
    *error = DescribePageAccessError(grants, pending_url);
    return false;
  }
  return true;
}

}  // namespace

ResolvedTarget::ResolvedTarget() = default;
ResolvedTarget::ResolvedTarget(const ResolvedTarget&) = default;
ResolvedTarget& ResolvedTarget::operator=(const ResolvedTarget&) = default;
ResolvedTarget::~ResolvedTarget() = default;

bool ResolveInjectionTarget(const extensions::PermissionsData& grants,
                            content::BrowserContext* context,
                            const extension_api::InjectionTarget& target,
                            ResolvedTarget* resolved,
                            std::string* error) {
  WebContentsWrapper* tab = WebContentsWrapper::FromId(target.tab_id);
  content::WebContents* contents = tab ? tab->web_contents() : nullptr;
  // A tab of another session is not found.
  if (!contents || contents->GetBrowserContext() != context) {
    *error = FormatPattern(names::kTabNotFoundPattern,
                           {std::to_string(target.tab_id)});
    return false;
  }
  bool all_frames = target.all_frames.value_or(false);
  // Sub-frames are asked for relative to the top frame, so explicit ids contradict them. Past this
  // check, all_frames implies that the set will hold just kTopFrameId.
  if (all_frames && (target.frame_ids || target.document_ids)) {
    *error = names::kAllFramesWithIds;
    return false;
  }
  if (target.frame_ids && target.document_ids) {
    *error = names::kFrameAndDocumentIds;
    return false;
  }
  std::set<int> frame_ids;
  std::vector<content::RenderFrameHost*> frames;
  if (target.document_ids) {
    for (const std::string& id : *target.document_ids) {
      uint64_t high = 0;
      uint64_t low = 0;
      // The shape is checked before parsing: 32 digits are 128 bits, which fill the two 64-bit
      // halves. A malformed id gets a different error from a well-formed one that matches no
      // document here.
      if (!IsDocumentId(id) ||
          !base::UnguessableToken::ParseHalves(id, &high, &low)) {
        *error = FormatPattern(names::kBadDocumentIdPattern, {id});
        return false;
      }
      std::optional<base::UnguessableToken> token =
          base::UnguessableToken::Deserialize(high, low);
      // A document its frame has left is found no more.
      content::RenderFrameHost* frame =
          token ? content::RenderFrameHost::FromDocumentToken(*token) : nullptr;
      if (!frame ||
          content::WebContents::FromRenderFrameHost(frame) != contents) {
        *error = FormatPattern(names::kDocumentNotInTabPattern,
                               {id, std::to_string(target.tab_id)});
        return false;
      }
      // The top frame is recorded as kTopFrameId and not by its tree-node id, so both ways of
      // naming it give the same result.
      frame_ids.insert(frame == contents->GetPrimaryMainFrame()
                           ? kTopFrameId
                           : frame->GetFrameTreeNodeId());
      frames.push_back(frame);
    }
  } else {
    if (target.frame_ids) {
      frame_ids.insert(target.frame_ids->begin(), target.frame_ids->end());
    } else {
      frame_ids.insert(kTopFrameId);
    }
    // The set has dropped repeats and sorted the ids: {7, 0, 7} is visited as 0, 7. One missing
    // frame fails the whole target.
    for (int id : frame_ids) {
      content::RenderFrameHost* frame = FindFrame(contents, id);
      if (!frame) {
        *error =
            FormatPattern(names::kFrameNotFoundPattern,
                          {std::to_string(id), std::to_string(target.tab_id)});
        return false;
      }
      frames.push_back(frame);
    }
  }
  for (content::RenderFrameHost* frame : frames) {
    if (!CheckFrameAccess(grants, tab->id(), contents, frame, error)) {
      return false;
    }
  }
  // Reached with every gathered frame allowed; nothing is written to `resolved` before this point.
  resolved->tab = tab;
  resolved->scope = all_frames ? FrameScope::kListedFramesAndSubFrames
                               : FrameScope::kListedFrames;
  resolved->frame_ids = std::move(frame_ids);
  return true;
}

std::string DescribePageAccessError(const extensions::PermissionsData& grants,
                                    const GURL& url) {
  // The URL is spelled out just for extensions holding the tab permission; others get a text that
  // does not reveal which page the tab shows.
  if (grants.HasAPIPermission(extensions::kTabPermissionId)) {
    return FormatPattern(names::kPageAccessPattern, {url.spec()});
  }
  return names::kCannotAccessPage;
}

std::string FormatPattern(std::string_view pattern,
                          std::initializer_list<std::string_view> arguments) {
  std::string text;
  auto next = arguments.begin();
  for (char c : pattern) {
    // Inserted text is not scanned again, so a '*' inside an argument stays. With too few
    // arguments the remaining stars are kept: "* in *" with {"a"} gives "a in *". Surplus
    // arguments are ignored.
    if (c == '*' && next != arguments.end()) {
      text.append(*next++);
    } else {
      text.push_back(c);
    }
  }
  return text;
}

bool IsDocumentId(std::string_view text) {
  if (text.size() != 32) {
    return false;
  }
  for (char c : text) {
    // Digits of either case pass; the explicit ranges keep the test independent of the locale.
    bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') ||
               (c >= 'A' && c <= 'F');
    if (!hex) {
      return false;
    }
  }
  return true;
}

}  // namespace vireo
