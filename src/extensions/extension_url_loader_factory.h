#ifndef SRC_EXTENSIONS_EXTENSION_URL_LOADER_FACTORY_H_
#define SRC_EXTENSIONS_EXTENSION_URL_LOADER_FACTORY_H_

#include <string>

#include "platform/mojo/bindings/pending.h"
#include "platform/network/public/mojom/url_loader.h"

namespace content {
class BrowserContext;
}

namespace extensions {
class Extension;
}

namespace vireo {

// The extension scheme's loads for one requester: a frame of a renderer
// process (`render_process_id` and its frame's routing id), or a
// navigation or worker (process -1). A renderer process the process map
// records as hosting an extension reads all of that extension's files;
// every other requester (judged by its frame's committed origin, or for
// navigations and workers by the request's initiator) reads only the
// files the extension makes web-accessible to it, and is refused others
// with -10. No path above the extension's folder is ever read, through
// ".." or links. A component's files come from the executable's resources
// (the browser client's bundle path). Owns itself.
mojo::PendingRemote<network::mojom::URLLoaderFactory>
CreateExtensionUrlLoaderFactory(content::BrowserContext* context,
                                int render_process_id,
                                int frame_id);

// The page that loads an extension's background scripts, in order.
std::string MakeBackgroundPageHtml(const extensions::Extension& extension);

}  // namespace vireo

#endif  // SRC_EXTENSIONS_EXTENSION_URL_LOADER_FACTORY_H_
