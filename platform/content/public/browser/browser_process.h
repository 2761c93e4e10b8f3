#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_BROWSER_PROCESS_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_BROWSER_PROCESS_H_

#include <string>

class PrefService;

// The browser process's process-wide services, which the engine's own
// components reach through `g_browser_process`. The embedder makes the one
// object and publishes it. Lives on the UI thread.
class BrowserProcess {
 public:
  BrowserProcess();
  BrowserProcess(const BrowserProcess&) = delete;
  BrowserProcess& operator=(const BrowserProcess&) = delete;
  virtual ~BrowserProcess();

  // The local-state preferences; null until they are set up.
  virtual PrefService* local_state() = 0;
  virtual const std::string& GetApplicationLocale() = 0;
  virtual void SetApplicationLocale(const std::string& locale) = 0;
};

// The published object, or null.
extern BrowserProcess* g_browser_process;

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_BROWSER_PROCESS_H_
