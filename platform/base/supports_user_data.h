#ifndef PLATFORM_BASE_SUPPORTS_USER_DATA_H_
#define PLATFORM_BASE_SUPPORTS_USER_DATA_H_

#include <map>
#include <memory>

namespace base {

// Lets other code attach owned records to an object, each under a key that
// is the address of a static. Not thread-safe: used on the owner's sequence.
class SupportsUserData {
 public:
  // A record owned by the object it is attached to.
  class Data {
   public:
    virtual ~Data() = default;
  };

  SupportsUserData();
  SupportsUserData(const SupportsUserData&) = delete;
  SupportsUserData& operator=(const SupportsUserData&) = delete;
  virtual ~SupportsUserData();

  // The record under `key`, or null.
  Data* GetUserData(const void* key) const;
  // Replaces the record under `key`; a null `data` removes it.
  void SetUserData(const void* key, std::unique_ptr<Data> data);
  void RemoveUserData(const void* key);

 private:
  std::map<const void*, std::unique_ptr<Data>> user_data_;
};

}  // namespace base

#endif  // PLATFORM_BASE_SUPPORTS_USER_DATA_H_
