/*
 * Keeps one process-wide key in an atomic, so setter and getter need no lock between threads.
 */
#include "platform/content/public/common/user_data_path_key.h"

#include <atomic>

namespace content {
namespace {

std::atomic<int> g_user_data_path_key{0};

}  // namespace

void SetUserDataPathKey(int key) {
  g_user_data_path_key.store(key);
}

int GetUserDataPathKey() {
  return g_user_data_path_key.load();
}

}  // namespace content
