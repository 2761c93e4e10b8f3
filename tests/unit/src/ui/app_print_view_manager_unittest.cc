/*
 * Checks how printing picks a printer, a resolution and a frame, and how the print manager of a
 * contents treats renderer requests while it makes a PDF. The fixture stands in for the PDF
 * backend: it keeps each job's callback, so a test decides when a job ends and what the renderer
 * hears before and after. Requests travel through a real remote bound to the main frame, and
 * refusals are read from captured error logs and bad messages. Printers, log sink, journal and PDF
 * hook are shared by the whole process, so the fixtures reset them.
 */
#include "src/ui/printing/app_print_view_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/logging.h"
#include "platform/base/platform_journal.h"
#include "platform/base/run_loop.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/test/task_environment.h"
#include "platform/content/public/browser/print_to_pdf.h"
#include "platform/content/public/test/mock_render_process_host.h"
#include "platform/content/public/test/test_render_frame_host.h"
#include "platform/content/public/test/test_web_contents.h"
#include "platform/extensions/browser/pdf_viewer_stream_manager.h"
#include "platform/extensions/common/extension.h"
#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/printing/print_backend.h"
#include "src/common/url_constants.h"
#include "src/ui/printing/printing_names.h"

namespace vireo {
namespace {

printing::PrinterBasicInfo Printer(const std::string& name,
                                   const std::string& resolution = "",
                                   bool is_default = false) {
  printing::PrinterBasicInfo info;
  info.printer_name = name;
  info.display_name = name;
  info.is_default = is_default;
  // An empty resolution leaves the option out altogether, as for a printer that reports none.
  if (!resolution.empty()) {
    info.options["printer-resolution-default"] = resolution;
  }
  return info;
}

class PrinterResolutionTest : public testing::Test {
 protected:
  // The printer list is global and would otherwise leak into later tests.
  void TearDown() override { printing::ClearPrintersForTesting(); }
};

// A pair gives both axes and a single number counts for both, so "1200dpi" is 1200 by 1200.
// "0x-5dpi" still reads as a pair and yields zeros, not the fallback. Another unit, a missing
// option and an unknown printer all give 300 by 300.
TEST_F(PrinterResolutionTest, TheDestinationsResolutionElse300) {
  printing::SetPrintersForTesting(
      {Printer("pair", "600x300dpi"), Printer("one", "1200dpi"),
       Printer("odd", "0x-5dpi"), Printer("dots", "100x100dpc"),
       Printer("plain")},
      printing::mojom::ResultCode::kSuccess);
  const std::pair<const char*, std::pair<int, int>> cases[] = {
      {"pair", {600, 300}}, {"one", {1200, 1200}}, {"odd", {0, 0}},
      {"dots", {300, 300}}, {"plain", {300, 300}}, {"unknown", {300, 300}},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(GetPrinterDpi(base::UTF8ToUTF16(name)), expected) << name;
  }
}

// Exactly one of device and error is filled in. An empty request takes the default printer, else
// the first in the list; a name must match a listed printer. A failed enumeration is an error even
// though the list holds a printer.
TEST_F(PrinterResolutionTest, NamesResolveToAPrinterOrAReason) {
  struct Case {
    const char* what;
    printing::PrinterList printers;
    printing::mojom::ResultCode result;
    const char* requested;
    const char* device;
    const char* error;
  } cases[] = {
      {"default",
       {Printer("A"), Printer("P1", "", true)},
       printing::mojom::ResultCode::kSuccess,
       "",
       "P1",
       ""},
      {"first without a default",
       {Printer("A"), Printer("B")},
       printing::mojom::ResultCode::kSuccess,
       "",
       "A",
       ""},
      {"none",
       {},
       printing::mojom::ResultCode::kSuccess,
       "",
       "",
       "No printer is available for printing"},
      {"failed enumeration",
       {Printer("A")},
       printing::mojom::ResultCode::kFailed,
       "",
       "",
       "Failed to enumerate printers"},
      {"valid name",
       {Printer("A"), Printer("B")},
       printing::mojom::ResultCode::kSuccess,
       "B",
       "B",
       ""},
      {"invalid name",
       {Printer("A")},
       printing::mojom::ResultCode::kSuccess,
       "Z",
       "",
       "Invalid deviceName provided"},
  };
  for (const Case& c : cases) {
    printing::SetPrintersForTesting(c.printers, c.result);
    PrinterNameResult result =
        ResolvePrinterDeviceName(base::UTF8ToUTF16(c.requested));
    EXPECT_EQ(base::UTF16ToUTF8(result.device_name), c.device) << c.what;
    EXPECT_EQ(result.error, c.error) << c.what;
  }
}

using blink::mojom::PrintManagerHost;
using blink::mojom::PrintParams;

// A contents with a main frame and a sub-frame, its manager, and PDF jobs
// held until the test completes them.
class PrintViewManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    contents_.set_primary_main_frame(&main_);
    contents_.AttachFrame(&main_);
    contents_.AttachFrame(&child_);
    manager_ = std::make_unique<AppPrintViewManager>(&contents_);
    // Holds the callback instead of printing, and returns true so the job counts as started.
    // Callbacks stay in `jobs_` in starting order, also after they have run.
    content::SetPrintFrameToPdfForTesting(base::BindRepeating(
        [](std::vector<content::PrintToPdfCallback>* jobs,
           content::RenderFrameHost*, const print_to_pdf::PrintPagesParams&,
           content::PrintToPdfCallback callback) {
          jobs->push_back(std::move(callback));
          return true;
        },
        &jobs_));
    // The sink captures this fixture, so TearDown has to put the previous one back before the
    // fixture goes away.
    previous_sink_ = logging::SetLogSink(
        [this](logging::LogSeverity severity, const std::string& message) {
          if (severity == logging::LOGGING_ERROR) {
            errors_.push_back(message);
          }
        });
    // Drops what an earlier test left in the global records, since tests here compare them whole
    // or expect them to be empty.
    mojo::TakeBadMessagesForTesting();
    base::PlatformJournal::ClearForTesting();
  }
  void TearDown() override {
    // The manager goes first, and the tasks it leaves behind run while the hook, the sink and the
    // frames still exist.
    manager_.reset();
    base::RunLoop().RunUntilIdle();
    content::SetPrintFrameToPdfForTesting({});
    logging::SetLogSink(previous_sink_);
    contents_.DetachFrame(&child_);
    contents_.DetachFrame(&main_);
    contents_.set_primary_main_frame(nullptr);
  }

