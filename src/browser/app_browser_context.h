#ifndef SRC_BROWSER_APP_BROWSER_CONTEXT_H_
#define SRC_BROWSER_APP_BROWSER_CONTEXT_H_

#include <vector>

namespace vireo {

// A browser context of the application: the storage and network state that
// a session's pages share. Lives on the UI thread.
// TODO: the contexts themselves, made by the session module; until then the
// process has none.
class AppBrowserContext {
 public:
  AppBrowserContext(const AppBrowserContext&) = delete;
  AppBrowserContext& operator=(const AppBrowserContext&) = delete;

  // Every live context, in the order they were made.
  static std::vector<AppBrowserContext*> ListAll();
  // Destroys every context, newest first. Called once the main loop ended.
  static void DestroyAll();

  // Shuts down the context's download manager, when it has one.
  void ShutdownDownloadManager();

 private:
  AppBrowserContext() = default;
  ~AppBrowserContext() = default;
};

}  // namespace vireo

#endif  // SRC_BROWSER_APP_BROWSER_CONTEXT_H_
