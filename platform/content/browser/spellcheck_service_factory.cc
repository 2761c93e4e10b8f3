/*
 * Holds one factory for the process, created on first use, and a startup closure that runs at most
 * once each time it is set.
 */
#include "platform/content/public/browser/spellcheck_service_factory.h"

#include <utility>

namespace spellcheck {
namespace {

SpellcheckServiceFactory* g_factory = nullptr;

}  // namespace

SpellcheckServiceFactory::SpellcheckServiceFactory() = default;
SpellcheckServiceFactory::~SpellcheckServiceFactory() = default;

// static
SpellcheckServiceFactory* SpellcheckServiceFactory::GetInstance() {
  if (!g_factory) {
    g_factory = new SpellcheckServiceFactory();
  }
  return g_factory;
}

// static
bool SpellcheckServiceFactory::HasInstance() {
  // Lets a caller ask without creating the factory, as GetInstance would.
  return g_factory != nullptr;
}

void SpellcheckServiceFactory::SetCheckerStartup(base::OnceClosure startup) {
  checker_startup_ = std::move(startup);
}

bool SpellcheckServiceFactory::RunStartup() {
  if (!checker_startup_) {
    return false;
  }
  // Running consumes the closure, so a second call returns false until SetCheckerStartup stores
  // another.
  std::move(checker_startup_).Run();
  return true;
}

#if defined(VIREO_TESTING)
// static
void SpellcheckServiceFactory::ResetForTesting() {
  delete g_factory;
  g_factory = nullptr;
}
#endif

}  // namespace spellcheck
