// A page's downloads: a URL downloaded on behalf of the contents' main
// frame, reported to the session like any other; the page saved to a
// file; and the page as a capture source for another page.

#include <map>
#include <string>
#include <utility>

#include "platform/content/public/browser/browser_context.h"
#include "platform/content/public/browser/desktop_streams_registry.h"
#include "platform/content/public/browser/download_manager.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/gin/arguments.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/pending_promise.h"
#include "src/browser/app_browser_context.h"
#include "src/contents/page_saver.h"
#include "src/contents/web_contents_conversions.h"
#include "src/contents/web_contents_wrapper.h"
#include "src/session/download_names.h"
#include "src/session/download_requests.h"

namespace vireo {

namespace {

// Reads script arguments for saving a page and downloading a URL, and registers the page as a
// capture source. Saving hands its promise to `PageSaver`, downloading fills in parameters for the
// browser context's download manager, and capture registers the source frame for the requesting
// frame. The first argument of a save or download throws when it is wrong, while later save errors
// reject the promise.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (size_t i = 0; i < a.size(); ++i) {
    // Only A to Z change, whatever the locale: 'R' (82) becomes 82 - 65 + 97 = 114, 'r'. Other
    // bytes must match exactly.
    const auto lower = [](char c) {
      return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (lower(a[i]) != lower(b[i])) {
      return false;
    }
  }
  return true;
}

// Fixed texts: scripts compare them.
constexpr char kRelativePathError[] = "Path must be absolute";
// `sizeof` counts the terminating zero, 22 in all, hence the subtraction.
static_assert(sizeof(kRelativePathError) - 1 == 21);
constexpr char kBadSaveTypeError[] =
    "The save type must be HTMLOnly, HTMLComplete or MHTML";

}  // namespace

// A missing or non-string path throws before any promise exists. From then on, a bad type or a
// relative path rejects the returned promise instead.
v8::Local<v8::Value> WebContentsWrapper::SavePageFromScript(
    gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  base::FilePath path;
  v8::Local<v8::Value> value;
  if (!args->GetNext(&value) || !value->IsString() ||
      !gin::ConvertFromV8(isolate, value, &path)) {
    ThrowErrorForNextArgument(args);
    return v8::Undefined(isolate);
  }
  PendingPromise promise(isolate);
  v8::Local<v8::Promise> result = promise.PromiseObject();
  // Not a default: a missing or unknown type rejects below, so this value is used only if the
  // script named it.
  SavePageFormat format = SavePageFormat::kHtmlOnly;
  v8::Local<v8::Value> type;
  if (!args->GetNext(&type) ||
      !ConvertToSavePageFormat(isolate, type, &format)) {
    (void)promise.RejectWithErrorText(kBadSaveTypeError).IsJust();
    return result;
  }
  // The path is the application's own choice, written as given.
  if (!path.IsAbsolute()) {
    (void)promise.RejectWithErrorText(kRelativePathError).IsJust();
    return result;
  }
  // The cast is unchecked and relies on the contents having been created with an
  // `AppBrowserContext`. Without a contents, both pointers passed on are null.
  AppBrowserContext* browser_context =
      web_contents_
          ? static_cast<AppBrowserContext*>(web_contents_->GetBrowserContext())
          : nullptr;
  PageSaver::Start(web_contents_, browser_context, path, format,
                   std::move(promise));
  return result;
}

// Arguments are read before the contents is checked, so a bad URL throws even when the page is
// gone. With valid arguments and no page, the call quietly does nothing.
void WebContentsWrapper::DownloadUrlFromScript(gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  std::string url;
  v8::Local<v8::Value> value;
  if (!args->GetNext(&value) || !ConvertToUrl(isolate, value, &url)) {
    ThrowErrorForNextArgument(args);
    return;
  }
  std::map<std::string, std::string> headers;
  v8::Local<v8::Value> options;
  if (args->GetNext(&options) &&
      !ReadDownloadHeaders(isolate, options, &headers)) {
    return;
  }
  if (!web_contents_ || !web_contents_->GetBrowserContext()) {
    return;
  }
  content::DownloadUrlParameters parameters;
  parameters.url = GURL(url);
  parameters.traffic_annotation = download_names::kDownloadTrafficAnnotation;
  parameters.web_contents = web_contents_->GetWeakPtr();
  // Map keys are case-sensitive but the referrer match is not. If both "Referer" and "referer" are
  // present, the lowercase one sorts later and its value is kept.
  for (auto& [name, text] : headers) {
    // The referrer travels as the request's referrer, never as a header.
    if (EqualsIgnoringAsciiCase(name, "Referer")) {
      parameters.referrer = GURL(text);
      continue;
    }
    parameters.request_headers.emplace_back(name, text);
  }
  web_contents_->GetBrowserContext()->GetDownloadManager()->DownloadUrl(
      std::move(parameters));
}

// Returns the id under which `requester` can capture this page, or an empty string when either
// side has no main frame.
std::string WebContentsWrapper::GetMediaSourceId(
    WebContentsWrapper* requester) {
  content::RenderFrameHost* source_frame =
      web_contents() ? web_contents()->GetPrimaryMainFrame() : nullptr;
  content::RenderFrameHost* requester_frame =
      requester && requester->web_contents()
          ? requester->web_contents()->GetPrimaryMainFrame()
          : nullptr;
  if (!source_frame || !requester_frame) {
    return std::string();
  }
  content::DesktopMediaID source;
  source.type = content::DesktopMediaID::TYPE_WEB_CONTENTS;
  source.render_process_id = source_frame->GetProcess()->GetID();
  source.render_frame_id = source_frame->GetRoutingID();
  // The registration names the requester's process, frame and the origin of its last committed
  // URL, so the id is tied to the page showing there at the time of the call.
  return content::DesktopStreamsRegistry::GetInstance()->RegisterStream(
      requester_frame->GetProcess()->GetID(), requester_frame->GetRoutingID(),
      url::Origin::Create(requester_frame->GetLastCommittedURL()), source,
      content::DesktopStreamsRegistry::Type::kTabStream);
}

}  // namespace vireo
