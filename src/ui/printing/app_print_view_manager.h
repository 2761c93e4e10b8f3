#ifndef SRC_UI_PRINTING_APP_PRINT_VIEW_MANAGER_H_
#define SRC_UI_PRINTING_APP_PRINT_VIEW_MANAGER_H_

#include <string>
#include <utility>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/values.h"
#include "platform/content/public/browser/print_dialog.h"
#include "platform/content/public/browser/print_to_pdf.h"
#include "platform/content/public/browser/print_view_manager_base.h"
#include "platform/printing/print_to_pdf.h"
#include "src/contents/print_manager.h"

namespace content {
class RenderFrameHost;
class WebContents;
}  // namespace content

namespace vireo {

// What printer resolution found: why it failed (empty on success) and the
// device to print on.
struct PrinterNameResult {
  std::string error;
  std::u16string device_name;
};

// The printer to use for `device_name`, the default printer (else the
// first one) for "". Blocks on the print system.
PrinterNameResult ResolvePrinterDeviceName(const std::u16string& device_name);
// Whether the print system knows `name`. Blocks.
bool IsValidPrinterName(const std::u16string& name);
// The printer's default resolution, 300 x 300 when it has none; a
// non-positive member is 0. Blocks.
std::pair<int, int> GetPrinterDpi(const std::u16string& device_name);

// The frame a print of `contents` prints: the document frame inside the
// PDF viewer when one shows a PDF, else the focused frame when it has a
// text selection, else the main frame.
content::RenderFrameHost* GetFrameToPrint(content::WebContents* contents);
// The viewer's frame among the main frame's children when the contents
// shows a PDF document; null otherwise.
content::RenderFrameHost* FindPdfViewerHost(content::WebContents* contents);
// The frame inside the viewer's that holds the document the viewer shows
// (its stream's URL); null without a viewer or one.
content::RenderFrameHost* FindPdfDocumentFrame(content::WebContents* contents);

// The print manager of one web contents (its user data): prints to a
// printer with a settings dictionary, and to PDF, keeping the document
// cookies of the PDF jobs in flight. UI thread.
class AppPrintViewManager : public PrintManager,
                            public content::PrintViewManagerBase {
 public:
  using PrintCallback = PrintCompletionCallback;

  // Makes web contents attach this manager (`PrintManager::Hooks`).
  static void InstallHooks();
  // Null for none.
  static AppPrintViewManager* FromWebContents(content::WebContents* contents);

  explicit AppPrintViewManager(content::WebContents* contents);
  AppPrintViewManager(const AppPrintViewManager&) = delete;
  AppPrintViewManager& operator=(const AppPrintViewManager&) = delete;
  ~AppPrintViewManager() override;

  // Prints the contents. Silent settings go straight to their printer;
  // others (and empty settings) ask the print dialog first, whose printer
  // then takes the job. `callback` is answered once.
  void Print(base::Value::Dict settings, PrintCallback callback) override;

  // Prints `frame` to a PDF; `callback` gets (status, bytes) unless the
  // manager is gone first.
  void PrintToPdf(content::RenderFrameHost* frame,
                  const print_to_pdf::PrintPagesParams& params,
                  content::PrintToPdfCallback callback) override;

  // content::PrintViewManagerBase. While PDF jobs run, default settings
  // and a scripted print under one of their cookies are answered here with
  // fresh defaults (and a logged line); print previews are bad messages.
  void GetDefaultPrintSettings(content::RenderFrameHost* frame,
                               PrintParamsCallback callback) override;
  void ScriptedPrint(content::RenderFrameHost* frame,
                     int cookie,
                     PrintParamsCallback callback) override;
  void SetupScriptedPrintPreview(
      content::RenderFrameHost* frame,
      SetupScriptedPrintPreviewCallback callback) override;
  void ShowScriptedPrintPreview(content::RenderFrameHost* frame,
                                bool source_is_modifiable) override;
  void RequestPrintPreview(content::RenderFrameHost* frame,
                           bool is_modifiable,
                           bool has_selection) override;
  void CheckForCancel(content::RenderFrameHost* frame,
                      int preview_ui_id,
                      int request_id,
                      CheckForCancelCallback callback) override;

  const std::vector<int>& job_cookies() const { return job_cookies_; }

 protected:
  // content::PrintViewManagerBase: a page's `print()` goes as a print
  // without settings, through the print dialog.
  void PrintScriptedDocument(content::RenderFrameHost* frame) override;

 private:
  void OnDialogAnswered(base::Value::Dict settings,
                        PrintCallback callback,
                        content::PrintDialogAnswer answer);
  void PrintSilently(base::Value::Dict settings, PrintCallback callback);
  void OnDocumentPrinted(base::Value::Dict settings,
                         PrintCallback callback,
                         int status,
                         std::string pdf);
  void OnDidPrintWithParams(int cookie,
                            content::PrintToPdfCallback callback,
                            int status,
                            std::string data);

  content::WebContents* const contents_;
  std::vector<int> job_cookies_;
  base::WeakPtrFactory<AppPrintViewManager> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_UI_PRINTING_APP_PRINT_VIEW_MANAGER_H_
