/*
 * Closes each JavaScript dialog without showing it: GetOrCreate hangs one answering object on a
 * contents, and RunJavaScriptDialog marks the message suppressed and posts a refusal with empty
 * text.
 */
#include "src/contents/page_dialog_service.h"

#include <memory>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/content/public/browser/web_contents.h"

namespace vireo {
namespace {

// Only the address serves as the user data key, so the value is of no matter.
const char kPageDialogServiceKey = 0;

}  // namespace

// static
PageDialogService* PageDialogService::GetOrCreate(
    content::WebContents* web_contents) {
  if (!web_contents) {
    return nullptr;
  }
  auto* service = static_cast<PageDialogService*>(
      web_contents->GetUserData(&kPageDialogServiceKey));
  if (!service) {
    service = new PageDialogService();
    // The contents owns the service from here on, so the returned pointer must not outlive it.
    web_contents->SetUserData(&kPageDialogServiceKey,
                              std::unique_ptr<PageDialogService>(service));
  }
  return service;
}

void PageDialogService::RunJavaScriptDialog(
    content::WebContents* /*web_contents*/,
    content::RenderFrameHost* /*frame*/,
    content::JavaScriptDialogType /*type*/,
    const std::u16string& /*message*/,
    const std::u16string& /*default_prompt*/,
    DialogClosedCallback callback,
    bool* did_suppress_message) {
  *did_suppress_message = true;
  // Posted, so the callback never runs inside the call that asked.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(std::move(callback), false, std::u16string()));
}

}  // namespace vireo
