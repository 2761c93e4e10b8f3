/*
 * Prints web contents to a printer or to PDF, and works out which printer and which frame a print
 * uses. A printer print goes from Print, through the dialog unless the settings are silent, to
 * PrintSilently, which has the frame rendered to PDF bytes; OnDocumentPrinted then hands those
 * bytes to SubmitJob on a pool thread that may block. PrintToPdf gives the bytes to its caller
 * instead and keeps its cookie in job_cookies_ meanwhile, which makes the renderer-facing
 * overrides answer with defaults. Late answers reach the manager through weak pointers, as the
 * contents can close while one is outstanding.
 */
#include "src/ui/printing/app_print_view_manager.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/logging.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/task/thread_pool.h"
#include "platform/content/public/browser/browser_process.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/extensions/browser/pdf_viewer_stream_manager.h"
#include "platform/extensions/common/extension.h"
#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/printing/print_backend.h"
#include "platform/printing/print_settings.h"
#include "src/common/url_constants.h"
#include "src/ui/printing/printing_names.h"

namespace vireo {
namespace {

namespace names = printing_names;

// Used for both axes when the backend cannot tell a printer's resolution.
constexpr int kFallbackDpi = 300;
constexpr char kPdfMimeType[] = "application/pdf";
static_assert(std::string_view(kPdfMimeType).size() == 15);

scoped_refptr<printing::PrintBackend> MakeBackend() {
  return printing::PrintBackend::CreateInstance(
      g_browser_process ? g_browser_process->GetApplicationLocale() : "");
}

// Adapts ResolvePrinterDeviceName to the hook's result type; the error becomes UTF-16 and stays
// empty on success.
PrintDeviceResult ResolveForContents(const std::u16string& device_name) {
  PrinterNameResult result = ResolvePrinterDeviceName(device_name);
  return {base::UTF8ToUTF16(result.error), std::move(result.device_name)};
}

// The factory given to the hooks. FromWebContents casts down to AppPrintViewManager on the
// strength of this being the type created here.
std::unique_ptr<PrintManager> CreateManager(content::WebContents* contents) {
  return std::make_unique<AppPrintViewManager>(contents);
}

// On a thread that may block: the settings' resolution when they have
// none, then the job.
printing::mojom::ResultCode SubmitJob(base::Value::Dict settings,
                                      std::string title,
                                      std::string pdf) {
  const std::string* device = settings.FindString(printing::kSettingDeviceName);
  printing::PrintJob job;
  // `device` points into `settings`, so the name is copied into the job before the Set calls below
  // change the dictionary.
  job.printer_name = device ? *device : std::string();
  job.title = std::move(title);
  job.document = std::move(pdf);
  // The horizontal key stands for the pair: when it is missing, both axes are filled in from the
  // printer. Settings that carry 600 keep it; settings without one, sent to a printer whose query
  // fails, get 300 x 300.
  if (!settings.FindInt(printing::kSettingDpiHorizontal)) {
    auto [x, y] = GetPrinterDpi(base::UTF8ToUTF16(job.printer_name));
    settings.Set(printing::kSettingDpiHorizontal, x);
    settings.Set(printing::kSettingDpiVertical, y);
  }
  // Converted only now, so that a resolution filled in above is part of the job's options.
  job.options = printing::SettingsToJobOptions(settings);
  // SubmitJob needs somewhere to write the id, which is not used further.
  int job_id = 0;
  return MakeBackend()->SubmitJob(job, &job_id);
}

}  // namespace

// A given name is either valid and returned unchanged or an error; it is never replaced by another
// printer. Only an empty name looks for one, first through the default printer and then through
// the list.
PrinterNameResult ResolvePrinterDeviceName(const std::u16string& device_name) {
  if (!device_name.empty()) {
    if (IsValidPrinterName(device_name)) {
      return {std::string(), device_name};
    }
    return {names::kInvalidDeviceName, std::u16string()};
  }
  scoped_refptr<printing::PrintBackend> backend = MakeBackend();
  std::string default_name;
  if (backend->GetDefaultPrinterName(&default_name) !=
      printing::mojom::ResultCode::kSuccess) {
    // A failed default query is logged and does not end the search: the name is still empty, so
    // the enumeration below decides.
    LOG(ERROR) << names::kDefaultPrinterQueryFailed;
  }
  if (!default_name.empty()) {
    return {std::string(), base::UTF8ToUTF16(default_name)};
  }
  printing::PrinterList printers;
  if (backend->EnumeratePrinters(&printers) !=
      printing::mojom::ResultCode::kSuccess) {
    return {names::kEnumerationFailed, std::u16string()};
  }
  if (printers.empty()) {
    return {names::kNoPrinterAvailable, std::u16string()};
  }
  // The list is not empty here, so front() is valid. With no default and printers A and B listed,
  // the result is A.
  return {std::string(), base::UTF8ToUTF16(printers.front().printer_name)};
}

bool IsValidPrinterName(const std::u16string& name) {
  return MakeBackend()->IsValidPrinter(base::UTF16ToUTF8(name));
}

std::pair<int, int> GetPrinterDpi(const std::u16string& device_name) {
  int x = 0;
  int y = 0;
  if (!MakeBackend()->GetDefaultResolution(base::UTF16ToUTF8(device_name), &x,
                                           &y)) {
    return {kFallbackDpi, kFallbackDpi};
  }
  // A successful query can still report a negative axis, which is clamped rather than replaced by
  // the fallback: -1 x 600 becomes 0 x 600, not 300 x 300.
  return {std::max(x, 0), std::max(y, 0)};
}

content::RenderFrameHost* GetFrameToPrint(content::WebContents* contents) {
  if (!contents) {
    return nullptr;
  }
  // A PDF document shown by the viewer prints the document itself.
  if (content::RenderFrameHost* document = FindPdfDocumentFrame(contents)) {
    return document;
  }
  content::RenderFrameHost* focused = contents->GetFocusedFrame();
  // Focus alone is not enough. A focused subframe without a selection falls through to the main
  // frame, so the whole page is printed.
  if (focused && focused->HasSelection()) {
    return focused;
  }
  return contents->GetPrimaryMainFrame();
}

content::RenderFrameHost* FindPdfViewerHost(content::WebContents* contents) {
  // The MIME type is checked first, so a page that merely embeds the viewer's extension in a child
  // frame does not count as a PDF document.
  if (!contents || contents->GetContentsMimeType() != kPdfMimeType) {
    return nullptr;
  }
  content::RenderFrameHost* main = contents->GetPrimaryMainFrame();
  const GURL viewer =
      extensions::Extension::GetBaseURLFromExtensionId(kPdfViewerExtensionId);
  for (content::RenderFrameHost* frame : contents->GetAllFrameHosts()) {
    const GURL url = frame->GetLastCommittedURL();
    // Only direct children of the main frame qualify, and only scheme and host are compared, so
    // the viewer matches whatever path or query its URL has.
    if (main && frame->GetParent() == main && url.SchemeIs(viewer.scheme()) &&
        url.host() == viewer.host()) {
      return frame;
    }
  }
  return nullptr;
}

content::RenderFrameHost* FindPdfDocumentFrame(content::WebContents* contents) {
  content::RenderFrameHost* viewer = FindPdfViewerHost(contents);
  extensions::PdfViewerStreamManager* manager =
      extensions::PdfViewerStreamManager::FromWebContents(contents);
  // Streams are looked up by the frame that embeds the viewer. FindPdfViewerHost accepts only
  // children of the main frame, so the parent here is the main frame.
  extensions::StreamContainer* stream =
      viewer && manager ? manager->GetStreamContainer(viewer->GetParent())
                        : nullptr;
  if (!stream) {
    return nullptr;
  }
  // The viewer loads the document into a frame of its own.
  for (content::RenderFrameHost* frame : contents->GetAllFrameHosts()) {
    // Both tests are needed: the parent rules out frames elsewhere in the page, and the URL picks
    // the document among the viewer's own children.
    if (frame->GetParent() == viewer &&
        frame->GetLastCommittedURL() == stream->stream_url()) {
      return frame;
    }
  }
  return nullptr;
}

// static
void AppPrintViewManager::InstallHooks() {
  // Gives PrintManager its factory and its printer resolver together. FromWebContents relies on
  // this factory having made the manager it casts.
  PrintManager::SetHooks({&CreateManager, &ResolveForContents});
}

// static
AppPrintViewManager* AppPrintViewManager::FromWebContents(
    content::WebContents* contents) {
  return static_cast<AppPrintViewManager*>(
      PrintManager::FromWebContents(contents));
}

AppPrintViewManager::AppPrintViewManager(content::WebContents* contents)
    : content::PrintViewManagerBase(contents), contents_(contents) {}

AppPrintViewManager::~AppPrintViewManager() = default;

void AppPrintViewManager::Print(base::Value::Dict settings,
                                PrintCallback callback) {
  // A missing or non-boolean silent key counts as false, so such settings go through the dialog.
  if (!settings.empty() &&
      settings.FindBool(printing::kSettingSilent).value_or(false)) {
    PrintSilently(std::move(settings), std::move(callback));
    return;
  }
  // The dialog may be answered after the contents are gone. The callback therefore travels with
  // the bound state rather than in the manager, and a dead weak pointer still lets it be answered
  // with "closed".
  content::ShowPrintDialog(
      contents_,
      base::BindOnce(
          [](base::WeakPtr<AppPrintViewManager> manager,
             base::Value::Dict settings, PrintCallback callback,
             content::PrintDialogAnswer answer) {
            if (!manager) {
              std::move(callback).Run(false, names::kPrintContentsClosed);
              return;
            }
            manager->OnDialogAnswered(std::move(settings), std::move(callback),
                                      std::move(answer));
          },
          weak_factory_.GetWeakPtr(), std::move(settings),
          std::move(callback)));
}

void AppPrintViewManager::GetDefaultPrintSettings(
    content::RenderFrameHost* frame,
    PrintParamsCallback callback) {
  // This request carries no cookie to compare, so any PDF job in flight is enough to refuse it.
  // The caller is still answered, with default-constructed parameters, rather than left waiting.
  if (job_cookies_.empty()) {
    content::PrintViewManagerBase::GetDefaultPrintSettings(frame,
                                                           std::move(callback));
    return;
  }
  LOG(ERROR) << names::kBusyWithPdfJob;
  std::move(callback).Run(blink::mojom::PrintParams());
}

void AppPrintViewManager::ScriptedPrint(content::RenderFrameHost* frame,
                                        int cookie,
                                        PrintParamsCallback callback) {
  // Unlike the default settings, only a cookie of a running PDF job is held back. With
  // job_cookies_ holding 7, a request under 7 gets blank parameters and one under 8 goes to the
  // base class.
  if (std::find(job_cookies_.begin(), job_cookies_.end(), cookie) ==
      job_cookies_.end()) {
    content::PrintViewManagerBase::ScriptedPrint(frame, cookie,
                                                 std::move(callback));
    return;
  }
  LOG(ERROR) << names::kBusyWithPdfJob;
  std::move(callback).Run(blink::mojom::PrintParams());
}

void AppPrintViewManager::SetupScriptedPrintPreview(
    content::RenderFrameHost* /*frame*/,
    SetupScriptedPrintPreviewCallback /*callback*/) {
  // Dropped unanswered.
  mojo::ReportBadMessage(names::kSetupPreviewRefused);
}

void AppPrintViewManager::ShowScriptedPrintPreview(
    content::RenderFrameHost* /*frame*/,
    bool /*source_is_modifiable*/) {
  mojo::ReportBadMessage(names::kShowPreviewRefused);
}

void AppPrintViewManager::RequestPrintPreview(
    content::RenderFrameHost* /*frame*/,
    bool /*is_modifiable*/,
    bool /*has_selection*/) {
  mojo::ReportBadMessage(names::kPreviewRefused);
}

void AppPrintViewManager::CheckForCancel(content::RenderFrameHost* /*frame*/,
                                         int /*preview_ui_id*/,
                                         int /*request_id*/,
                                         CheckForCancelCallback callback) {
  // Previews are refused, so there is never one to cancel.
  std::move(callback).Run(false);
}

void AppPrintViewManager::PrintScriptedDocument(
    content::RenderFrameHost* /*frame*/) {
  // Empty settings are never silent, so this leads to the dialog. The callback does nothing, as a
  // page's print() takes no result.
  Print(base::Value::Dict(), base::BindOnce([](bool, const std::string&) {}));
}

void AppPrintViewManager::OnDialogAnswered(base::Value::Dict settings,
                                           PrintCallback callback,
                                           content::PrintDialogAnswer answer) {
  if (!answer.print) {
    std::move(callback).Run(false, names::kPrintCancelled);
    return;
  }
  // The dialog's printer takes the job, with the resolution it has.
  if (const std::string* chosen =
          settings.FindString(printing::kSettingDeviceName);
      !chosen || *chosen != answer.printer_name) {
    // A resolution in the settings was meant for the printer they named. If they named A at 600
    // and the user picks B, both keys go and SubmitJob asks B for its own; if the user keeps A,
    // 600 stays.
    settings.Remove(printing::kSettingDpiHorizontal);
    settings.Remove(printing::kSettingDpiVertical);
  }
  settings.Set(printing::kSettingDeviceName, answer.printer_name);
  PrintSilently(std::move(settings), std::move(callback));
}

void AppPrintViewManager::PrintSilently(base::Value::Dict settings,
                                        PrintCallback callback) {
  // The page parameters are built from `settings` before it is moved into the completion callback
  // below; the same dictionary later supplies the job options in SubmitJob.
  std::variant<print_to_pdf::PrintPagesParams, std::string> params =
      print_to_pdf::GetPrintPagesParams(
          printing::SettingsToPdfOptions(settings));
  if (const std::string* error = std::get_if<std::string>(&params)) {
    // The reason follows the fixed prefix, so the caller reads "Invalid print settings: " and then
    // the parser's own text.
    std::move(callback).Run(false, names::kPrintSettingsInvalid + *error);
    return;
  }
  // Shared by the two ends: a frame that never answers drops it.
  auto pending =
      std::make_shared<std::optional<PrintCallback>>(std::move(callback));
  content::RenderFrameHost* frame = GetFrameToPrint(contents_);
  // With no frame the right-hand side is not evaluated, so nothing has been bound and `pending`
  // still holds the callback for the branch below. The std::get cannot throw, because the string
  // alternative has already returned.
  if (!frame ||
      !content::PrintFrameToPdf(
          frame, std::get<print_to_pdf::PrintPagesParams>(params),
          base::UTF16ToUTF8(contents_->GetTitle()),
          contents_->GetLastCommittedURL().spec(),
          base::BindOnce(
              [](base::WeakPtr<AppPrintViewManager> manager,
                 base::Value::Dict settings,
                 std::shared_ptr<std::optional<PrintCallback>> pending,
                 int status, std::string pdf) {
                // A moved-from optional still counts as engaged, so the reset is what tells the
                // other holder of `pending` that the callback has been taken.
                PrintCallback callback = std::move(**pending);
                pending->reset();
                if (!manager) {
                  std::move(callback).Run(false, names::kPrintContentsClosed);
                  return;
                }
                manager->OnDocumentPrinted(std::move(settings),
                                           std::move(callback), status,
                                           std::move(pdf));
              },
              weak_factory_.GetWeakPtr(), std::move(settings), pending))) {
    // False from PrintFrameToPdf does not by itself prove that the callback is still unanswered.
    // Checking the shared slot keeps it from running twice.
    if (*pending) {
      std::move(**pending).Run(false, names::kPrintNoFrame);
    }
  }
}

void AppPrintViewManager::OnDocumentPrinted(base::Value::Dict settings,
                                            PrintCallback callback,
                                            int status,
                                            std::string pdf) {
  // On failure nothing is sent to a printer, and the caller gets the status as text.
  if (status != static_cast<int>(print_to_pdf::PdfPrintResult::kPrintSuccess)) {
    std::move(callback).Run(false,
                            print_to_pdf::PdfPrintResultToString(status));
    return;
  }
  // SubmitJob blocks on the print system, so it runs in the pool and owns its settings, title and
  // bytes. The title is read here because contents_ belongs to the UI thread.
  base::ThreadPool::PostTaskAndReplyWithResult(
      FROM_HERE, {base::MayBlock(), base::TaskPriority::USER_VISIBLE},
      base::BindOnce(&SubmitJob, std::move(settings),
                     base::UTF16ToUTF8(contents_->GetTitle()), std::move(pdf)),
      base::BindOnce(
          [](PrintCallback callback, printing::mojom::ResultCode result) {
            // The reply holds only the callback and not the manager, so the job's outcome is
            // reported even if the contents closed after the job was posted.
            switch (result) {
              case printing::mojom::ResultCode::kSuccess:
                std::move(callback).Run(true, std::string());
                return;
              case printing::mojom::ResultCode::kAccessDenied:
                std::move(callback).Run(false, names::kPrintJobDenied);
                return;
              case printing::mojom::ResultCode::kFailed:
                std::move(callback).Run(false, names::kPrintJobRefused);
                return;
            }
          },
          std::move(callback)));
}

void AppPrintViewManager::PrintToPdf(
    content::RenderFrameHost* frame,
    const print_to_pdf::PrintPagesParams& params,
    content::PrintToPdfCallback callback) {
  const int cookie = params.document_cookie;
  // Recorded before the print starts, so that settings requests the frame makes while it is being
  // printed already find the job in flight.
  job_cookies_.push_back(cookie);
  // Shared with the completion callback, as in PrintSilently, so that a print that fails to start
  // can still be answered here.
  auto pending = std::make_shared<std::optional<content::PrintToPdfCallback>>(
      std::move(callback));
  const bool started =
      frame &&
      content::PrintFrameToPdf(
          frame, params, base::UTF16ToUTF8(contents_->GetTitle()),
          contents_->GetLastCommittedURL().spec(),
          base::BindOnce(
              [](base::WeakPtr<AppPrintViewManager> manager, int cookie,
                 std::shared_ptr<std::optional<content::PrintToPdfCallback>>
                     pending,
                 int status, std::string data) {
                content::PrintToPdfCallback callback = std::move(**pending);
                pending->reset();
                // With the manager gone the callback is destroyed without running, and there is no
                // cookie list left to update.
                if (manager) {
                  manager->OnDidPrintWithParams(cookie, std::move(callback),
                                                status, std::move(data));
                }
              },
              weak_factory_.GetWeakPtr(), cookie, pending));
  // Covers both a null frame and a refused start. Going through OnDidPrintWithParams also takes
  // back the cookie pushed above; without that, default settings would stay refused for these
  // contents.
  if (!started && *pending) {
    OnDidPrintWithParams(
        cookie, std::move(**pending),
        static_cast<int>(print_to_pdf::PdfPrintResult::kPrintFailure),
        std::string());
  }
}

void AppPrintViewManager::OnDidPrintWithParams(
    int cookie,
    content::PrintToPdfCallback callback,
    int status,
    std::string data) {
  // The cookie goes before the callback runs, so a callback that prints again or reads
  // job_cookies() sees this job as finished. Nothing touches the manager after the callback.
  std::erase(job_cookies_, cookie);
  std::move(callback).Run(status, std::move(data));
}

}  // namespace vireo
