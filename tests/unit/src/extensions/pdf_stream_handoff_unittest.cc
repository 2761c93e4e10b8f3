/*
 * Checks how a PDF response reaches the built-in viewer: SetUp installs InterceptPdfResponse as
 * the browser client's interceptor, a navigation in a real WebContents runs through it, and the
 * result is read back as the StreamContainer held for the main frame. The fixture's helpers open a
 * contents, load a URL and then look at the stream from two sides, directly through the stream
 * manager and through the extension function the viewer calls. Whether the viewer is enabled is
 * state of the shared browser context, so each test sets it before loading. Other tests skip the
 * interceptor and call the hand-off, frame lookup or menu functions directly.
 */
#include "src/extensions/pdf_stream_handoff.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "gtest/gtest.h"
#include "platform/base/files/file_util.h"
#include "platform/base/files/scoped_temp_dir.h"
#include "platform/base/json/json_reader.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/content/public/browser/context_menu_params.h"
#include "platform/content/public/browser/navigation_controller.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/content/public/common/content_client.h"
#include "platform/extensions/browser/extension_function.h"
#include "platform/extensions/browser/extension_function_dispatcher.h"
#include "platform/extensions/browser/extension_function_registry.h"
#include "platform/extensions/browser/extension_registry.h"
#include "platform/extensions/browser/pdf_viewer_stream_manager.h"
#include "platform/extensions/browser/viewer_manifest.h"
#include "platform/extensions/common/extension.h"
#include "platform/extensions/common/manifest_constants.h"
#include "platform/network/url/gurl.h"
#include "src/bridge/emitter_prototype.h"
#include "src/browser/app_browser_client.h"
#include "src/common/url_constants.h"
#include "src/contents/web_contents_wrapper.h"
#include "src/extensions/api/pdf_viewer_private_api.h"
#include "src/extensions/app_extension_delegates.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/node/node_test_environment.h"

namespace vireo {
namespace {

using extensions::ExtensionFunctionDispatcher;
using extensions::ResponseType;

// The least a browser context needs here: it has no folder of its own, so its path is empty, and
// it reports an ordinary session, not an off-the-record one.
class BareContext : public content::BrowserContext {
 public:
  base::FilePath GetPath() override { return base::FilePath(); }
  bool IsOffTheRecord() override { return false; }
};

// A contents loading local files, in a session whose built-in viewer can
// be turned on, with the response hand-off installed.
class PdfStreamHandoffTest : public testing::Test {
 protected:
  // The order matters: the emitter prototype and the browser client must be in place before a test
  // creates a contents, since Open may wrap it for script and Load goes through the client's
  // interceptor.
  void SetUp() override {
    v8::Local<v8::Object> prototype =
        env_.RunScript("require('events').EventEmitter.prototype")
            .As<v8::Object>();
    StoreEmitterPrototype(env_.isolate(), &prototype);
    content::SetContentClient(&content_client_);
    content_client_.set_browser_for_testing(&browser_client_);
    // The interceptor is set through a static function, so it is shared by the whole process and
    // not tied to browser_client_; TearDown has to clear it.
    AppBrowserClient::SetResponseInterceptor(&InterceptPdfResponse);
    // The function registry is a singleton that outlives each fixture, so a later test in the same
    // process finds the functions already there. One name stands for the whole group.
    if (!extensions::ExtensionFunctionRegistry::GetInstance().IsRegistered(
            "pdfViewerPrivate.getStreamInfo")) {
      RegisterPdfViewerFunctions();
    }
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    ASSERT_TRUE(base::WriteFile(temp_dir_.GetPath().Append("doc.pdf"),
                                "%PDF-1.4 a document"));
    ASSERT_TRUE(base::WriteFile(temp_dir_.GetPath().Append("page.html"),
                                "<p>page</p>"));
    std::string error;
    // The viewer is only built here, from the real manifest text and under its fixed ID. It does
    // nothing until a test adds it to the context's registry, which lets a test also run without
    // it.
    viewer_ = extensions::Extension::Create(
        temp_dir_.GetPath(), extensions::ManifestLocation::kComponent,
        std::move(base::JSONReader::Read(extensions::GetViewerManifestText())
                      ->GetDict()),
        0, &error, kPdfViewerExtensionId);
    ASSERT_TRUE(viewer_) << error;
  }

  // Script lets go of the contents first, and the collection and idle run let its wrapper be
  // finalized while the contents still exists. Only then is the contents destroyed, and the
  // process-wide hooks are cleared last because the contents may use them until it is gone.
  void TearDown() override {
    env_.RunScript("contents = undefined;");
    env_.CollectGarbage();
    env_.RunUntilIdle();
    contents_.reset();
    AppBrowserClient::SetResponseInterceptor(nullptr);
    content_client_.set_browser_for_testing(nullptr);
    content::SetContentClient(nullptr);
  }

