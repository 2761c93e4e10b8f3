#ifndef SRC_EXTENSIONS_CONTENT_SCRIPT_INJECTOR_H_
#define SRC_EXTENSIONS_CONTENT_SCRIPT_INJECTOR_H_

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/extensions/renderer/extensions_renderer_client.h"
#include "platform/extensions/url_pattern.h"
#include "platform/network/url/gurl.h"

namespace blink {
class WebLocalFrame;
}

namespace vireo {

// When in a document's life a content script runs.
enum class RunLocation { kDocumentStart, kDocumentEnd, kDocumentIdle };

// One manifest content script as a renderer receives it: patterns, and
// the texts of its files in manifest order.
struct RendererContentScript {
  RendererContentScript();
  RendererContentScript(const RendererContentScript&);
  RendererContentScript& operator=(const RendererContentScript&);
  ~RendererContentScript();

  std::vector<std::string> matches;
  std::vector<std::string> exclude_matches;
  std::vector<std::string> js_texts;
  std::vector<std::string> css_texts;
  RunLocation run_at = RunLocation::kDocumentIdle;
  bool all_frames = false;
  // In the page's own world (an extension asked for it at run time).
  bool main_world = false;
  // Blank and srcdoc documents are matched by their creator's page.
  bool match_about_blank = false;
  // So are blob, data and file-system documents, by the creator's origin.
  bool match_origin_as_fallback = false;
};

// A loaded extension as a renderer knows it.
struct RendererExtension {
  RendererExtension();
  RendererExtension(const RendererExtension&);
  RendererExtension& operator=(const RendererExtension&);
  ~RendererExtension();

  std::string id;
  int manifest_version = 2;
  bool is_component = false;
  // Whether its scripts may run in file: pages.
  bool allow_file_access = false;
  std::vector<std::string> api_permissions;
  std::vector<std::string> host_permissions;
  std::vector<RendererContentScript> content_scripts;
};

// The list the browser sends (JSON); entries that do not have the list's
// form are left out.
std::vector<RendererExtension> ParseRendererExtensions(std::string_view json);

// What runs in one frame at one stage: in the extension's own world, or
// in the page's (world 0) for scripts registered to run there.
struct ContentScriptInjection {
  int world_id = 0;
  std::string extension_id;
  std::vector<std::string> js_texts;
  std::vector<std::string> css_texts;
};

// The renderer's loaded extensions and the content scripts they run in its
// frames. Each extension's scripts share one isolated world (the lowest
// extension world plus the extension's index in the loaded list), never
// the page's and never one with Node; they see the page's DOM. Style
// sheets join the document at their stage. Main thread.
class ContentScriptInjector : public extensions::Dispatcher {
 public:
  ContentScriptInjector();
  ContentScriptInjector(const ContentScriptInjector&) = delete;
  ContentScriptInjector& operator=(const ContentScriptInjector&) = delete;
  ~ContentScriptInjector() override;

  // Replaces what the renderer knows (the browser sends the whole list on
  // every change).
  void SetExtensions(std::vector<RendererExtension> extensions);
  const std::vector<RendererExtension>& extensions() const {
    return extensions_;
  }
  // The loaded extension `id`, or null.
  const RendererExtension* FindExtension(std::string_view id) const;

  // The injections for a document of `url` at `location`, in extension
  // and then manifest order. `creator_url` is the page that made a
  // document whose own URL names none (see `CreatorPageUrl`).
  std::vector<ContentScriptInjection> GetInjections(
      const GURL& url,
      bool is_main_frame,
      RunLocation location,
      const GURL& creator_url = GURL()) const;

  // extensions::Dispatcher:
  void RunScriptsAtDocumentStart(content::RenderFrame* frame) override;
  void RunScriptsAtDocumentEnd(content::RenderFrame* frame) override;
  void RunScriptsAtDocumentIdle(content::RenderFrame* frame) override;

 private:
  void Run(content::RenderFrame* frame, RunLocation location);
  bool MatchesAny(const std::vector<std::string>& patterns,
                  const GURL& url,
                  bool allow_file_access) const;

  std::vector<RendererExtension> extensions_;
  // Parsed match patterns by scheme mask and text; null for a text that
  // does not parse.
  mutable std::map<std::pair<int, std::string>,
                   std::optional<extensions::URLPattern>>
      patterns_;
};

// The page behind a document whose URL names none: for a blank or srcdoc
// document the nearest frame around it with a page of its own, else the
// origin it runs with; for a blob its origin; for a data or file-system
// document the frame around it. Empty when there is none.
GURL CreatorPageUrl(blink::WebLocalFrame* frame);

// Whether `url` names no page of its own (blank, srcdoc, blob, data,
// file-system).
bool IsCreatedDocumentUrl(const GURL& url);

// The script that adds `css` to the document as a style sheet.
std::string StyleInjectionScript(const std::string& css);

}  // namespace vireo

#endif  // SRC_EXTENSIONS_CONTENT_SCRIPT_INJECTOR_H_
