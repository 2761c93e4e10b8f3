#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_SPELLCHECK_SERVICE_FACTORY_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_SPELLCHECK_SERVICE_FACTORY_H_

#include "platform/base/functional/callback.h"

namespace spellcheck {

// The process's factory of spell-check services, made by the browser's
// start-up. A spell checker registers its start-up with it; until one does,
// the factory's start-up does nothing. UI thread.
class SpellcheckServiceFactory {
 public:
  SpellcheckServiceFactory(const SpellcheckServiceFactory&) = delete;
  SpellcheckServiceFactory& operator=(const SpellcheckServiceFactory&) = delete;

  // Made on the first call; lives until the process ends.
  static SpellcheckServiceFactory* GetInstance();
  static bool HasInstance();

  // The checker's start-up, run by the next `RunStartup`; replaces an
  // earlier one.
  void SetCheckerStartup(base::OnceClosure startup);
  // Runs the registered start-up, once; false when no checker registered.
  bool RunStartup();

#if defined(VIREO_TESTING)
  static void ResetForTesting();
#endif

 private:
  SpellcheckServiceFactory();
  ~SpellcheckServiceFactory();

  base::OnceClosure checker_startup_;
};

}  // namespace spellcheck

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_SPELLCHECK_SERVICE_FACTORY_H_
