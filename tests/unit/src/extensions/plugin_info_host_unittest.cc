#include "src/extensions/plugin_info_host.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/test/task_environment.h"
#include "platform/content/public/browser/plugin_service.h"
#include "platform/mojo/bindings/associated.h"
#include "platform/mojo/core/pipe_core.h"
#include "src/common/url_constants.h"

namespace vireo {
namespace {

using content::PluginService;
using content::WebPluginInfo;

// A plugin with one type, no file extensions and an empty description; the other fields keep their
// defaults.
WebPluginInfo Plugin(const std::u16string& name, const std::string& type) {
  WebPluginInfo info;
  info.name = name;
  info.mime_types.push_back({type, {}, ""});
  return info;
}

// A renderer's end of the interface over a real channel pair, with the
// browser's host bound on the other end.
class PluginInfoHostTest : public testing::Test {
 protected:
  PluginInfoHostTest() {
    // The service is shared by the whole process, so it is emptied before and after each test;
    // otherwise plugins from one test would answer lookups in the next.
    PluginService::GetInstance()->ResetForTesting();
    // Bound when the renderer's end asks for the interface, so asking again later gets a new host
    // with the same origin.
    browser_side_.AddAssociatedInterface(
        mojom::RendererSyncRequestIpc::Name_,
        base::BindRepeating(&PluginInfoHost::BindForTesting,
                            std::string("https://a.test")));
    renderer_side_.GetAssociatedInterface(&remote_);
  }
  ~PluginInfoHostTest() override {
    PluginService::GetInstance()->ResetForTesting();
  }

  // The reply to one lookup, or null when none came.
  std::unique_ptr<mojom::PluginLookupReply> Ask(
      const std::string& url,
      const std::string& type,
      const mojom::RequestOrigin& origin = {"https", "a.test", 443}) {
    // The callback writes into this local, so the loop has to run before the return.
    std::unique_ptr<mojom::PluginLookupReply> reply;
    remote_->Request(url, origin, type,
                     base::BindOnce(
                         [](std::unique_ptr<mojom::PluginLookupReply>* out,
                            std::unique_ptr<mojom::PluginLookupReply> answer) {
                           *out = std::move(answer);
                         },
                         &reply));
    task_environment_.RunUntilIdle();
    return reply;
  }

