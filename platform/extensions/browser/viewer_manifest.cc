/*
 * Supplies the document viewer's manifest as JSON text built into the program, unless a test has
 * stored a replacement text.
 */
#include "platform/extensions/browser/viewer_manifest.h"

#include <utility>

#include "platform/base/no_destructor.h"

namespace extensions {

namespace {

constexpr char kViewerManifest[] = R"({
  "manifest_version": 2,
  "name": "Document Viewer",
  "version": "1",
  "description": "Shows PDF documents in pages.",
  "mime_types": ["application/pdf"],
  "mime_types_handler": "index.html"
})";

// Built on first use and never destroyed. Without VIREO_TESTING nothing here writes to it, so it
// stays empty.
std::string& OverrideText() {
  static base::NoDestructor<std::string> text;
  return *text;
}

}  // namespace

std::string GetViewerManifestText() {
  return OverrideText().empty() ? std::string(kViewerManifest) : OverrideText();
}

#if defined(VIREO_TESTING)
void SetViewerManifestTextForTesting(std::string text) {
  OverrideText() = std::move(text);
}
#endif

}  // namespace extensions
