/*
 * Keeps a process-wide list of registrants, which join on construction and leave on destruction,
 * and destroys the remaining ones newest first.
 */
#include "src/bridge/exit_cleanup_registrant.h"

#include <algorithm>
#include <vector>

#include "platform/base/no_destructor.h"

namespace vireo {

namespace {

std::vector<ExitCleanupRegistrant*>& Registrants() {
  static base::NoDestructor<std::vector<ExitCleanupRegistrant*>> registrants;
  return *registrants;
}

}  // namespace

ExitCleanupRegistrant::ExitCleanupRegistrant() {
  Registrants().push_back(this);
}

ExitCleanupRegistrant::~ExitCleanupRegistrant() {
  std::vector<ExitCleanupRegistrant*>& list = Registrants();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// static
void ExitCleanupRegistrant::DestroyAll() {
  std::vector<ExitCleanupRegistrant*>& list = Registrants();
  // Deleting a registrant removes it from the list, which moves the loop forward, so
  // `OnExitCleanup` must not delete its own object.
  while (!list.empty()) {
    ExitCleanupRegistrant* registrant = list.back();
    registrant->OnExitCleanup();
    delete registrant;
  }
}

}  // namespace vireo
