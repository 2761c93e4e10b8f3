/*
 * Checks who hears a page's print() call. The delegate set on the frame's print request is asked
 * first, and the frame asks the browser for its print interface when there is no delegate or the
 * delegate declines. Each case builds its own client, frame and optional delegate, loads a
 * document, runs print() and compares two counters: one kept in the client, one kept in the test
 * and raised by the delegate through a pointer.
 */
#include "platform/blink/renderer/page_print_request.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/blink/public/common/printing/print_manager_host_ipc.h"
#include "platform/blink/renderer/print_render_frame_helper_delegate.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "tests/support/node/node_test_environment.h"

namespace blink {
namespace {

// Counts the frame's asks for the browser's print interface.
class PrintFrameClient : public WebLocalFrameClient {
 public:
  bool BindBrowserInterface(const std::string& name,
                            mojo::ScopedMessagePipeHandle /*pipe*/) override {
    if (name == mojom::PrintManagerHost::Name_) {
      ++print_requests;
    }
    return false;
  }
  int print_requests = 0;
};

class AnsweringDelegate : public PrintRenderFrameHelperDelegate {
 public:
  AnsweringDelegate(bool overrides, int* asked)
      : overrides_(overrides), asked_(asked) {}
  v8::Local<v8::Object> GetPdfElement(WebLocalFrame*) override { return {}; }
  bool OverridePrint(WebLocalFrame*) override {
    ++*asked_;
    return overrides_;
  }

 private:
  const bool overrides_;
  // Points into the test, because the delegate itself is handed over to the frame's print request
  // and the count must be readable afterwards.
  int* const asked_;
};

TEST(PagePrintRequestTest, TheDelegateMayHandleAPrintBeforeTheBrowserHears) {
  vireo::test::NodeTestEnvironment env;
  struct Case {
    const char* what;
    bool has_delegate;
    bool overrides;
    int browser_requests;
  } cases[] = {
      {"no delegate", false, false, 1},
      {"delegate prints the frame", true, false, 1},
      {"delegate handles it", true, true, 0},
  };
  for (const Case& c : cases) {
    PrintFrameClient client;
    std::unique_ptr<WebLocalFrame> frame =
        WebLocalFrame::Create(env.isolate(), &client, nullptr);
    int asked = 0;
    if (c.has_delegate) {
      frame->print_request()->SetDelegate(
          std::make_unique<AnsweringDelegate>(c.overrides, &asked));
    }
    std::string error;
    ASSERT_TRUE(
        frame->LoadDocument(GURL("https://page.test/"), "<p>Hi</p>", &error))
        << error;
    v8::HandleScope scope(env.isolate());
    frame->ExecuteScript("print()");
    // A delegate that returns false gives one ask on both sides; one that returns true leaves the
    // browser's count at 0.
    EXPECT_EQ(client.print_requests, c.browser_requests) << c.what;
    EXPECT_EQ(asked, c.has_delegate ? 1 : 0) << c.what;
  }
}

}  // namespace
}  // namespace blink
