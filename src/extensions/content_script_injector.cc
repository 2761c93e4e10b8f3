#include "src/extensions/content_script_injector.h"

#include <v8-isolate.h>
#include <v8-local-handle.h>

#include <utility>

#include "platform/base/json/json_reader.h"
#include "platform/base/json/json_writer.h"
#include "platform/base/values.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/content/public/renderer/render_frame.h"
#include "platform/extensions/common/extension.h"
#include "platform/network/url/gurl.h"
#include "platform/network/url/origin.h"
#include "src/common/url_constants.h"
#include "src/extensions/extension_bindings.h"
#include "src/extensions/extension_names.h"
#include "src/extensions/pdf_viewer_document.h"

namespace vireo {

namespace {

constexpr char kAboutScheme[] = "about";
constexpr char kBlobScheme[] = "blob";
constexpr char kDataScheme[] = "data";
constexpr char kFileSystemScheme[] = "filesystem";

// A missing key and a value that is not a list both give an empty vector. Items that are not
// strings are dropped and the rest keep their order: ["a", 3, "b"] gives a, b.
std::vector<std::string> Texts(const base::Value::Dict& dict,
                               std::string_view key) {
  std::vector<std::string> texts;
  if (const base::Value::List* list = dict.FindList(key)) {
    for (const base::Value& item : *list) {
      if (item.is_string()) {
        texts.push_back(item.GetString());
      }
    }
  }
  return texts;
}

RunLocation ParseRunLocation(const std::string* text) {
  if (text && *text == "document_start") {
    return RunLocation::kDocumentStart;
  }
  if (text && *text == "document_end") {
    return RunLocation::kDocumentEnd;
  }
  return RunLocation::kDocumentIdle;
}

}  // namespace

std::vector<RendererExtension> ParseRendererExtensions(std::string_view json) {
  std::vector<RendererExtension> extensions;
  std::optional<base::Value> value = base::JSONReader::Read(json);
  if (!value || !value->is_list()) {
    return extensions;
  }
  for (const base::Value& item : value->GetList()) {
    const base::Value::Dict* dict = item.GetIfDict();
    const std::string* id = dict ? dict->FindString("id") : nullptr;
    if (!id) {
      continue;
    }
    RendererExtension extension;
    extension.id = *id;
    extension.manifest_version = dict->FindInt("manifestVersion").value_or(2);
    extension.is_component = dict->FindBool("component").value_or(false);
    extension.allow_file_access =
        dict->FindBool("allowFileAccess").value_or(false);
    extension.api_permissions = Texts(*dict, "apiPermissions");
    extension.host_permissions = Texts(*dict, "hostPermissions");
    if (const base::Value::List* scripts = dict->FindList("contentScripts")) {
      for (const base::Value& entry : *scripts) {
        const base::Value::Dict* script_dict = entry.GetIfDict();
        if (!script_dict) {
          continue;
        }
        RendererContentScript script;
        script.matches = Texts(*script_dict, "matches");
        script.exclude_matches = Texts(*script_dict, "excludeMatches");
        script.js_texts = Texts(*script_dict, "js");
        script.css_texts = Texts(*script_dict, "css");
        script.run_at = ParseRunLocation(script_dict->FindString("runAt"));
        script.all_frames = script_dict->FindBool("allFrames").value_or(false);
        script.main_world = script_dict->FindBool("mainWorld").value_or(false);
        script.match_about_blank =
            script_dict->FindBool("matchAboutBlank").value_or(false);
        script.match_origin_as_fallback =
            script_dict->FindBool("matchOriginAsFallback").value_or(false);
        extension.content_scripts.push_back(std::move(script));
      }
    }
    extensions.push_back(std::move(extension));
  }
  return extensions;
}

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
  patterns_.clear();
}

bool ContentScriptInjector::MatchesAny(const std::vector<std::string>& patterns,
                                       const GURL& url,
                                       bool allow_file_access) const {
  int schemes = extensions::URLPattern::kSchemeHttp |
                extensions::URLPattern::kSchemeHttps;
  if (allow_file_access) {
    schemes |= extensions::URLPattern::kSchemeFile;
  }
  for (const std::string& text : patterns) {
    // Every document of every frame asks at each stage: parse each text
    // once per list.
    auto [found, added] = patterns_.try_emplace({schemes, text});
    if (added) {
      extensions::URLPattern pattern(schemes);
      if (pattern.Parse(text) ==
          extensions::URLPattern::ParseResult::kSuccess) {
        found->second = std::move(pattern);
      }
    }
    if (found->second && found->second->MatchesURL(url)) {
      return true;
    }
  }
  return false;
}

