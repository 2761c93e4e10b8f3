#ifndef SRC_COMMON_RENDERER_SWITCHES_H_
#define SRC_COMMON_RENDERER_SWITCHES_H_

#include <string_view>

// The runtime's switches on a renderer's command line, written by the
// browser and read by the renderer.
namespace vireo::switches {

// Runs pages with the sandboxed renderer client even when the engine's
// no-sandbox switch is present.
inline constexpr char kEnableSandbox[] = "enable-sandbox";
static_assert(std::string_view(kEnableSandbox).size() == 14);

// Workers of the renderer's pages get Node.js.
inline constexpr char kNodeIntegrationInWorker[] = "node-integration-in-worker";
static_assert(std::string_view(kNodeIntegrationInWorker).size() == 26);

// The browser's application user-model id, which the renderer takes too.
inline constexpr char kAppUserModelId[] = "app-user-model-id";
static_assert(std::string_view(kAppUserModelId).size() == 17);

}  // namespace vireo::switches

#endif  // SRC_COMMON_RENDERER_SWITCHES_H_
