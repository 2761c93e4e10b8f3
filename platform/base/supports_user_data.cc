#include "platform/base/supports_user_data.h"

namespace base {

SupportsUserData::SupportsUserData() = default;
SupportsUserData::~SupportsUserData() = default;

SupportsUserData::Data* SupportsUserData::GetUserData(const void* key) const {
  auto it = user_data_.find(key);
  return it == user_data_.end() ? nullptr : it->second.get();
}

void SupportsUserData::SetUserData(const void* key,
                                   std::unique_ptr<Data> data) {
  if (!data) {
    RemoveUserData(key);
    return;
  }
  // The old record goes only after the new one is in place, so that its
  // destructor sees a consistent object.
  std::unique_ptr<Data> old = std::move(user_data_[key]);
  user_data_[key] = std::move(data);
}

void SupportsUserData::RemoveUserData(const void* key) {
  auto it = user_data_.find(key);
  if (it == user_data_.end()) {
    return;
  }
  std::unique_ptr<Data> old = std::move(it->second);
  user_data_.erase(it);
}

}  // namespace base
