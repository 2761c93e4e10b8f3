/*
 * Makes a context's file-access permission store on first request and ties it to that context's
 * permission manager. The store and the object that answers its questions share one user-data
 * entry of the context and die with it. Questions about permission are forwarded to the manager,
 * while the requesting frame is judged here from the browser's live frame state. The
 * restricted-path prompt is process-wide and read once, as a store is made, so it must be set
 * before the first request to reach that store.
 */
#include "src/browser/file_access_permission_store_factory.h"

#include <memory>
#include <optional>
#include <utility>

#include "platform/base/supports_user_data.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/app_permission_manager.h"
#include "src/browser/file_access_permission_store.h"

namespace vireo {
namespace {

// The permission kind of file access: the one the application's hooks
// know as "fileSystem".
constexpr blink::PermissionType kFileAccessPermission =
    static_cast<blink::PermissionType>(43);

// Only the address serves as the key, so the value is irrelevant and no other file can name the
// same key.
const char kStoreKey = 0;

// The store's questions, put to the context's permission manager and to
// the browser's own record of the frame.
class ManagerAsker : public FileAccessPermissionStore::PermissionAsker {
 public:
  explicit ManagerAsker(AppBrowserContext* context) : context_(context) {}

  bool HasCheckHandler() override {
    return context_->GetPermissionManager()->has_check_handler();
  }

  bool Check(const GURL& url, base::Value::Dict details) override {
    return context_->GetPermissionManager()->QueryPermission(
        kFileAccessPermission, nullptr, url, std::move(details));
  }

  // The tests run from frame to activation to origin and the first failure is the answer: an
  // inactive frame that also lacks activation gives kInvalidFrame. No value means no objection.
  std::optional<FileAccessPermissionStore::Outcome> CheckRequestFrame(
      std::pair<int, int> frame_id,
      const url::Origin& origin,
      bool activation_required) override {
    using Outcome = FileAccessPermissionStore::Outcome;
    content::RenderFrameHost* frame =
        content::RenderFrameHost::FromID(frame_id.first, frame_id.second);
    if (!frame || !frame->IsActive()) {
      return Outcome::kInvalidFrame;
    }
    content::RenderFrameHost* main_frame = frame->GetMainFrame();
    if (activation_required &&
        !(main_frame ? main_frame : frame)->HasTransientUserActivation()) {
      return Outcome::kNoUserActivation;
    }
    if (!main_frame) {
      return Outcome::kInvalidFrame;
    }
    // Opaque origins match nothing, not even each other.
    const url::Origin main_origin = main_frame->GetLastCommittedOrigin();
    // Opaque origins all serialize to "null", so the text comparison alone would take two of them
    // for the same origin.
    if (main_origin.opaque() || origin.opaque() ||
        main_origin.Serialize() != origin.Serialize()) {
      return Outcome::kThirdPartyContext;
    }
    return std::nullopt;
  }

  bool Ask(std::pair<int, int> frame_id,
           const GURL& url,
           base::Value::Dict details,
           base::OnceCallback<void(bool)> answer) override {
    content::RenderFrameHost* frame =
        content::RenderFrameHost::FromID(frame_id.first, frame_id.second);
    // The frame may be gone by now. `answer` is then dropped without being run, and the return
    // value is the caller's only sign of it.
    if (!frame) {
      return false;
    }
    content::RenderFrameHost* main_frame = frame->GetMainFrame();
    const bool gesture =
        (main_frame ? main_frame : frame)->HasTransientUserActivation();
    blink::PermissionDescriptor descriptor;
    descriptor.type = kFileAccessPermission;
    context_->GetPermissionManager()->AskPermission(
        descriptor, frame, url, gesture, std::move(details),
        base::BindOnce(
            [](base::OnceCallback<void(bool)> answer,
               AppPermissionManager::Status status) {
              // Any status other than GRANTED reaches the store as a refusal.
              std::move(answer).Run(status ==
                                    AppPermissionManager::Status::GRANTED);
            },
            std::move(answer)));
    return true;
  }

 private:
  AppBrowserContext* const context_;  // Owns the store holding this.
};

FileAccessPermissionStoreFactory::RestrictedPrompt g_restricted_prompt =
    nullptr;

struct StoreData : base::SupportsUserData::Data {
  explicit StoreData(AppBrowserContext* context) : asker(context) {
    store.SetPermissionAsker(&asker);
    if (g_restricted_prompt) {
      // The context owns the store.
      store.SetRestrictedPrompt(
          base::BindRepeating(g_restricted_prompt, context));
    }
  }
  // Declared before the store and so destroyed after it: the store is handed a pointer to the
  // asker and must not outlive it.
  ManagerAsker asker;
  FileAccessPermissionStore store;
};

}  // namespace

// static
void FileAccessPermissionStoreFactory::SetRestrictedPrompt(
    RestrictedPrompt prompt) {
  g_restricted_prompt = prompt;
}

// static
FileAccessPermissionStore*
FileAccessPermissionStoreFactory::GetForBrowserContext(
    AppBrowserContext* context) {
  // The cast holds because this function alone stores under the key, and what it stores is a
  // StoreData.
  auto* data = static_cast<StoreData*>(context->GetUserData(&kStoreKey));
  if (!data) {
    auto made = std::make_unique<StoreData>(context);
    data = made.get();
    context->SetUserData(&kStoreKey, std::move(made));
  }
  return &data->store;
}

}  // namespace vireo
