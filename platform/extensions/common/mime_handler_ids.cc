/*
 * Keeps one function-local list that the getter exposes by reference and the setter overwrites in
 * place, so references taken earlier see the new ids.
 */
#include "platform/extensions/common/mime_handler_ids.h"

#include <utility>

#include "platform/base/no_destructor.h"

namespace extensions {
namespace {

std::vector<std::string>& Ids() {
  static base::NoDestructor<std::vector<std::string>> ids;
  return *ids;
}

}  // namespace

const std::vector<std::string>& GetMimeHandlerExtensionIds() {
  return Ids();
}

void SetMimeHandlerExtensionIdsForTesting(std::vector<std::string> ids) {
  Ids() = std::move(ids);
}

}  // namespace extensions
