// A page's downloads: a URL downloaded on behalf of the contents' main
// frame, reported to the session like any other.

#include <map>
#include <string>
#include <utility>

#include "platform/content/public/browser/browser_context.h"
#include "platform/content/public/browser/download_manager.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/gin/arguments.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/method_binding.h"
#include "src/contents/web_contents_wrapper.h"
#include "src/session/download_names.h"
#include "src/session/download_requests.h"

namespace vireo {

namespace {

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) {
      return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (lower(a[i]) != lower(b[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace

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

}  // namespace vireo
