/*
 * Calls the viewer's private extension functions and the AppPdfDocumentClient entry points on a
 * real contents. Call() takes a function from the registry, gives it the main frame's ids and runs
 * it with arguments written as JSON; restriction changes come back through a script listener whose
 * count Heard() reads. The fixture loads a plain HTML page and installs no response interceptor,
 * so a test that needs a PDF document or a stream sets up that state by hand.
 */
#include "src/extensions/api/pdf_viewer_private_api.h"

#include <memory>
#include <optional>
#include <string>

#include "gtest/gtest.h"
#include "platform/base/files/file_util.h"
#include "platform/base/files/scoped_temp_dir.h"
#include "platform/base/json/json_reader.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/content/public/browser/navigation_controller.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/content/public/common/content_client.h"
#include "platform/extensions/browser/extension_function.h"
#include "platform/extensions/browser/extension_function_dispatcher.h"
#include "platform/extensions/browser/extension_function_registry.h"
#include "platform/extensions/browser/pdf_viewer_stream_manager.h"
#include "platform/extensions/common/extension.h"
#include "platform/network/url/gurl.h"
#include "src/bridge/emitter_prototype.h"
#include "src/browser/app_browser_client.h"
#include "src/contents/web_contents_wrapper.h"
#include "tests/support/node/node_test_environment.h"

namespace vireo {
namespace {

using extensions::ExtensionFunctionDispatcher;
using extensions::ResponseType;

class BareContext : public content::BrowserContext {
 public:
  base::FilePath GetPath() override { return base::FilePath(); }
  bool IsOffTheRecord() override { return true; }
};

class PdfViewerPrivateTest : public testing::Test {
 protected:
  void SetUp() override {
    v8::Local<v8::Object> prototype =
        env_.RunScript("require('events').EventEmitter.prototype")
            .As<v8::Object>();
    StoreEmitterPrototype(env_.isolate(), &prototype);
    content::SetContentClient(&content_client_);
    content_client_.set_browser_for_testing(&browser_client_);
    // Registered once for the process, since the registry outlives the fixture.
    if (!extensions::ExtensionFunctionRegistry::GetInstance().IsRegistered(
            "pdfViewerPrivate.setPdfDocumentTitle")) {
      RegisterPdfViewerFunctions();
    }
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    base::FilePath page = temp_dir_.GetPath().Append("page.html");
    ASSERT_TRUE(base::WriteFile(page, "<p>doc</p>"));
    contents_ = content::WebContents::Create(
        content::WebContents::CreateParams(&context_));
    auto [object, wrapper] =
        WebContentsWrapper::GetOrCreateFor(env_.isolate(), contents_.get());
    ASSERT_TRUE(wrapper);
    // Held by a global so that the object, and the listener added to it below, live through the
    // test.
    env_.context()
        ->Global()
        ->Set(env_.context(),
              v8::String::NewFromUtf8Literal(env_.isolate(), "contents"),
              object)
        .Check();
    // Listening starts before the load, so an event sent while the page loads would be counted
    // too; the restrictions test relies on finding zero.
    env_.RunScript(
        "globalThis.heard = 0;"
        "contents.on('restrictions-change', () => { heard++; });");
    // The tests need a live main frame, and the title test a committed entry whose title can
    // change.
    content::NavigationController::LoadURLParams load(
        GURL("file://" + page.value()));
    contents_->GetController()->LoadURLWithParams(load);
    env_.RunUntilIdle();
    ASSERT_TRUE(contents_->GetController()->GetLastCommittedEntry());
  }

  void TearDown() override {
    // Script lets go of the object before the native contents is destroyed.
    env_.RunScript("contents = undefined;");
    env_.CollectGarbage();
    env_.RunUntilIdle();
    contents_.reset();
    // Both pointers lead to members of this fixture and would dangle once it is gone.
    content_client_.set_browser_for_testing(nullptr);
    content::SetContentClient(nullptr);
  }

