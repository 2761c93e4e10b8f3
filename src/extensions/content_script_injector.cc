#include "src/extensions/content_script_injector.h"

#include <utility>

#include "platform/base/json/json_writer.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/content/public/renderer/render_frame.h"
#include "platform/extensions/common/extension.h"
#include "platform/network/url/gurl.h"
#include "src/extensions/extension_names.h"

namespace vireo {

namespace {

bool MatchesAny(const std::vector<std::string>& patterns,
                const GURL& url,
                bool allow_file_access) {
  int schemes = extensions::URLPattern::kSchemeHttp |
                extensions::URLPattern::kSchemeHttps;
  if (allow_file_access) {
    schemes |= extensions::URLPattern::kSchemeFile;
  }
  for (const std::string& text : patterns) {
    extensions::URLPattern pattern(schemes);
    if (pattern.Parse(text) == extensions::URLPattern::ParseResult::kSuccess &&
        pattern.MatchesURL(url)) {
      return true;
    }
  }
  return false;
}

}  // namespace

RendererContentScript::RendererContentScript() = default;
RendererContentScript::RendererContentScript(const RendererContentScript&) =
    default;
RendererContentScript& RendererContentScript::operator=(
    const RendererContentScript&) = default;
RendererContentScript::~RendererContentScript() = default;

RendererExtension::RendererExtension() = default;
RendererExtension::RendererExtension(const RendererExtension&) = default;
RendererExtension& RendererExtension::operator=(const RendererExtension&) =
    default;
RendererExtension::~RendererExtension() = default;

ContentScriptInjector::ContentScriptInjector() = default;
ContentScriptInjector::~ContentScriptInjector() = default;

void ContentScriptInjector::SetExtensions(
    std::vector<RendererExtension> extensions) {
  extensions_ = std::move(extensions);
}

std::vector<ContentScriptInjection> ContentScriptInjector::GetInjections(
    const GURL& url,
    bool is_main_frame,
    RunLocation location) const {
  std::vector<ContentScriptInjection> injections;
  // File pages only for extensions allowed to read files; the patterns'
  // scheme mask says so.
  for (size_t index = 0; index < extensions_.size(); ++index) {
    const RendererExtension& extension = extensions_[index];
    ContentScriptInjection injection;
    injection.world_id =
        extension_names::kExtensionWorldIdBase + static_cast<int>(index);
    injection.extension_id = extension.id;
    for (const RendererContentScript& script : extension.content_scripts) {
      if (script.run_at != location || (!is_main_frame && !script.all_frames) ||
          !MatchesAny(script.matches, url, extension.allow_file_access) ||
          MatchesAny(script.exclude_matches, url, true)) {
        continue;
      }
      injection.js_texts.insert(injection.js_texts.end(),
                                script.js_texts.begin(), script.js_texts.end());
      injection.css_texts.insert(injection.css_texts.end(),
                                 script.css_texts.begin(),
                                 script.css_texts.end());
    }
    if (!injection.js_texts.empty() || !injection.css_texts.empty()) {
      injections.push_back(std::move(injection));
    }
  }
  return injections;
}

void ContentScriptInjector::RunScriptsAtDocumentStart(
    content::RenderFrame* frame) {
  Run(frame, RunLocation::kDocumentStart);
}

void ContentScriptInjector::RunScriptsAtDocumentEnd(
    content::RenderFrame* frame) {
  Run(frame, RunLocation::kDocumentEnd);
}

void ContentScriptInjector::RunScriptsAtDocumentIdle(
    content::RenderFrame* frame) {
  Run(frame, RunLocation::kDocumentIdle);
}

void ContentScriptInjector::Run(content::RenderFrame* frame,
                                RunLocation location) {
  if (extensions_.empty() || !frame) {
    return;
  }
  blink::WebLocalFrame* web_frame = frame->GetWebFrame();
  if (!web_frame) {
    return;
  }
  for (const ContentScriptInjection& injection : GetInjections(
           web_frame->GetDocumentUrl(), frame->IsMainFrame(), location)) {
    blink::WebIsolatedWorldInfo info;
    info.security_origin = extensions::Extension::GetBaseURLFromExtensionId(
        injection.extension_id);
    info.human_readable_name = injection.extension_id;
    web_frame->SetIsolatedWorldInfo(injection.world_id, info);
    for (const std::string& css : injection.css_texts) {
      web_frame->ExecuteScriptInIsolatedWorld(injection.world_id,
                                              StyleInjectionScript(css));
    }
    for (const std::string& js : injection.js_texts) {
      web_frame->ExecuteScriptInIsolatedWorld(injection.world_id, js);
    }
  }
}

std::string StyleInjectionScript(const std::string& css) {
  std::string quoted;
  base::JSONWriter::Write(base::Value(css), &quoted);
  return "(() => { const sheet = document.createElement('style');"
         " sheet.textContent = " +
         quoted +
         ";"
         " (document.head || document.documentElement)"
         ".appendChild(sheet); })();";
}

}  // namespace vireo