  // Starts a PDF job under `cookie`; its answers go to `answers`.
  void StartJob(int cookie, std::vector<std::string>* answers) {
    print_to_pdf::PrintPagesParams params;
    params.document_cookie = cookie;
    manager_->PrintToPdf(
        &main_, params,
        base::BindOnce(
            [](std::vector<std::string>* answers, int status,
               std::string data) {
              // Status and data are joined by a colon, so a success reads "0:%PDF-one" and a
              // failure without data "5:".
              answers->push_back(std::to_string(status) + ":" + data);
            },
            answers));
  }

  void Bind(mojo::Remote<PrintManagerHost>* remote) {
    // The binding names only the frame; the manager has to be found from it, so it must already
    // exist for the main frame's contents.
    content::PrintViewManagerBase::BindPrintManagerHost(
        &main_, remote->BindNewPipeAndPassReceiver());
  }

  // What the renderer hears back for the default settings.
  PrintParams DefaultSettings(mojo::Remote<PrintManagerHost>& remote) {
    PrintParams answer;
    // -1 means that no reply came. A refusal does reply, with cookie 0, so the two stay distinct.
    answer.document_cookie = -1;
    remote->GetDefaultPrintSettings(base::BindOnce(
        [](PrintParams* out, const PrintParams& params) { *out = params; },
        &answer));
    // The reply writes through a pointer to the local `answer`, so it has to arrive before this
    // returns.
    base::RunLoop().RunUntilIdle();
    return answer;
  }
  PrintParams ScriptedPrint(mojo::Remote<PrintManagerHost>& remote,
                            int cookie) {
    PrintParams answer;
    answer.document_cookie = -1;
    remote->ScriptedPrint(
        cookie, base::BindOnce([](PrintParams* out,
                                  const PrintParams& params) { *out = params; },
                               &answer));
    base::RunLoop().RunUntilIdle();
    return answer;
  }

