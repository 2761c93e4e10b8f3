#ifndef SRC_SESSION_SESSION_STORAGE_CLEARING_H_
#define SRC_SESSION_SESSION_STORAGE_CLEARING_H_

#include <v8-local-handle.h>
#include <v8-promise.h>

#include <cstdint>
#include <string_view>

namespace gin {
class Arguments;
}

namespace vireo {

class AppBrowserContext;

// The storage kind a name stands for, as a bit of the partition's removal
// mask; 0 for a name the table does not hold.
uint32_t StorageKindBit(std::string_view name);

// The session's clearing of its default partition's storage, by kind and
// origin, from an optional options object; a promise settled once done.
// A clearing of cookies also gives the context a new media-id salt.
v8::Local<v8::Promise> ClearStorageData(AppBrowserContext* context,
                                        gin::Arguments* args);

// Writes the partition's stored changes to disk; waits for nothing.
void FlushStorageData(AppBrowserContext* context);

}  // namespace vireo

#endif  // SRC_SESSION_SESSION_STORAGE_CLEARING_H_
