/*
 * Holds the arguments as UTF-16 in one process-wide vector, which Save fills and the getters read,
 * one by reference, one as a converted copy.
 */
#include "src/common/process_argv_store.h"

#include "platform/base/no_destructor.h"
#include "platform/base/strings/utf_string_conversions.h"

namespace vireo {
namespace {

// Built on first use and never destroyed, so references to it stay valid during exit.
std::vector<std::u16string>& Stored() {
  static base::NoDestructor<std::vector<std::u16string>> args;
  return *args;
}

}  // namespace

void ProcessArgvStore::Save(int count, const WCHAR* const* args) {
  std::vector<std::u16string>& stored = Stored();
  // Without this, a second Save would append.
  stored.clear();
  for (int i = 0; i < count; ++i) {
    stored.emplace_back(args[i]);
  }
}

const std::vector<std::u16string>& ProcessArgvStore::Get() {
  return Stored();
}

std::vector<std::string> ProcessArgvStore::GetUtf8() {
  std::vector<std::string> result;
  result.reserve(Stored().size());
  for (const std::u16string& arg : Stored()) {
    result.push_back(base::UTF16ToUTF8(arg));
  }
  return result;
}

}  // namespace vireo