  // Declared first and so destroyed last: the members below may need its task queue. The frames
  // likewise follow the process they point to.
  base::test::TaskEnvironment env_;
  content::MockRenderProcessHost process_{41};
  content::TestRenderFrameHost main_{&process_, 1};
  content::TestRenderFrameHost child_{&process_, 2};
  content::TestWebContents contents_;
  std::unique_ptr<AppPrintViewManager> manager_;
  std::vector<content::PrintToPdfCallback> jobs_;
  std::vector<std::string> errors_;
  logging::LogSink previous_sink_;
};

// Two jobs share cookie 7. The end of the first clears both entries from the list, yet the second
// still delivers its own answer when it ends later.
TEST_F(PrintViewManagerTest, AJobsCompletionRemovesEveryEntryOfItsCookie) {
  std::vector<std::string> first;
  std::vector<std::string> second;
  StartJob(7, &first);
  StartJob(7, &second);
  ASSERT_EQ(jobs_.size(), 2u);
  EXPECT_EQ(manager_->job_cookies(), (std::vector<int>{7, 7}));
  std::move(jobs_[0]).Run(0, "%PDF-one");
  EXPECT_TRUE(manager_->job_cookies().empty());
  EXPECT_EQ(first, (std::vector<std::string>{"0:%PDF-one"}));
  std::move(jobs_[1]).Run(5, "");
  EXPECT_EQ(second, (std::vector<std::string>{"5:"}));

  // A manager gone first answers nobody.
  std::vector<std::string> late;
  StartJob(9, &late);
  // The job outlives the manager here. Its callback must neither touch the destroyed manager nor
  // answer the caller.
  manager_.reset();
  std::move(jobs_[2]).Run(0, "%PDF-late");
  EXPECT_TRUE(late.empty());
}

// Running jobs are told apart by cookie alone, so two conversions of the same empty settings must
// still get different ones, both above 0.
TEST_F(PrintViewManagerTest, ConversionsNameEachPrintWithItsOwnCookie) {
  auto first = print_to_pdf::GetPrintPagesParams({});
  auto second = print_to_pdf::GetPrintPagesParams({});
  const int a = std::get<print_to_pdf::PrintPagesParams>(first).document_cookie;
  const int b =
      std::get<print_to_pdf::PrintPagesParams>(second).document_cookie;
  EXPECT_GT(a, 0);
  EXPECT_GT(b, 0);
  EXPECT_NE(a, b);
}

