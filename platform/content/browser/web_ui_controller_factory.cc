/*
 * Keeps one process-wide list of controller factories in registration order, which is also the
 * order in which pages are matched against them.
 */
#include "platform/content/public/browser/web_ui_controller_factory.h"

#include <algorithm>

#include "platform/base/no_destructor.h"

namespace content {
namespace {

std::vector<WebUIControllerFactory*>& Factories() {
  static base::NoDestructor<std::vector<WebUIControllerFactory*>> factories;
  return *factories;
}

}  // namespace

// static
void WebUIControllerFactory::RegisterFactory(WebUIControllerFactory* factory) {
  // Registering the same pointer again changes nothing; the list does not own its factories.
  if (std::find(Factories().begin(), Factories().end(), factory) ==
      Factories().end()) {
    Factories().push_back(factory);
  }
}

// static
const std::vector<WebUIControllerFactory*>&
WebUIControllerFactory::GetFactories() {
  return Factories();
}

}  // namespace content
