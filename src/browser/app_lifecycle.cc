/*
 * Carries a quit from the first request to the end of the main loop, and start-up to the ready
 * state. RequestQuit asks the observers, closes the windows and returns; the window list later
 * calls OnAllWindowsClosed, which leads through a second round of questions to BeginShutdown. The
 * flags quitting_ and shutdown_begun_ tie these separate calls together. The name and version
 * overrides are kept outside the object, so their static accessors need no instance.
 */
#include "src/browser/app_lifecycle.h"

#include <utility>

#include "platform/base/check.h"
#include "platform/base/files/file_path.h"
#include "platform/base/files/file_util.h"
#include "platform/base/location.h"
#include "platform/base/path_service.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/base/threading/thread_restrictions.h"
#include "platform/base/win/windows_version.h"
#include "platform/content/public/common/content_paths.h"
#include "platform/content/public/common/user_data_path_key.h"
#include "platform/network/net/ssl/client_cert_store.h"
#include "platform/skia/sk_bitmap.h"
#include "platform/ui/base/l10n/l10n_util.h"
#include "src/browser/app_window_list.h"
#include "src/browser/executable_version_info.h"
#include "src/common/application_info.h"
#include "src/common/build_flags.h"
#include "src/common/product_strings.h"

namespace vireo {
namespace {

constexpr char kClientCertificatesFolder[] = "Client Certificates";

// Runs the closure in a later task, so the code now on the stack unwinds before the loop is told
// to quit.
void PostToCurrentThread(base::OnceClosure closure) {
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, std::move(closure));
}

}  // namespace

AppLifecycle::AppLifecycle() {
  CHECK(!instance_) << "one lifecycle per browser process";
  instance_ = this;
}

AppLifecycle::~AppLifecycle() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // AppMainParts destroys the isolate host after this object, so the promise is released while its
  // isolate still exists.
  ready_promise_.reset();
  quit_closure_.Reset();
  instance_ = nullptr;
}

void AppLifecycle::AddObserver(AppLifecycleObserver* observer) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  observers_.AddObserver(observer);
}

void AppLifecycle::RemoveObserver(AppLifecycleObserver* observer) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  observers_.RemoveObserver(observer);
}

void AppLifecycle::RequestQuit() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (quitting_) {
    return;
  }
  bool prevent = false;
  // The observers share one flag, and the loop does not stop when it is set: later observers are
  // still asked.
  for (AppLifecycleObserver& observer : observers_) {
    observer.BeforeQuitRequested(&prevent);
  }
  // Set before the windows close, because OnAllWindowsClosed reads it to tell a quit from an
  // ordinary last close.
  quitting_ = !prevent;
  if (prevent) {
    return;
  }
  if (!windows_ || windows_->IsEmpty()) {
    ContinueQuitWithoutWindows();
    return;
  }
  // Goes on in `OnAllWindowsClosed`, or stops in `OnWindowCloseCancelled`.
  windows_->CloseAll();
}

void AppLifecycle::ContinueQuitWithoutWindows() {
  // Script that exits the process reaches BeginShutdown directly, perhaps with windows open. When
  // those close later, this keeps the observers from being asked again.
  if (shutdown_begun_) {
    return;
  }
  bool prevent = false;
  for (AppLifecycleObserver& observer : observers_) {
    observer.QuitImminent(&prevent);
  }
  if (prevent) {
    // Lets a later RequestQuit start over; the windows that closed on the way here stay closed.
    quitting_ = false;
    return;
  }
  BeginShutdown();
}

void AppLifecycle::BeginShutdown() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (shutdown_begun_) {
    return;
  }
  // Both flags are set before the observers run, so a nested BeginShutdown or RequestQuit returns
  // at once.
  shutdown_begun_ = true;
  quitting_ = true;
  for (AppLifecycleObserver& observer : observers_) {
    observer.QuitStarted();
  }
  if (quit_closure_) {
    PostToCurrentThread(std::move(quit_closure_));
  }
}

void AppLifecycle::SetQuitClosure(base::OnceClosure quit_closure) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Covers shutdown that began during start-up, when BeginShutdown had no closure to post.
  if (shutdown_begun_) {
    PostToCurrentThread(std::move(quit_closure));
    return;
  }
  quit_closure_ = std::move(quit_closure);
}