  // Declared first, so that it exists before the channels are made and outlives them.
  base::test::TaskEnvironment task_environment_;
  mojo::MessagePipe pipe_;
  // Takes its handle from pipe_, which must therefore be declared above the two channels.
  mojo::AssociatedInterfaceChannel renderer_side_{std::move(pipe_.handle0)};
  mojo::AssociatedInterfaceChannel browser_side_{std::move(pipe_.handle1)};
  mojo::AssociatedRemote<mojom::RendererSyncRequestIpc> remote_;
};

TEST_F(PluginInfoHostTest, TheBuiltInPluginComesFirst) {
  // Registered ahead of the built-in one on purpose: finding the built-in plugin at index 0 shows
  // that it is put in front and was not just the first to come.
  PluginService::GetInstance()->RegisterInternalPlugin(
      Plugin(u"other", "application/x-other"), false);
  RegisterBuiltInPlugins();
  std::vector<WebPluginInfo> list;
  PluginService::GetInstance()->GetPlugins(base::BindOnce(
      [](std::vector<WebPluginInfo>* out,
         const std::vector<WebPluginInfo>& plugins) { *out = plugins; },
      &list));
  task_environment_.RunUntilIdle();
  ASSERT_EQ(list.size(), 2u);
  const WebPluginInfo& pdf = list[0];
  EXPECT_EQ(pdf.type, 1);
  // The path is the viewer's extension id and not a file on disk.
  EXPECT_EQ(pdf.path.AsUTF8Unsafe(), kPdfViewerExtensionId);
  EXPECT_EQ(pdf.background_color, 0xFF262626u);
  ASSERT_EQ(pdf.mime_types.size(), 1u);
  EXPECT_EQ(pdf.mime_types[0].mime_type, "application/pdf");
  // The extension is stored without a dot.
  EXPECT_EQ(pdf.mime_types[0].file_extensions, std::vector<std::string>{"pdf"});
  EXPECT_FALSE(pdf.mime_types[0].description.empty());
  EXPECT_TRUE(pdf.version.empty() && pdf.desc.empty());
}

TEST_F(PluginInfoHostTest, LookupsOverTheInterface) {
  RegisterBuiltInPlugins();
  // The order of registration matters: for application/pdf the built-in plugin, this pattern and
  // the second PDF plugin would each match, and the first is expected.
  PluginService::GetInstance()->RegisterInternalPlugin(
      Plugin(u"any application", "application/*"), false);
  PluginService::GetInstance()->RegisterInternalPlugin(
      Plugin(u"second pdf", "application/pdf"), false);
  // `actual` is the type as the plugin declares it, which may be a pattern. Empty `name` and
  // `actual` mean that no plugin matched. The doc.PDF case also shows that the path's extension is
  // compared without regard to case.
  struct Case {
    std::string url;
    std::string type;
    std::string name;
    std::string actual;
  } cases[] = {
      // Several serve it: the first is told.
      {"https://a.test/d", "application/pdf", "Built-in PDF Viewer",
       "application/pdf"},
      // Matched by a pattern: the type matched is told.
      {"https://a.test/d", "application/x-thing", "any application",
       "application/*"},
      // No type: the path's extension.
      {"https://a.test/doc.PDF", "", "Built-in PDF Viewer", "application/pdf"},
      {"https://a.test/d", "text/plain", "", ""},
  };
  for (const Case& c : cases) {
    std::unique_ptr<mojom::PluginLookupReply> reply = Ask(c.url, c.type);
    // A lookup that matches nothing is still answered, so a null reply is a failure for each case.
    ASSERT_TRUE(reply) << c.type;
    EXPECT_EQ(reply->plugin.name, c.name) << c.type;
    EXPECT_EQ(reply->actual_mime_type, c.actual) << c.type;
  }
  std::unique_ptr<mojom::PluginLookupReply> pdf =
      Ask("https://a.test/d", "application/pdf");
  EXPECT_EQ(pdf->plugin.path, kPdfViewerExtensionId);
  // Types, extensions and descriptions travel as separate lists, with one item in each for the
  // plugin's single type.
  EXPECT_EQ(pdf->plugin.mime_types,
            std::vector<std::string>{"application/pdf"});
  EXPECT_EQ(pdf->plugin.mime_type_extensions, std::vector<std::string>{"pdf"});
  EXPECT_EQ(pdf->plugin.mime_type_descriptions,
            std::vector<std::string>{"Portable Document Format"});
  // Nothing matched: the empty description of a fresh reply.
  std::unique_ptr<mojom::PluginLookupReply> none =
      Ask("https://a.test/d", "text/plain");
  // This type and colour are the same as the built-in plugin's, so they can't tell a match from
  // none; the empty path, name and matched type can.
  EXPECT_EQ(none->plugin.type, 1u);
  EXPECT_EQ(none->plugin.background_color, 0xFF262626u);
  EXPECT_TRUE(none->plugin.path.empty() && none->plugin.mime_types.empty());
}

// The host's frame holds https://a.test: questions for any other origin
// find nothing, whatever the page embeds.
TEST_F(PluginInfoHostTest, OnlyTheFramesOwnOriginIsLookedUpFor) {
  RegisterBuiltInPlugins();
  // Port 0 is taken as the scheme's default, so https with 0 equals https with 443. Another port,
  // scheme or host makes another origin, as does an empty one.
  struct Case {
    mojom::RequestOrigin origin;
    bool found;
  } cases[] = {
      {{"https", "a.test", 443}, true},   {{"https", "a.test", 0}, true},
      {{"https", "a.test", 8443}, false}, {{"http", "a.test", 80}, false},
      {{"https", "b.test", 443}, false},  {{"", "", 0}, false},
  };
  for (const Case& c : cases) {
    // URL and type are the same in each case and would match the built-in plugin, so the origin
    // alone decides.
    std::unique_ptr<mojom::PluginLookupReply> reply =
        Ask("https://a.test/d.pdf", "application/pdf", c.origin);
    // A foreign origin gets a reply that names nothing; it is not left waiting.
    ASSERT_TRUE(reply) << c.origin.scheme << c.origin.host << c.origin.port;
    EXPECT_EQ(reply->actual_mime_type, c.found ? "application/pdf" : "")
        << c.origin.scheme << "://" << c.origin.host << ":" << c.origin.port;
  }
}

// The renderer goes while the list is still being made: its host goes with
// the pipe and the list's arrival answers nobody; a new host answers.
TEST_F(PluginInfoHostTest, AHostGoneBeforeTheListAnswersNothing) {
  RegisterBuiltInPlugins();
  bool answered = false;
  // Sent directly, since Ask() would run the loop and let the answer arrive.
  remote_->Request(
      "https://a.test/d", mojom::RequestOrigin{"https", "a.test", 443},
      "application/pdf",
      base::BindOnce(
          [](bool* out, std::unique_ptr<mojom::PluginLookupReply>) {
            *out = true;
          },
          &answered));
  // Closes the renderer's end before the loop has run, so the list can only arrive after the asker
  // is gone.
  remote_.reset();
  task_environment_.RunUntilIdle();
  EXPECT_FALSE(answered);
  // The browser's end still offers the interface and the plugins are still registered, so a new
  // host can answer.
  renderer_side_.GetAssociatedInterface(&remote_);
  std::unique_ptr<mojom::PluginLookupReply> reply =
      Ask("https://a.test/d", "application/pdf");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->actual_mime_type, "application/pdf");
}

}  // namespace
}  // namespace vireo
