#ifndef SRC_EXTENSIONS_EXTENSION_BINDINGS_H_
#define SRC_EXTENSIONS_EXTENSION_BINDINGS_H_

#include <v8-context.h>

#include <string>
#include <vector>

#include "platform/extensions/common/context_type.h"

namespace content {
class RenderFrame;
}  // namespace content

namespace vireo {

struct RendererExtension;

// The script name of the extension API root in extension pages and
// content scripts.
inline constexpr char kExtensionApiGlobal[] = "vireo";

#if defined(VIREO_TESTING)
// Set in a test build's environment, content scripts are offered every
// function, as by a compromised renderer.
inline constexpr char kForgeExtensionCallsVariable[] =
    "VIREO_TEST_FORGE_EXTENSION_CALLS";
#endif

// The functions ("namespace.function") `extension` may call from a
// context of `type`, as its features and permissions open them.
std::vector<std::string> OpenExtensionFunctions(
    const RendererExtension& extension,
    extensions::ContextType type);

// Gives `context` (world `world_id` of `frame`) the API root of `extension` for
// a context of `type`: the core namespace and the open functions, whose calls
// are checked here and go to the browser through the frame's extension
// interface. Once per context; a later call does nothing; a new document's
// context replaces the world's previous one.
void InstallExtensionBindings(content::RenderFrame* frame,
                              int world_id,
                              v8::Local<v8::Context> context,
                              const RendererExtension& extension,
                              extensions::ContextType type);

}  // namespace vireo

#endif  // SRC_EXTENSIONS_EXTENSION_BINDINGS_H_