void AppLifecycle::NotifyThreadsAboutToStart() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  for (AppLifecycleObserver& observer : observers_) {
    observer.ThreadsAboutToStart();
  }
}

void AppLifecycle::NotifyLaunchStarting() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  for (AppLifecycleObserver& observer : observers_) {
    observer.LaunchStarting();
  }
}

void AppLifecycle::NotifyMainLoopAboutToRun() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  for (AppLifecycleObserver& observer : observers_) {
    observer.MainLoopAboutToRun();
  }
}

void AppLifecycle::NotifyAccessibilityChange() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  for (AppLifecycleObserver& observer : observers_) {
    observer.AccessibilityChanged();
  }
}

void AppLifecycle::MarkReady(base::Value::Dict launch_info) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  {
    // Creating the directory blocks the UI thread; the permission ends with this scope, before the
    // observers run.
    base::ScopedAllowBlocking allow_blocking;
    base::FilePath user_data;
    if (base::PathService::Get(content::DIR_USER_DATA, &user_data)) {
      // A directory that cannot be made does not keep the application from
      // becoming ready; whoever writes there reports it.
      (void)base::CreateDirectory(user_data);
      content::SetUserDataPathKey(content::DIR_USER_DATA);
      // The identities the user installed answer servers' certificate
      // requests; their keys are encrypted where cookies are.
      net::ClientCertStore::GetInstance()->SetUserFolder(
          user_data.Append(kClientCertificatesFolder),
          BuildFlagEncryptsCookies());
    }
  }
  // Set before the observers are told, so one that asks for the ready promise for the first time
  // gets a resolved one.
  ready_ = true;
  if (ready_promise_) {
    (void)ready_promise_->Resolve();
  }
  for (AppLifecycleObserver& observer : observers_) {
    observer.LaunchFinished(launch_info.Clone());
  }
}

v8::Local<v8::Promise> AppLifecycle::GetReadyPromise(v8::Isolate* isolate) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (!ready_promise_) {
    ready_promise_.emplace(isolate);
    if (ready_) {
      (void)ready_promise_->Resolve();
    }
  }
  return ready_promise_->PromiseObject();
}

// static
std::string AppLifecycle::GetAppName() {
  const std::string& name = GetNameOverride();
  return name.empty() ? GetExecutableProductName() : name;
}

// static
bool AppLifecycle::IsOsVersionAbove11() {
  // The 11 is a position in the version enumeration, not Windows 11: Windows 10 build 17134
  // already passes.
  return static_cast<int>(base::win::GetVersion()) > 11;
}

// static
std::string AppLifecycle::GetAppVersion() {
  const std::string& version = GetVersionOverride();
  return version.empty() ? GetDefaultAppVersion() : version;
}

// static
void AppLifecycle::SetAppName(const std::string& name) {
  std::string& stored = GetNameOverride();
  // A caller may hand back the stored string itself, which needs no assignment.
  if (&stored != &name) {
    stored = name;
  }
}

// static
void AppLifecycle::SetAppVersion(const std::string& version) {
  std::string& stored = GetVersionOverride();
  if (&stored != &version) {
    stored = version;
  }
}

void AppLifecycle::FocusApp() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (windows_) {
    windows_->FocusFirstVisible();
  }
}

bool AppLifecycle::UpdateTaskbarBadge(std::optional<int32_t> count) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // No count and a count of 0 are both stored as 0, but the shower receives the original optional
  // and can tell them apart.
  badge_count_ = count.value_or(0);
  if (windows_ && badge_shower_) {
    badge_shower_.Run(count, windows_->GetNativeWindows());
  }
  return true;
}

void AppLifecycle::OnWindowCloseCancelled(HostWindow* /*window*/) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // One window that stays open ends the quit. If the rest close later without a new request,
  // observers hear LastWindowClosed instead of QuitImminent.
  quitting_ = false;
}

void AppLifecycle::OnAllWindowsClosed() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (quitting_) {
    ContinueQuitWithoutWindows();
    return;
  }
  for (AppLifecycleObserver& observer : observers_) {
    observer.LastWindowClosed();
  }
}

}  // namespace vireo