  // Creates a fresh contents, replacing any earlier one. When wrapped, the script object is also
  // stored as the global "contents", which keeps it reachable and lets test scripts add listeners.
  // An unwrapped call leaves tab_id_ as it was.
  void Open(bool wrapped) {
    contents_ = content::WebContents::Create(
        content::WebContents::CreateParams(&context_));
    if (wrapped) {
      auto [object, wrapper] =
          WebContentsWrapper::GetOrCreateFor(env_.isolate(), contents_.get());
      ASSERT_TRUE(wrapper);
      tab_id_ = wrapper->id();
      env_.context()
          ->Global()
          ->Set(env_.context(),
                v8::String::NewFromUtf8Literal(env_.isolate(), "contents"),
                object)
          .Check();
    }
  }

  GURL FileUrl(const std::string& name) {
    return GURL("file://" + temp_dir_.GetPath().Append(name).value());
  }

  // For local files one idle run is enough to commit. A failed assertion here returns from this
  // helper only, so the calling test goes on.
  void Load(const GURL& url) {
    content::NavigationController::LoadURLParams load(url);
    contents_->GetController()->LoadURLWithParams(load);
    env_.RunUntilIdle();
    ASSERT_TRUE(contents_->GetController()->GetLastCommittedEntry());
  }

  // Loads until the frame's stream is there; a response from the network
  // arrives on another thread.
  void LoadUntilStream(const GURL& url) {
    content::NavigationController::LoadURLParams load(url);
    contents_->GetController()->LoadURLWithParams(load);
    // Waits up to 500 rounds of 10 ms, about five seconds, and leaves as soon as the stream
    // appears. Running out of rounds is not reported, so the caller must check MainStream itself.
    for (int i = 0; i < 500 && !MainStream(); ++i) {
      env_.RunUntilIdle();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  // Null both when the contents has no stream manager and when the manager holds nothing for the
  // main frame. The pointer belongs to the manager and must not be used after the frame navigates
  // away.
  extensions::StreamContainer* MainStream() {
    auto* manager =
        extensions::PdfViewerStreamManager::FromWebContents(contents_.get());
    return manager
               ? manager->GetStreamContainer(contents_->GetPrimaryMainFrame())
               : nullptr;
  }

  // Calls the function as if the main frame had made the call: the process and routing IDs are
  // what tie the request to a frame, and so to its stream. Needs an open contents.
  ExtensionFunctionDispatcher::TestResult StreamInfo() {
    scoped_refptr<extensions::ExtensionFunction> function =
        extensions::ExtensionFunctionRegistry::GetInstance().NewFunction(
            "pdfViewerPrivate.getStreamInfo");
    content::RenderFrameHost* frame = contents_->GetPrimaryMainFrame();
    function->set_source_process_id(frame->GetProcess()->GetID());
    function->set_source_routing_id(frame->GetRoutingID());
    return ExtensionFunctionDispatcher::RunFunctionForTesting(
        function, base::Value::List(), &context_, nullptr);
  }

  // Members are destroyed in reverse order, so the script environment goes last and the contents
  // goes before the context it was created with.
  test::NodeTestEnvironment env_;
  base::ScopedTempDir temp_dir_;
  content::ContentClient content_client_;
  AppBrowserClient browser_client_;
  BareContext context_;
  scoped_refptr<extensions::Extension> viewer_;
  std::unique_ptr<content::WebContents> contents_;
  // Stays -1 until a wrapped Open stores the wrapper's ID.
  int tab_id_ = -1;
};

TEST_F(PdfStreamHandoffTest, OnlyATopLevelPdfWithTheViewerIsHandedOver) {
  struct Case {
    const char* what;
    bool viewer;
    const char* file;
    bool handed_over;
  } cases[] = {
      {"a PDF with the viewer", true, "doc.pdf", true},
      {"a PDF in a session without it", false, "doc.pdf", false},
      {"a page with the viewer", true, "page.html", false},
  };
  for (const Case& c : cases) {
    auto* registry = extensions::ExtensionRegistry::Get(&context_);
    // The context is shared by all rows, so the viewer enabled for the first would otherwise still
    // be enabled in the second, which expects none.
    registry->RemoveEnabled(kPdfViewerExtensionId);
    if (c.viewer) {
      registry->AddEnabled(viewer_);
    }
    Open(/*wrapped=*/false);
    Load(FileUrl(c.file));
    EXPECT_EQ(MainStream() != nullptr, c.handed_over) << c.what;
    // The extension function must agree with the manager: without a stream it fails instead of
    // returning an empty result.
    EXPECT_EQ(StreamInfo().type,
              c.handed_over ? ResponseType::kSucceeded : ResponseType::kFailed)
        << c.what;
    contents_.reset();
  }
}

TEST_F(PdfStreamHandoffTest, TheViewerSeesTheResponseAndItsTab) {
  extensions::ExtensionRegistry::Get(&context_)->AddEnabled(viewer_);
  // No wrapper: no tab.
  Open(/*wrapped=*/false);
  Load(FileUrl("doc.pdf"));
  ASSERT_TRUE(MainStream());
  EXPECT_EQ(MainStream()->tab_id(), -1);
  contents_.reset();

  Open(/*wrapped=*/true);
  const GURL url = FileUrl("doc.pdf");
  Load(url);
  extensions::StreamContainer* stream = MainStream();
  ASSERT_TRUE(stream);
  EXPECT_EQ(contents_->GetContentsMimeType(), "application/pdf");
  EXPECT_EQ(stream->tab_id(), tab_id_);
  EXPECT_FALSE(stream->embedded());
  EXPECT_EQ(stream->extension_id(), kPdfViewerExtensionId);
  EXPECT_EQ(
      stream->handler_url().spec(),
      extensions::Extension::GetBaseURLFromExtensionId(kPdfViewerExtensionId)
              .spec() +
          "index.html");
  EXPECT_EQ(stream->original_url(), url);
  EXPECT_EQ(stream->response().body, "%PDF-1.4 a document");
  EXPECT_EQ(stream->response().mime_type, "application/pdf");
  // A local file has no HTTP response, so there are no header lines to pass on.
  EXPECT_TRUE(stream->response().headers.empty());
  EXPECT_EQ(extensions::PdfViewerStreamManager::FromWebContents(contents_.get())
                ->GetInternalId(contents_->GetPrimaryMainFrame())
                .size(),
            36u);

  ExtensionFunctionDispatcher::TestResult info = StreamInfo();
  ASSERT_EQ(info.type, ResponseType::kSucceeded) << info.error;
  const base::Value::Dict& dict = info.results[0].GetDict();
  EXPECT_EQ(*dict.FindString("originalUrl"), url.spec());
  EXPECT_EQ(*dict.FindString("streamUrl"), url.spec());
  EXPECT_EQ(dict.FindInt("tabId"), tab_id_);
  EXPECT_EQ(dict.FindBool("embedded"), false);

  // Another page in the frame ends the stream.
  Load(FileUrl("page.html"));
  EXPECT_EQ(contents_->GetContentsMimeType(), "text/html");
  EXPECT_FALSE(MainStream());
  EXPECT_EQ(StreamInfo().error, "No document stream for this frame.");
}

TEST_F(PdfStreamHandoffTest, TheViewerGetsTheResponseHeaders) {
  extensions::ExtensionRegistry::Get(&context_)->AddEnabled(viewer_);
  // The declared length of 8 matches the body "%PDF-1.7" exactly.
  test::LoopbackHttpServer server(
      "HTTP/1.1 200 OK\r\nContent-Type: application/pdf\r\n"
      "Content-Disposition: inline; filename=\"report.pdf\"\r\n"
      "X-Served-By: loopback\r\nContent-Length: 8\r\n"
      "Connection: close\r\n\r\n%PDF-1.7");
  Open(/*wrapped=*/true);
  LoadUntilStream(GURL(server.Url("/report")));
  extensions::StreamContainer* stream = MainStream();
  ASSERT_TRUE(stream);
  const std::string& headers = stream->response().headers;
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // check: the status line must come first.
  EXPECT_EQ(headers.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << headers;
  for (const char* line :
       {"Content-Type: application/pdf\r\n",
        "Content-Disposition: inline; filename=\"report.pdf\"\r\n",
        "X-Served-By: loopback\r\n"}) {
    // Each line is looked for with its line ending, so a value with something appended would not
    // match. The order of the headers is left open.
    EXPECT_NE(headers.find(line), std::string::npos) << line << headers;
  }
  EXPECT_EQ(stream->response().body, "%PDF-1.7");
}

// A stream with no frame, no enabled viewer or no handler page reaches no
// one: no container is kept.
TEST_F(PdfStreamHandoffTest, StreamsWithoutAHandlerAreDropped) {
  // Same manifest and same ID as the real viewer, with only the handler entry taken out, so that
  // row can differ from the first in nothing but the missing handler page.
  base::Value::Dict manifest = std::move(
      base::JSONReader::Read(extensions::GetViewerManifestText())->GetDict());
  manifest.Remove(extensions::manifest_keys::kMimeTypesHandler);
  std::string error;
  scoped_refptr<extensions::Extension> no_handler =
      extensions::Extension::Create(
          temp_dir_.GetPath(), extensions::ManifestLocation::kComponent,
          std::move(manifest), 0, &error, kPdfViewerExtensionId);
  ASSERT_TRUE(no_handler) << error;
  struct Case {
    const char* what;
    scoped_refptr<extensions::Extension> viewer;
    bool known_frame;
    bool kept;
  } cases[] = {
      {"the viewer", viewer_, true, true},
      {"no contents", viewer_, false, false},
      {"a disabled viewer", nullptr, true, false},
      {"no handler page", no_handler, true, false},
  };
  auto* registry = extensions::ExtensionRegistry::Get(&context_);
  for (const Case& c : cases) {
    registry->RemoveEnabled(kPdfViewerExtensionId);
    if (c.viewer) {
      registry->AddEnabled(c.viewer);
    }
    Open(/*wrapped=*/false);
    // An ordinary page gives the interceptor nothing to hand over, so any stream found below comes
    // from the direct SendMimeHandlerStream call.
    Load(FileUrl("page.html"));
    const int frame =
        c.known_frame ? contents_->GetPrimaryMainFrame()->GetFrameTreeNodeId()
                      : 999999;
    extensions::StreamResponse response;
    response.body = "%PDF-1.4";
    SendMimeHandlerStream(kPdfViewerExtensionId, "stream", false, frame,
                          std::move(response), FileUrl("doc.pdf"), "internal");
    EXPECT_EQ(MainStream() != nullptr, c.kept) << c.what;
    contents_.reset();
  }
}

// Only a frame showing its own PDF's stream gets the viewer for a child
// frame, and only for that document's URL.
TEST_F(PdfStreamHandoffTest, TheViewerFrameIsOnlyForTheEmbeddingDocument) {
  extensions::ExtensionRegistry::Get(&context_)->AddEnabled(viewer_);
  Open(/*wrapped=*/true);
  const GURL url = FileUrl("doc.pdf");
  Load(url);
  content::RenderFrameHost* main = contents_->GetPrimaryMainFrame();
  ASSERT_TRUE(MainStream());
  EXPECT_EQ(ViewerFrameUrl(main, url), MainStream()->handler_url());
  EXPECT_FALSE(ViewerFrameUrl(main, FileUrl("page.html")).is_valid());
  EXPECT_FALSE(ViewerFrameUrl(nullptr, url).is_valid());
  // A top frame has no embedder to draw the pages from.
  EXPECT_FALSE(ViewerPageFor(main->GetFrameTreeNodeId()));

  Load(FileUrl("page.html"));
  // The frame is fetched again because a navigation may replace the frame host, which would leave
  // the earlier pointer stale. The URL is the one that matched before; only the stream is gone.
  EXPECT_FALSE(
      ViewerFrameUrl(contents_->GetPrimaryMainFrame(), url).is_valid());
}

// The viewer's menu requests reach the page's script object when it has
// one, and count as handled either way; messaging sees a tab only there.
TEST_F(PdfStreamHandoffTest, ViewerMenusReachThePagesScriptObject) {
  content::ContextMenuParams params;
  params.x = 7;
  for (bool wrapped : {false, true}) {
    Open(wrapped);
    std::optional<base::Value::Dict> tab =
        AppMessagingDelegate().GetTabInfo(contents_.get());
    ASSERT_EQ(tab.has_value(), wrapped);
    if (tab) {
      EXPECT_EQ(tab->FindInt("id"), tab_id_);
      // Untitled: an empty title.
      const std::string* title = tab->FindString("title");
      // A missing title gives null, so the key's presence is checked apart from its being empty.
      ASSERT_TRUE(title);
      EXPECT_EQ(*title, "");
    }
    if (wrapped) {
      // The listener records the x of each event, so one delivered menu leaves the list as [7],
      // and a second delivery would fail the length check.
      env_.RunScript(
          "globalThis.menus = [];"
          "contents.on('context-menu', (event, p) => menus.push(p.x));");
    }
    EXPECT_TRUE(AppViewerGuestDelegate().HandleContextMenu(
        contents_->GetPrimaryMainFrame(), params));
    if (wrapped) {
      EXPECT_TRUE(
          env_.RunScript("menus.length === 1 && menus[0] === 7")->IsTrue());
    }
    contents_.reset();
  }
  // A frame that is no viewer's is not the viewer's to answer.
  Open(/*wrapped=*/false);
  // Asked directly, the function answers false for a plain frame, while the delegate above
  // returned true even without a script object.
  EXPECT_FALSE(
      HandleViewerContextMenu(contents_->GetPrimaryMainFrame(), params));
}

}  // namespace
}  // namespace vireo
