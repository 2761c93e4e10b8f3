/*
 * Checks the world ids, native handler and binding hooks that the renderer client sets up.
 */
#include "src/extensions/app_extensions_renderer_client.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace vireo {
namespace {

TEST(RendererExtensionsTest, WorldsHandlerAndHooks) {
  AppExtensionsRendererClient client;
  // This is 2 to the power of 20; extension worlds are numbered upward from it.
  EXPECT_EQ(client.GetLowestIsolatedWorldId(), 1048576);
  ASSERT_EQ(client.api_providers().size(), 1u);

  extensions::ModuleSystem modules;
  client.RegisterNativeHandlers(&modules, nullptr);
  std::vector<std::string> names = modules.GetNativeHandlerNames();
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].size(), 20u);
  EXPECT_TRUE(names[0].ends_with("page"));

  extensions::APIBindingsSystem bindings;
  client.AddBindingsSystemHooks(&bindings);
  EXPECT_EQ(bindings.hooked_api_names(),
            (std::vector<std::string>{"extension", "tabs"}));
  // The cast is unchecked and relies on "tabs" being hooked with this delegate type.
  auto* hooks = static_cast<const extensions::MessagingHooksDelegate*>(
      bindings.GetHooks("tabs"));
  // Hooks and bindings must share one messaging service object.
  EXPECT_EQ(hooks->messaging_service(), bindings.messaging_service());
}

}  // namespace
}  // namespace vireo