  // Calls `name` as the viewer page in the contents' main frame, or from
  // no frame.
  ExtensionFunctionDispatcher::TestResult Call(const std::string& name,
                                               const std::string& args,
                                               bool from_frame = true) {
    // A new function object for each call, because the ids, arguments and result belong to one
    // call.
    scoped_refptr<extensions::ExtensionFunction> function =
        extensions::ExtensionFunctionRegistry::GetInstance().NewFunction(name);
    EXPECT_TRUE(function) << name;
    // With from_frame false the ids stay unset, and the function has no frame to act on.
    if (from_frame) {
      content::RenderFrameHost* frame = contents_->GetPrimaryMainFrame();
      function->set_source_process_id(frame->GetProcess()->GetID());
      function->set_source_routing_id(frame->GetRoutingID());
    }
    // `args` has to be a valid JSON list with one item for each parameter, such as ["Report"] or
    // [5].
    return ExtensionFunctionDispatcher::RunFunctionForTesting(
        function, std::move(base::JSONReader::Read(args)->GetList()), &context_,
        nullptr);
  }

  int Heard() {
    return env_.RunScript("heard")->Int32Value(env_.context()).FromJust();
  }

  test::NodeTestEnvironment env_;
  base::ScopedTempDir temp_dir_;
  content::ContentClient content_client_;
  AppBrowserClient browser_client_;
  BareContext context_;
  // Last, so destroyed first if TearDown has not already done it: it was created on context_.
  std::unique_ptr<content::WebContents> contents_;
};

TEST_F(PdfViewerPrivateTest, LocalFileQueryAndUnsupportedRequest) {
  // With no domain allowed the answer is false for web and file URLs alike. Text that is no URL
  // also gets a plain false, not an error.
  for (const char* url : {"https://a.test/doc.pdf", "http://a.test/doc.pdf",
                          "file:///doc.pdf", "not a url"}) {
    ExtensionFunctionDispatcher::TestResult result =
        Call("pdfViewerPrivate.isAllowedLocalFileAccess",
             std::string("[\"") + url + "\"]");
    ASSERT_EQ(result.type, ResponseType::kSucceeded) << url;
    EXPECT_EQ(result.results[0], base::Value(false)) << url;
  }
  // The rule itself, with a domain allowed.
  EXPECT_TRUE(
      IsUrlAllowedToEmbedLocalFiles(GURL("https://docs.a.test/x"), {"a.test"}));
  // The match is on whole labels of the host: docs.a.test lies under a.test, while bada.test
  // merely ends in the same letters.
  EXPECT_FALSE(
      IsUrlAllowedToEmbedLocalFiles(GURL("https://bada.test/x"), {"a.test"}));
  // The host is allowed but the scheme is not, so a domain on the list is still refused over http.
  EXPECT_FALSE(
      IsUrlAllowedToEmbedLocalFiles(GURL("http://a.test/x"), {"a.test"}));
  // The function is registered and answers, but with an error; a viewer that calls it is not
  // treated as sending a bad message.
  EXPECT_EQ(Call("pdfViewerPrivate.setPdfOcrPref", "[true]").error,
            "Not supported");
  // A number where a string is expected counts as a malformed message, unlike the odd strings
  // above, which were answered.
  EXPECT_TRUE(
      Call("pdfViewerPrivate.isAllowedLocalFileAccess", "[1]").bad_message);
}

TEST_F(PdfViewerPrivateTest, TheTitleIsSetOnlyFromAPdfDocument) {
  // The entry stays the last committed one throughout, as the test navigates nowhere else.
  content::NavigationEntry* entry =
      contents_->GetController()->GetLastCommittedEntry();
  const std::u16string before = entry->GetTitle();
  // The page is still text/html, so a well-formed call from a real frame is refused, and the title
  // must be untouched.
  ExtensionFunctionDispatcher::TestResult refused =
      Call("pdfViewerPrivate.setPdfDocumentTitle", R"(["Report"])");
  EXPECT_TRUE(refused.bad_message);
  EXPECT_EQ(entry->GetTitle(), before);

  // Set by hand to stand for a PDF load. From here on the refusals have other causes than the
  // document's type.
  contents_->set_contents_mime_type("application/pdf");
  // Without a frame there is no document to name: the call gives an error text, of which only the
  // length is checked.
  EXPECT_EQ(Call("pdfViewerPrivate.setPdfDocumentTitle", R"(["Report"])",
                 /*from_frame=*/false)
                .error.size(),
            36u);
  EXPECT_TRUE(Call("pdfViewerPrivate.setPdfDocumentTitle", "[5]").bad_message);
  ExtensionFunctionDispatcher::TestResult set =
      Call("pdfViewerPrivate.setPdfDocumentTitle", R"(["Report"])");
  EXPECT_EQ(set.type, ResponseType::kSucceeded);
  // The title lands on the committed navigation entry, the one read before the refusal above.
  EXPECT_EQ(entry->GetTitle(), u"Report");
}

TEST_F(PdfViewerPrivateTest, RestrictionsReachThePageUnlessIgnored) {
  content::RenderFrameHost* frame = contents_->GetPrimaryMainFrame();
  // The value is 9. Bit 8 in it keeps the change from the page, although bit 1 is set too; the
  // next call sends 1 alone and is heard. Expected counts: 0, then 1.
  AppPdfDocumentClient::UpdateContentRestrictions(frame, 8 | 1);
  EXPECT_EQ(Heard(), 0);
  AppPdfDocumentClient::UpdateContentRestrictions(frame, 1);
  EXPECT_EQ(Heard(), 1);
  // A null frame is accepted and sends nothing, so the count stays at 1.
  AppPdfDocumentClient::UpdateContentRestrictions(nullptr, 1);
  EXPECT_EQ(Heard(), 1);
}

TEST_F(PdfViewerPrivateTest, CanSaveIsKeptForTheEmbeddingFrame) {
  content::RenderFrameHost* main = contents_->GetPrimaryMainFrame();
  // Gives the main frame a child, as a page embedding the viewer would have; the idle run lets it
  // come into being.
  contents_->OnDocumentChildFrame(main, "viewer", GURL("about:blank"));
  env_.RunUntilIdle();
  content::RenderFrameHost* viewer = nullptr;
  // The walk also visits the main frame itself, which has to be skipped to find the child.
  main->ForEachRenderFrameHost([&](content::RenderFrameHost* frame) {
    if (frame != main) {
      viewer = frame;
    }
  });
  ASSERT_TRUE(viewer);
  // No manager yet: nothing to record, no container.
  AppPdfDocumentClient::SetPluginCanSave(viewer, true);
  EXPECT_FALSE(AppPdfDocumentClient::GetStreamContainer(main));

  auto* manager = extensions::PdfViewerStreamManager::GetOrCreateForWebContents(
      contents_.get());
  // Filed under the embedding frame, without a load. The manager owns the container, so the test
  // keeps only a weak pointer to it.
  manager->AddStreamContainer(main,
                              std::make_unique<extensions::StreamContainer>(
                                  GURL("https://a.test/doc.pdf")));
  base::WeakPtr<extensions::StreamContainer> container =
      AppPdfDocumentClient::GetStreamContainer(main);
  ASSERT_TRUE(container);
  EXPECT_EQ(container->original_url(), GURL("https://a.test/doc.pdf"));
  // The lookup goes by the exact frame: the child has no container, though its parent has.
  EXPECT_FALSE(AppPdfDocumentClient::GetStreamContainer(viewer));
  // Sent by the child and recorded on its parent's container.
  AppPdfDocumentClient::SetPluginCanSave(viewer, true);
  EXPECT_TRUE(container->can_save());
  // The top frame embeds nothing: its notice is dropped.
  AppPdfDocumentClient::SetPluginCanSave(main, false);
  // Had the false been taken as news about the main frame's own container, the flag would have
  // been cleared.
  EXPECT_TRUE(container->can_save());
}

}  // namespace
}  // namespace vireo
