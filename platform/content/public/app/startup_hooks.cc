/*
 * Records start-up hook calls in the platform journal, with the mode where one is given, and holds
 * the process's list of extra CSP schemes. The callback hook also runs its callback before it
 * returns.
 */
#include "platform/content/public/app/startup_hooks.h"

#include "platform/base/no_destructor.h"
#include "platform/base/platform_journal.h"

namespace content {
namespace {

std::vector<std::string>& CspExtraSchemes() {
  static base::NoDestructor<std::vector<std::string>> schemes;
  return *schemes;
}

}  // namespace

void InitializeStartupCallback(base::OnceClosure callback, int mode) {
  base::PlatformJournal::Record("content.InitializeStartupCallback(" +
                                std::to_string(mode) + ")");
  // The engine runs the callback once start-up is far enough; nothing here
  // waits for it.
  std::move(callback).Run();
}

void InitializeStartupMetrics() {
  base::PlatformJournal::Record("content.InitializeStartupMetrics()");
}

void SetBrowserStartupMode(int mode) {
  base::PlatformJournal::Record("content.SetBrowserStartupMode(" +
                                std::to_string(mode) + ")");
}

void RegisterCspExtraSchemes(std::vector<std::string> schemes) {
  // Replaces the whole list, so a second registration discards the first.
  CspExtraSchemes() = std::move(schemes);
}

// The reference is to the live list, so a later registration changes what its holder sees.
const std::vector<std::string>& GetCspExtraSchemes() {
  return CspExtraSchemes();
}

}  // namespace content
