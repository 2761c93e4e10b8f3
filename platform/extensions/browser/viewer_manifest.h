#ifndef PLATFORM_EXTENSIONS_BROWSER_VIEWER_MANIFEST_H_
#define PLATFORM_EXTENSIONS_BROWSER_VIEWER_MANIFEST_H_

#include <string>

namespace extensions {

// The manifest text of the built-in document viewer, a component
// extension.
std::string GetViewerManifestText();

#if defined(VIREO_TESTING)
// Replaces the text until called again with an empty one.
void SetViewerManifestTextForTesting(std::string text);
#endif

}  // namespace extensions

#endif  // PLATFORM_EXTENSIONS_BROWSER_VIEWER_MANIFEST_H_
