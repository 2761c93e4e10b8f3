#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_PRINT_DIALOG_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_PRINT_DIALOG_H_

#include <optional>
#include <string>

#include "platform/base/functional/callback.h"

namespace content {

class WebContents;

// What the print dialog answered: print on the chosen printer, or cancel.
struct PrintDialogAnswer {
  bool print = false;
  std::string printer_name;
};
using PrintDialogCallback = base::OnceCallback<void(PrintDialogAnswer)>;

// Asks the user where to print `contents` ("print.dialog(<title>)" in the
// platform journal). There is no desktop dialog here: without a control's
// answer the dialog is cancelled. Answers in a later task.
void ShowPrintDialog(WebContents* contents, PrintDialogCallback callback);

#if defined(VIREO_TESTING)
// Every dialog answers `answer` until cleared (nullopt).
void SetPrintDialogAnswerForTesting(std::optional<PrintDialogAnswer> answer);
#endif

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_PRINT_DIALOG_H_
