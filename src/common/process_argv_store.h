#ifndef SRC_COMMON_PROCESS_ARGV_STORE_H_
#define SRC_COMMON_PROCESS_ARGV_STORE_H_

#include <string>
#include <vector>

#include "platform/win/windows_types.h"

namespace vireo {

// The process's arguments as the entry received them, executable path
// first, kept for Node.js and for checks that must see the arguments in the
// order given (the engine's command line reorders and normalises them).
// Written once at entry, before any other thread exists; read-only after.
class ProcessArgvStore {
 public:
  // Replaces the stored arguments by copies of `count` NUL-terminated
  // strings.
  static void Save(int count, const WCHAR* const* args);
  static const std::vector<std::u16string>& Get();
  // A fresh copy of the arguments converted to UTF-8, in order.
  static std::vector<std::string> GetUtf8();
};

}  // namespace vireo

#endif  // SRC_COMMON_PROCESS_ARGV_STORE_H_
