#include <gtest/gtest.h>

#include "platform/blink/renderer/page_script_class_sources.h"
#include "tests/support/node/node_test_environment.h"

namespace blink {
namespace {

// What a spare renderer compiles ahead is every page class's source whole,
// as the classes compile it: a cut or wrong text would not compile.
TEST(PageScriptWarmUpTest, CompilesEveryPageClassSource) {
  vireo::test::NodeTestEnvironment env;
  EXPECT_TRUE(WarmPageScriptClasses(env.isolate()));
}

}  // namespace
}  // namespace blink