// Follows one remote before, during and after a job. Idle, the base answers with a positive cookie
// and filled fields; with a job running, the manager itself replies with cookie 0 and no fields,
// and logs an error.
TEST_F(PrintViewManagerTest, RequestsDuringAJobAreAnsweredLocally) {
  mojo::Remote<PrintManagerHost> remote;
  Bind(&remote);
  PrintParams before = DefaultSettings(remote);
  EXPECT_GT(before.document_cookie, 0);
  EXPECT_FALSE(before.fields.empty());
  EXPECT_TRUE(errors_.empty());

  std::vector<std::string> answers;
  StartJob(7, &answers);
  PrintParams during = DefaultSettings(remote);
  EXPECT_EQ(during.document_cookie, 0);
  EXPECT_TRUE(during.fields.empty());
  EXPECT_EQ(errors_,
            (std::vector<std::string>{printing_names::kBusyWithPdfJob}));

  // The job's cookie is answered here and shows no dialog; another goes
  // to the base, which asks the dialog and answers under that cookie.
  EXPECT_EQ(ScriptedPrint(remote, 7).document_cookie, 0);
  // The refused scripted print adds the second error. The count then stays at 2 to the end, which
  // shows that the later requests were not refused.
  EXPECT_EQ(errors_.size(), 2u);
  EXPECT_FALSE(base::PlatformJournal::ContainsForTesting("print.dialog("));
  PrintParams other = ScriptedPrint(remote, 8);
  EXPECT_EQ(other.document_cookie, 8);
  EXPECT_FALSE(other.fields.empty());
  EXPECT_TRUE(base::PlatformJournal::ContainsForTesting("print.dialog("));
  EXPECT_EQ(errors_.size(), 2u);

  // Ending the only job empties the cookie list, so default settings come from the base again,
  // under a new cookie.
  std::move(jobs_[0]).Run(0, "%PDF-");
  PrintParams after = DefaultSettings(remote);
  EXPECT_GT(after.document_cookie, 0);
  EXPECT_NE(after.document_cookie, before.document_cookie);
  EXPECT_EQ(errors_.size(), 2u);
  EXPECT_TRUE(mojo::TakeBadMessagesForTesting().empty());
}

// Each of the three preview calls must report its own message. The setup call also expects a
// reply, and `answered` shows that none is sent.
TEST_F(PrintViewManagerTest, PreviewRequestsAreBadMessages) {
  struct Case {
    const char* what;
    void (*send)(mojo::Remote<PrintManagerHost>&, bool* answered);
    const char* bad_message;
  } cases[] = {
      {"setup",
       [](mojo::Remote<PrintManagerHost>& remote, bool* answered) {
         remote->SetupScriptedPrintPreview(base::BindOnce(
             [](bool* answered) { *answered = true; }, answered));
       },
       printing_names::kSetupPreviewRefused},
      {"show",
       [](mojo::Remote<PrintManagerHost>& remote, bool*) {
         remote->ShowScriptedPrintPreview(true);
       },
       printing_names::kShowPreviewRefused},
      {"request",
       [](mojo::Remote<PrintManagerHost>& remote, bool*) {
         remote->RequestPrintPreview(true, false);
       },
       printing_names::kPreviewRefused},
  };
  for (const Case& c : cases) {
    // A new pipe for each case keeps one refusal from affecting the next.
    mojo::Remote<PrintManagerHost> remote;
    Bind(&remote);
    bool answered = false;
    c.send(remote, &answered);
    base::RunLoop().RunUntilIdle();
    // Taking the messages also empties the record, so each case sees just its own.
    EXPECT_EQ(mojo::TakeBadMessagesForTesting(),
              (std::vector<std::string>{c.bad_message}))
        << c.what;
    EXPECT_FALSE(answered) << c.what;
  }

  mojo::Remote<PrintManagerHost> remote;
  Bind(&remote);
  // Unset until a reply comes, so an answer of false differs from silence. This call is
  // legitimate: it gets a reply and reports no bad message.
  std::optional<bool> cancelled;
  remote->CheckForCancel(3, 4,
                         base::BindOnce([](std::optional<bool>* out,
                                           bool cancel) { *out = cancel; },
                                        &cancelled));
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(cancelled, std::optional<bool>(false));
  EXPECT_TRUE(mojo::TakeBadMessagesForTesting().empty());
}

