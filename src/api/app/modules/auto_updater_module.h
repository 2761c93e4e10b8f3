#ifndef SRC_API_APP_MODULES_AUTO_UPDATER_MODULE_H_
#define SRC_API_APP_MODULES_AUTO_UPDATER_MODULE_H_

#include <cstdint>
#include <string>

#include "platform/base/time/time.h"
#include "platform/gin/wrapper_info.h"
#include "src/bridge/wrapped_object_base.h"
#include "src/window/window_registry.h"

namespace vireo {

// How the platform's updater reports its progress. Called on the UI thread.
class AutoUpdaterDelegate {
 public:
  virtual void OnError(const std::string& message) = 0;
  virtual void OnErrorWithCode(const std::string& message,
                               int32_t code,
                               const std::string& domain) = 0;
  virtual void OnCheckStarted() = 0;
  virtual void OnUpdateFound() = 0;
  virtual void OnNoUpdate() = 0;
  virtual void OnUpdateDownloaded(const std::string& release_notes,
                                  const std::string& release_name,
                                  base::Time release_date,
                                  const std::string& update_url) = 0;

 protected:
  virtual ~AutoUpdaterDelegate() = default;
};

// Stores the delegate the platform's updater reports to; null clears it.
// Nothing on this platform reads it but test controls.
void SetUpdaterDelegate(AutoUpdaterDelegate* delegate);
AutoUpdaterDelegate* GetUpdaterDelegate();

// The process-wide updater object of the main script: an event emitter
// whose events are the delegate's reports, and the quit-and-install
// sequence offered with a downloaded update. Made with the module's exports
// and the process's delegate while it lives. Lives on the UI thread.
class AutoUpdaterWrapper : public WrappedObjectBase,
                           public AutoUpdaterDelegate,
                           public WindowRegistryObserver {
 public:
  static gin::WrapperInfo kWrapperInfo;

  // A new updater and its script object; the object is empty when none
  // could be made.
  static v8::Local<v8::Object> Create(v8::Isolate* isolate);

  AutoUpdaterWrapper(const AutoUpdaterWrapper&) = delete;
  AutoUpdaterWrapper& operator=(const AutoUpdaterWrapper&) = delete;

  // WrappedObjectBase:
  gin::ObjectTemplateBuilder MakeTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override;

  // AutoUpdaterDelegate:
  void OnError(const std::string& message) override;
  void OnErrorWithCode(const std::string& message,
                       int32_t code,
                       const std::string& domain) override;
  void OnCheckStarted() override;
  void OnUpdateFound() override;
  void OnNoUpdate() override;
  void OnUpdateDownloaded(const std::string& release_notes,
                          const std::string& release_name,
                          base::Time release_date,
                          const std::string& update_url) override;

  // Announces the install, then installs once no window is left: at once
  // when none is open, else after closing every window.
  void QuitAndInstall();

  // WindowRegistryObserver:
  void OnAllWindowsClosed() override;

 private:
  AutoUpdaterWrapper();
  ~AutoUpdaterWrapper() override;

  // Emits `name` with a fresh event object on the script object.
  void EmitPlain(const char* name);
  void EmitError(v8::Local<v8::Value> error, const std::string& message);

  // Whether the wrapper waits for the windows it asked to close.
  bool observing_windows_ = false;
};

// Registers the auto-update module of the browser process.
void RegisterAutoUpdaterModule();

}  // namespace vireo

#endif  // SRC_API_APP_MODULES_AUTO_UPDATER_MODULE_H_
