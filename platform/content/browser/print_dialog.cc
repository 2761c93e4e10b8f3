/*
 * Answers a print dialog request without showing a window: the request is journalled and the
 * callback gets its answer in a later task. The answer is the one held in ControlledAnswer(), or a
 * default PrintDialogAnswer while that slot is empty.
 */
#include "platform/content/public/browser/print_dialog.h"

#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/platform_journal.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/content/public/browser/web_contents.h"

namespace content {
namespace {

// UI thread only.
std::optional<PrintDialogAnswer>& ControlledAnswer() {
  static std::optional<PrintDialogAnswer>* answer =
      new std::optional<PrintDialogAnswer>;
  return *answer;
}

}  // namespace

void ShowPrintDialog(WebContents* contents, PrintDialogCallback callback) {
  base::PlatformJournal::Record(
      "print.dialog(" +
      (contents ? base::UTF16ToUTF8(contents->GetTitle()) : std::string()) +
      ")");
  // value_or copies from the slot, so a set answer also serves later dialogs until it is replaced.
  PrintDialogAnswer answer = ControlledAnswer().value_or(PrintDialogAnswer());
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(std::move(callback), std::move(answer)));
}

#if defined(VIREO_TESTING)
void SetPrintDialogAnswerForTesting(std::optional<PrintDialogAnswer> answer) {
  ControlledAnswer() = std::move(answer);
}
#endif

}  // namespace content
