/*
 * Checks which frames hand out their PDF plugin element for printing, and which pass a print
 * request on as a message. Load builds a parent frame and a sub-frame on one isolate, and the
 * tests put the delegate's questions to them. The parent's URL decides the answer in the first
 * test, a PostMessageSupport registered for the sub-frame in the second.
 */
#include "src/renderer/print_render_frame_helper_delegate.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/blink/renderer/post_message_support.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/network/url/url_util.h"
#include "src/common/url_constants.h"
#include "tests/support/node/node_test_environment.h"

namespace vireo {
namespace {

class RecordingSupport : public blink::PostMessageSupport {
 public:
  void PostMessage(base::Value::Dict message) override {
    messages.push_back(std::move(message));
  }
  std::vector<base::Value::Dict> messages;
};

class PrintDelegateTest : public testing::Test {
 protected:
  // As every process of the runtime registers it.
  static void SetUpTestSuite() {
    // Makes GURL read these URLs as scheme plus host, so that the viewer's id is the host of its
    // address.
    url::AddStandardScheme(kRuntimeScheme, url::SCHEME_WITH_HOST);
  }

  // A frame at `parent_url` with a sub-frame whose document has a plugin
  // element.
  void Load(const std::string& parent_url) {
    parent_ = blink::WebLocalFrame::Create(env_.isolate(), &client_, nullptr);
    child_ =
        blink::WebLocalFrame::Create(env_.isolate(), &client_, parent_.get());
    std::string error;
    ASSERT_TRUE(
        parent_->LoadDocument(GURL(parent_url), "<iframe></iframe>", &error))
        << error;
    ASSERT_TRUE(child_->LoadDocument(
        GURL(parent_url + "/viewer"),
        "<div id=a></div><embed id=plugin type=application/pdf>", &error))
        << error;
  }
  void TearDown() override {
    // The sub-frame was created with a raw pointer to its parent, so it is destroyed first. A
    // second call finds both pointers empty and does nothing.
    child_.reset();
    parent_.reset();
  }

  test::NodeTestEnvironment env_;
  blink::WebLocalFrameClient client_;
  std::unique_ptr<blink::WebLocalFrame> parent_;
  std::unique_ptr<blink::WebLocalFrame> child_;
  PrintRenderFrameHelperDelegate delegate_;
};

TEST_F(PrintDelegateTest, OnlyTheViewersFramesAnswerTheirPluginElement) {
  const std::string viewer =
      std::string(kRuntimeScheme) + "://" + kPdfViewerExtensionId;
  // The second case keeps the viewer's scheme under another id, so a match on the scheme alone
  // would fail it.
  struct Case {
    std::string parent_url;
    bool found;
  } cases[] = {
      {viewer, true},
      {std::string(kRuntimeScheme) + "://" + std::string(32, 'a'), false},
      {"https://page.test", false},
  };
  for (const Case& c : cases) {
    Load(c.parent_url);
    v8::HandleScope scope(env_.isolate());
    v8::Local<v8::Object> element = delegate_.GetPdfElement(child_.get());
    EXPECT_EQ(!element.IsEmpty(), c.found) << c.parent_url;
    // A main frame has no viewer around it.
    EXPECT_TRUE(delegate_.GetPdfElement(parent_.get()).IsEmpty())
        << c.parent_url;
    // A div with id "a" stands ahead of the embed, so reading "plugin" back shows that the embed
    // was picked and not simply the first element.
    if (!element.IsEmpty()) {
      v8::Local<v8::Context> context = child_->document()->context();
      v8::Local<v8::Value> id;
      ASSERT_TRUE(element
                      ->Get(context, v8::String::NewFromUtf8Literal(
                                         env_.isolate(), "id"))
                      .ToLocal(&id));
      EXPECT_EQ(*v8::String::Utf8Value(env_.isolate(), id),
                std::string("plugin"));
    }
    // Load overwrites parent_ before child_, so without this the next round would destroy the old
    // parent while its sub-frame still exists.
    TearDown();
  }
}

TEST_F(PrintDelegateTest, AViewerFrameIsToldToPrintOthersPrintThemselves) {
  Load("https://page.test");
  EXPECT_FALSE(delegate_.OverridePrint(child_.get()));
  RecordingSupport support;
  blink::PostMessageSupport::SetForWebLocalFrame(child_.get(), &support);
  EXPECT_TRUE(delegate_.OverridePrint(child_.get()));
  ASSERT_EQ(support.messages.size(), 1u);
  EXPECT_EQ(support.messages[0].size(), 1u);
  const std::string* type = support.messages[0].FindString("type");
  EXPECT_EQ(type ? *type : std::string(), "print");
  // The frame outlives the local support object, so the registration is withdrawn before the test
  // returns.
  blink::PostMessageSupport::SetForWebLocalFrame(child_.get(), nullptr);
  EXPECT_FALSE(delegate_.OverridePrint(child_.get()));
}

}  // namespace
}  // namespace vireo