const RendererExtension* ContentScriptInjector::FindExtension(
    std::string_view id) const {
  for (const RendererExtension& extension : extensions_) {
    if (extension.id == id) {
      return &extension;
    }
  }
  return nullptr;
}

std::vector<ContentScriptInjection> ContentScriptInjector::GetInjections(
    const GURL& url,
    bool is_main_frame,
    RunLocation location,
    const GURL& creator_url) const {
  std::vector<ContentScriptInjection> injections;
  const bool blank = url.SchemeIs(kAboutScheme);
  const bool created = !blank && IsCreatedDocumentUrl(url);
  GURL creator_origin;
  // Stays empty, hence invalid, without a creator or when its origin is opaque; the validity test
  // further down then rejects scripts matched by it. Otherwise the path is cut to "/": a creator
  // at /shop/cart is tested as /, which a pattern demanding /shop/ does not match.
  if (creator_url.is_valid()) {
    url::Origin origin = url::Origin::Create(creator_url);
    if (!origin.opaque()) {
      creator_origin = GURL(origin.Serialize() + "/");
    }
  }
  // File pages only for extensions allowed to read files; the patterns'
  // scheme mask says so.
  for (size_t index = 0; index < extensions_.size(); ++index) {
    const RendererExtension& extension = extensions_[index];
    ContentScriptInjection injection;
    // The index is the position in `extensions_`, counting extensions without scripts too: the
    // third entry gets the base plus 2 whether or not the first two inject anything.
    injection.world_id =
        extension_names::kExtensionWorldIdBase + static_cast<int>(index);
    injection.extension_id = extension.id;
    ContentScriptInjection in_page;
    in_page.world_id = blink::kMainWorldId;
    in_page.extension_id = extension.id;
    for (const RendererContentScript& script : extension.content_scripts) {
      // A document of no page of its own is matched by its creator's,
      // when the script asks for it; never by its own URL.
      const GURL* matched = &url;
      // The origin fallback is tested first, so a script that sets both flags is matched in a
      // blank document by the creator's origin and not by its full URL. With neither flag set,
      // `matched` stays on the document's own URL.
      if (blank && script.match_origin_as_fallback) {
        matched = &creator_origin;
      } else if (blank && script.match_about_blank) {
        matched = &creator_url;
      } else if (created && script.match_origin_as_fallback) {
        matched = &creator_origin;
      }
      // Cheap tests come before the pattern parsing. In a subframe a script needs `all_frames`.
      // Exclusions are matched with file access on, whatever the extension has; the wider mask can
      // take matches away but not add them.
      if (script.run_at != location || (!is_main_frame && !script.all_frames) ||
          !matched->is_valid() ||
          !MatchesAny(script.matches, *matched, extension.allow_file_access) ||
          MatchesAny(script.exclude_matches, *matched, true)) {
        continue;
      }
      // Texts of several scripts are joined per world. Sheets c1, c2 and code j1, j2 from two
      // scripts give two lists, and `Run` then runs both sheets before j1.
      ContentScriptInjection& target = script.main_world ? in_page : injection;
      target.js_texts.insert(target.js_texts.end(), script.js_texts.begin(),
                             script.js_texts.end());
      target.css_texts.insert(target.css_texts.end(), script.css_texts.begin(),
                              script.css_texts.end());
    }
    // Isolated world first, then the page's; `Run` keeps this order. An entry without texts is
    // left out, so `Run` sets up no world for an extension with nothing to do at this stage.
    for (ContentScriptInjection* made : {&injection, &in_page}) {
      if (!made->js_texts.empty() || !made->css_texts.empty()) {
        injections.push_back(std::move(*made));
      }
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
  v8::HandleScope handle_scope(v8::Isolate::GetCurrent());
  const GURL& url = web_frame->GetDocumentUrl();
  if (location == RunLocation::kDocumentStart && url.SchemeIs(kRuntimeScheme)) {
    // An extension's own page gets its root before its first script.
    if (const RendererExtension* extension = FindExtension(url.host())) {
      v8::Local<v8::Context> context = web_frame->MainWorldScriptContext();
      if (!context.IsEmpty()) {
        InstallExtensionBindings(frame, blink::kMainWorldId, context,
                                 *extension,
                                 extensions::ContextType::kPrivilegedExtension);
        // The viewer's own page reads its document here, in its process.
        if (extension->id == kPdfViewerExtensionId && extension->is_component) {
          InstallPdfViewerDocument(context);
        }
      }
    }
  }
  for (const ContentScriptInjection& injection : GetInjections(
           url, frame->IsMainFrame(), location,
           IsCreatedDocumentUrl(url) ? CreatorPageUrl(web_frame) : GURL())) {
    if (injection.world_id == blink::kMainWorldId) {
      // The page's world: no extension root, the page's own privileges.
      for (const std::string& css : injection.css_texts) {
        web_frame->ExecuteScript(StyleInjectionScript(css));
      }
      for (const std::string& js : injection.js_texts) {
        web_frame->ExecuteScript(js);
      }
      continue;
    }
    blink::WebIsolatedWorldInfo info;
    info.security_origin = extensions::Extension::GetBaseURLFromExtensionId(
        injection.extension_id);
    info.human_readable_name = injection.extension_id;
    web_frame->SetIsolatedWorldInfo(injection.world_id, info);
    if (const RendererExtension* extension =
            FindExtension(injection.extension_id)) {
      v8::Local<v8::Context> context =
          web_frame->GetScriptContextFromWorldId(injection.world_id);
      if (!context.IsEmpty()) {
        InstallExtensionBindings(frame, injection.world_id, context, *extension,
                                 extensions::ContextType::kContentScript);
      }
    }
    for (const std::string& css : injection.css_texts) {
      web_frame->ExecuteScriptInIsolatedWorld(injection.world_id,
                                              StyleInjectionScript(css));
    }
    for (const std::string& js : injection.js_texts) {
      web_frame->ExecuteScriptInIsolatedWorld(injection.world_id, js);
    }
  }
}

bool IsCreatedDocumentUrl(const GURL& url) {
  return url.SchemeIs(kAboutScheme) || url.SchemeIs(kBlobScheme) ||
         url.SchemeIs(kDataScheme) || url.SchemeIs(kFileSystemScheme);
}

GURL CreatorPageUrl(blink::WebLocalFrame* frame) {
  const GURL& url = frame->GetDocumentUrl();
  // The scheme's 4 characters plus 1 for the colon make 5 to cut off. What remains of a blob made
  // by an opaque origin starts with "null", which is no valid URL, so the result is empty.
  if (url.SchemeIs(kBlobScheme)) {
    // "blob:" then the URL of the origin that made it.
    url::Origin origin = url::Origin::Create(
        GURL(url.spec().substr(std::string_view(kBlobScheme).size() + 1)));
    return origin.opaque() ? GURL() : GURL(origin.Serialize() + "/");
  }
  if (url.SchemeIs(kAboutScheme)) {
    // Other about: ancestors are stepped over, since they name no page either: a blank frame in a
    // srcdoc frame in page P gives P's full URL. If the first other ancestor is itself a created
    // document, the search goes on from there.
    for (blink::WebLocalFrame* parent = frame->Parent(); parent;
         parent = parent->Parent()) {
      if (!parent->GetDocumentUrl().SchemeIs(kAboutScheme)) {
        return IsCreatedDocumentUrl(parent->GetDocumentUrl())
                   ? CreatorPageUrl(parent)
                   : parent->GetDocumentUrl();
      }
    }
    // A window's blank document runs with its opener's origin.
    const std::string origin = frame->SecurityOriginText();
    return origin == "null" || origin.empty() ? GURL() : GURL(origin + "/");
  }
  // The precursor is consulted for a data document without a parent; a file-system document at the
  // top gives an empty URL.
  blink::WebLocalFrame* parent = frame->Parent();
  if (!parent) {
    // A data document apart from its creator's renderer: the creator's
    // origin came from the browser with the commit.
    const std::string& precursor = frame->precursor_origin();
    return url.SchemeIs(kDataScheme) && !precursor.empty()
               ? GURL(precursor + "/")
               : GURL();
  }
  return IsCreatedDocumentUrl(parent->GetDocumentUrl())
             ? CreatorPageUrl(parent)
             : parent->GetDocumentUrl();
}

// Writing the text as a JSON string escapes its quotes, backslashes and line breaks, so the whole
// sheet is one string literal in the script. The head may not exist yet at document start, hence
// the fallback to the root element. The arrow function keeps `sheet` out of the world's globals.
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
