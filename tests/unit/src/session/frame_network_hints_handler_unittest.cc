#include "src/session/frame_network_hints_handler.h"

#include <gtest/gtest.h>

#include "platform/base/files/file_path.h"
#include "platform/base/test/task_environment.h"
#include "platform/content/public/browser/browser_context.h"
#include "src/session/session_wrapper.h"

namespace vireo {
namespace {

class BareContext : public content::BrowserContext {
 public:
  base::FilePath GetPath() override { return base::FilePath(); }
  bool IsOffTheRecord() override { return true; }
};

// Without a session object a preconnect hint reaches no script at all:
// there is no isolate here, and the handler must not ask for one.
TEST(FrameNetworkHintsHandlerTest, APreconnectWithoutASessionDoesNothing) {
  base::test::TaskEnvironment task_environment;
  BareContext context;
  ASSERT_EQ(SessionWrapper::FromBrowserContext(&context), nullptr);
  for (bool allow_credentials : {true, false}) {
    FrameNetworkHintsHandler handler(/*render_process_id=*/1,
                                     /*render_frame_id=*/2, &context);
    handler.Preconnect(url::SchemeHostPort("https", "a.test", 443),
                       allow_credentials);
  }
  EXPECT_EQ(SessionWrapper::FromBrowserContext(&context), nullptr);
}

}  // namespace
}  // namespace vireo