// The focused frame is chosen only if it has a selection; otherwise the main frame prints.
TEST_F(PrintViewManagerTest, TheFocusedFramePrintsOnlyWithASelection) {
  struct Case {
    const char* what;
    content::RenderFrameHost* focused;
    bool selection;
    content::RenderFrameHost* expected;
  } cases[] = {
      {"focused sub-frame with a selection", &child_, true, &child_},
      {"focused sub-frame without one", &child_, false, &main_},
      {"focused main frame with one", &main_, true, &main_},
      {"nothing focused", nullptr, false, &main_},
  };
  for (const Case& c : cases) {
    // Clears what the previous case selected, as the frames are shared by all cases.
    main_.SetHasSelection(false);
    child_.SetHasSelection(false);
    contents_.SetFocusedFrame(c.focused);
    if (c.focused) {
      static_cast<content::TestRenderFrameHost*>(c.focused)->SetHasSelection(
          c.selection);
    }
    EXPECT_EQ(GetFrameToPrint(&contents_), c.expected) << c.what;
  }
  // A focused frame that left the contents is not one of its frames.
  contents_.SetFocusedFrame(&child_);
  child_.SetHasSelection(true);
  // The frame keeps its selection and was focused, but is no longer part of the contents, so the
  // main frame is chosen.
  contents_.DetachFrame(&child_);
  EXPECT_EQ(GetFrameToPrint(&contents_), &main_);
  contents_.AttachFrame(&child_);
  EXPECT_EQ(GetFrameToPrint(nullptr), nullptr);
}

// Builds the nesting of an open PDF: main frame, viewer extension frame, then the frame with the
// document. The stream is registered for the main frame, and its URL identifies the innermost
// frame.
TEST_F(PrintViewManagerTest, AViewerShowingAPdfPrintsItsDocumentFrame) {
  const GURL document("https://a.test/doc.pdf");
  const std::string viewer_base =
      extensions::Extension::GetBaseURLFromExtensionId(kPdfViewerExtensionId)
          .spec();
  content::TestRenderFrameHost viewer{&process_, 3};
  content::TestRenderFrameHost inner{&process_, 4};
  viewer.set_parent(&main_);
  inner.set_parent(&viewer);
  inner.set_last_committed_url(document);
  contents_.set_all_frame_hosts({&main_, &viewer, &inner});
  extensions::PdfViewerStreamManager::GetOrCreateForWebContents(&contents_)
      ->AddStreamContainer(
          &main_, std::make_unique<extensions::StreamContainer>(document));
  // A selection elsewhere does not win over the document.
  contents_.SetFocusedFrame(&child_);
  child_.SetHasSelection(true);
  // The first case meets all conditions. Each of the others breaks just one (the contents type,
  // the viewer's extension or the document's URL), and the choice falls back to the focused frame
  // with its selection.
  struct Case {
    const char* what;
    const char* mime_type;
    std::string viewer_url;
    GURL inner_url;
    content::RenderFrameHost* expected;
  } cases[] = {
      {"the viewer's document", "application/pdf", viewer_base + "index.html",
       document, &inner},
      {"not a PDF contents", "text/html", viewer_base + "index.html", document,
       &child_},
      {"another extension's frame", "application/pdf",
       extensions::Extension::GetBaseURLFromExtensionId(
           "abcdefghijklmnopabcdefghijklmnop")
               .spec() +
           "index.html",
       document, &child_},
      {"no frame at the stream's URL", "application/pdf",
       viewer_base + "index.html", GURL("https://a.test/other.pdf"), &child_},
  };
  for (const Case& c : cases) {
    contents_.set_contents_mime_type(c.mime_type);
    viewer.set_last_committed_url(GURL(c.viewer_url));
    inner.set_last_committed_url(c.inner_url);
    EXPECT_EQ(GetFrameToPrint(&contents_), c.expected) << c.what;
  }
  // The last case left the viewer in place with only the document's URL wrong, so the viewer
  // itself is still found.
  EXPECT_EQ(FindPdfViewerHost(&contents_), &viewer);
  // `viewer` and `inner` are locals that die before the contents, so its list must not keep
  // pointers to them.
  contents_.set_all_frame_hosts({});
  contents_.SetFocusedFrame(nullptr);
}

}  // namespace
}  // namespace vireo
