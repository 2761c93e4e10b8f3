/*
 * Turns a script's options object into a removal request on a context's default storage partition,
 * and flushes that partition on demand. ClearStorageData starts from the widest request, meaning
 * all kinds, all quotas and no origin filter, and each option that is present replaces one of
 * those defaults. Kind names become mask bits through StorageKindBit, which searches a constant
 * table that has to stay sorted. The partition then does the work and its completion callback
 * resolves the promise. Nothing is remembered between calls.
 */
#include "src/session/session_storage_clearing.h"

#include <v8.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/content/public/browser/storage_partition.h"
#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "platform/network/url/gurl.h"
#include "platform/network/url/origin.h"
#include "src/bridge/pending_promise.h"
#include "src/bridge/script_dictionary.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/media_id_salt_record.h"
#include "src/session/session_names.h"

namespace vireo {
namespace {

namespace names = session_names;
using content::StoragePartition;

struct StorageKind {
  std::string_view name;
  uint32_t bit;
};

// Sorted by name.
constexpr StorageKind kStorageKinds[] = {
    {names::kCacheStorageKind, StoragePartition::kRemoveDataMaskCacheStorage},
    {names::kCookiesKind, StoragePartition::kRemoveDataMaskCookies},
    {names::kFileSystemKind, StoragePartition::kRemoveDataMaskFileSystems},
    {names::kIndexedDbKind, StoragePartition::kRemoveDataMaskIndexedDb},
    {names::kLocalStorageKind, StoragePartition::kRemoveDataMaskLocalStorage},
    {names::kServiceWorkersKind,
     StoragePartition::kRemoveDataMaskServiceWorkers},
    {names::kShaderCacheKind, StoragePartition::kRemoveDataMaskShaderCache},
};
// Adding or dropping a kind means changing this count as well, or the build stops here.
static_assert(std::size(kStorageKinds) == 7);

// Every quota kind, and the temporary one alone.
constexpr uint32_t kQuotaMaskAll = 0xFFFFFFFFu;
constexpr uint32_t kQuotaMaskTemporary = 1;

}  // namespace

// Does a binary search, which is correct just for a sorted table; the assertion makes an entry
// added out of order a build error instead of a name that is silently not found.
uint32_t StorageKindBit(std::string_view name) {
  static_assert(std::is_sorted(std::begin(kStorageKinds),
                               std::end(kStorageKinds),
                               [](const StorageKind& a, const StorageKind& b) {
                                 return a.name < b.name;
                               }));
  // The probe's bit of 0 plays no part, as the comparison looks at names alone. An unknown name
  // gives an empty range, where first equals last.
  const auto [first, last] = std::equal_range(
      std::begin(kStorageKinds), std::end(kStorageKinds), StorageKind{name, 0},
      [](const StorageKind& a, const StorageKind& b) {
        return a.name < b.name;
      });
  return first == last ? 0 : first->bit;
}

v8::Local<v8::Promise> ClearStorageData(AppBrowserContext* context,
                                        gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  PendingPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.PromiseObject();
  uint32_t remove_mask = StoragePartition::kRemoveDataMaskAll;
  uint32_t quota_mask = kQuotaMaskAll;
  std::optional<url::Origin> origin;
  v8::Local<v8::Value> options;
  if (args->GetNext(&options) && !options.IsEmpty() && options->IsObject()) {
    ScriptDictionary dict(isolate, options.As<v8::Object>());
    v8::Local<v8::Value> origin_value;
    // An origin explicitly set to undefined counts as not given, so the clearing stays unfiltered.
    if (dict.GetWithoutCheck(names::kOriginOption, &origin_value) &&
        !origin_value->IsUndefined()) {
      std::string text;
      // A value that is no URL text names an opaque origin: nothing.
      origin = gin::ConvertFromV8(isolate, origin_value, &text)
                   ? url::Origin::Create(GURL(text))
                   : url::Origin();
    }
    std::vector<std::string> storages;
    if (dict.Get(names::kStoragesOption, &storages)) {
      // A given list replaces the default instead of adding to it. The cookies kind together with
      // an unknown name yields the cookies bit alone, and an empty array yields 0, so no kind is
      // selected.
      remove_mask = 0;
      for (const std::string& name : storages) {
        remove_mask |= StorageKindBit(name);
      }
    }
    std::vector<std::string> quotas;
    if (dict.Get(names::kQuotasOption, &quotas)) {
      // Just the temporary name is looked for. A list that holds it gives 1 whatever else it
      // names, and a list without it, even an empty one, gives 0.
      quota_mask = std::find(quotas.begin(), quotas.end(),
                             names::kTemporaryQuota) != quotas.end()
                       ? kQuotaMaskTemporary
                       : 0;
    }
  }
  // The salt belongs to the context as a whole, so it is reset even when the origin option limits
  // the cookies being cleared. It happens before the partition starts its work.
  if (remove_mask & StoragePartition::kRemoveDataMaskCookies) {
    MediaIdSaltRecord::Reset(context->prefs());
  }
  // The promise is moved into the callback and lives there until the partition reports completion;
  // the any-thread resolver is used so that the callback need not run on the script's thread.
  context->GetDefaultStoragePartition()->ClearData(
      remove_mask, quota_mask, origin,
      base::BindOnce(
          [](PendingPromise promise) {
            PendingPromise::ResolveEmptyFromAnyThread(std::move(promise));
          },
          std::move(promise)));
  return handle;
}

void FlushStorageData(AppBrowserContext* context) {
  context->GetDefaultStoragePartition()->Flush();
}

}  // namespace vireo
