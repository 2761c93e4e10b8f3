#ifndef SRC_RENDERER_TEST_TEST_FILE_LOADER_FACTORY_H_
#define SRC_RENDERER_TEST_TEST_FILE_LOADER_FACTORY_H_

#include "platform/mojo/bindings/pending.h"
#include "platform/network/public/mojom/url_loader.h"

namespace vireo {

// A "file" factory in the renderer, for frames a test makes without a
// browser to hand them one: it answers on the current thread with the
// whole file in the body pipe (test files fit its capacity), or -6.
// Test builds only.
mojo::PendingRemote<network::mojom::URLLoaderFactory>
CreateTestFileLoaderFactory();

}  // namespace vireo

#endif  // SRC_RENDERER_TEST_TEST_FILE_LOADER_FACTORY_H_
