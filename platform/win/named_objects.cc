/*
 * Answers by-name queries for mutexes and modules from two sets of names that start empty, and
 * counts the queries. Names enter the sets only through the testing functions, and a lookup needs
 * the exact name, case included. The mutex call reports a known name through the thread's last
 * error, the module call through its result.
 */
#include "platform/win/named_objects.h"

#include <fcntl.h>
#include <unistd.h>

#include <set>

#include "platform/base/no_destructor.h"
#include "platform/win/last_error.h"
#include "platform/win/process.h"

namespace {

struct NamedObjects {
  std::set<std::u16string> mutexes;
  std::set<std::u16string> modules;
  int queries = 0;
};

NamedObjects& Objects() {
  static base::NoDestructor<NamedObjects> objects;
  return *objects;
}

}  // namespace

HANDLE CreateMutexW(void* /*attributes*/,
                    BOOL /*initial_owner*/,
                    LPCWSTR name) {
  // Counted before anything can fail, so failed queries are included.
  ++Objects().queries;
  // A real descriptor, so that closing the handle works as for any other.
  const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return nullptr;
  }
  const bool exists = name && Objects().mutexes.contains(name);
  // Written on both outcomes, so an older error on this thread cannot be taken for an existing
  // mutex.
  SetLastError(exists ? ERROR_ALREADY_EXISTS : 0);
  return win::HandleFromFd(fd);
}

BOOL GetModuleHandleExW(DWORD /*flags*/, LPCWSTR name, HMODULE* module) {
  ++Objects().queries;
  if (!module) {
    return FALSE;
  }
  *module = nullptr;
  if (!name || !Objects().modules.contains(name)) {
    return FALSE;
  }
  // Any non-null value: nothing is loaded from it.
  *module = reinterpret_cast<HMODULE>(0x10000);
  return TRUE;
}

namespace win {

#if defined(VIREO_TESTING)
void AddExistingMutexForTesting(const std::u16string& name) {
  Objects().mutexes.insert(name);
}

void AddLoadedModuleForTesting(const std::u16string& name) {
  Objects().modules.insert(name);
}

int NamedObjectQueryCountForTesting() {
  return Objects().queries;
}

void ResetNamedObjectsForTesting() {
  // Drops both sets and puts the query count back to 0.
  Objects() = NamedObjects();
}
#endif

}  // namespace win
