// The session's clearing of browsing data through the browser context's
// remover, by data type and origin.

#include <v8.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/content/public/browser/browsing_data_filter_builder.h"
#include "platform/content/public/browser/browsing_data_remover.h"
#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "platform/network/net/cookies/cookie_util.h"
#include "platform/network/url/gurl.h"
#include "platform/network/url/origin.h"
#include "src/bridge/exit_cleanup_registrant.h"
#include "src/bridge/js_error_raiser.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/pending_promise.h"
#include "src/bridge/prototype_template_builder.h"
#include "src/bridge/script_dictionary.h"
#include "src/browser/app_browser_context.h"
#include "src/session/session_names.h"
#include "src/session/session_wrapper.h"

namespace vireo {

namespace names = session_names;

namespace {

using content::BrowsingDataFilterBuilder;
using content::BrowsingDataRemover;

// One named type of the script option and the remover bits it stands for. An entry may carry
// several bits, as the service-workers one does, so code tests bits with & and never with ==.
struct DataType {
  std::string_view name;
  uint64_t bits;
};

// Sorted by name; the order failed types are reported in.
constexpr DataType kDataTypes[] = {
    {names::kBackgroundFetchType,
     BrowsingDataRemover::DATA_TYPE_BACKGROUND_FETCH},
    {names::kCacheType, BrowsingDataRemover::DATA_TYPE_CACHE},
    {names::kCookiesType, BrowsingDataRemover::DATA_TYPE_COOKIES},
    {names::kDownloadsType, BrowsingDataRemover::DATA_TYPE_DOWNLOADS},
    {names::kFileSystemsType, BrowsingDataRemover::DATA_TYPE_FILE_SYSTEMS},
    {names::kIndexedDbType, BrowsingDataRemover::DATA_TYPE_INDEXED_DB},
    {names::kLocalStorageType, BrowsingDataRemover::DATA_TYPE_LOCAL_STORAGE},
    {names::kServiceWorkersType,
     BrowsingDataRemover::DATA_TYPE_SERVICE_WORKERS |
         BrowsingDataRemover::DATA_TYPE_CACHE_STORAGE},
};
static_assert(std::size(kDataTypes) == 8);
// DataTypeBits does a binary search over the table, so an entry out of order could make names
// unfindable. The build stops instead.
static_assert(std::is_sorted(std::begin(kDataTypes),
                             std::end(kDataTypes),
                             [](const DataType& a, const DataType& b) {
                               return a.name < b.name;
                             }));

// The one type removed by registrable domain when origins are listed.
constexpr uint64_t kByDomainType = BrowsingDataRemover::DATA_TYPE_COOKIES;
// Exactly one bit, so ClearBrowsingData can test it, move it to a removal of its own and mask it
// out of the other.
static_assert(kByDomainType == 128);
constexpr uint64_t kAvoidClosingConnections =
    BrowsingDataRemover::DATA_TYPE_AVOID_CLOSING_CONNECTIONS;
// A modifier that travels in the same mask as the data types but selects nothing to remove. Code
// that asks whether there is work left must mask it out first.
static_assert(kAvoidClosingConnections == 4096);

// Finds the bits of a type name by exact match. An unknown name gives 0, which adds nothing when
// ORed into a mask, so the caller ignores it without an error.
uint64_t DataTypeBits(std::string_view name) {
  const auto [first, last] = std::equal_range(
      std::begin(kDataTypes), std::end(kDataTypes), DataType{name, 0},
      [](const DataType& a, const DataType& b) { return a.name < b.name; });
  return first == last ? 0 : first->bits;
}

// One clearing that reached the remover: settles its promise once every
// removal it started is done, then goes. Gone unsettled at shutdown.
class BrowsingDataClearJob : public ExitCleanupRegistrant,
                             public BrowsingDataRemover::Observer {
 public:
  // The job must be allocated with new, since OnDone ends with delete this. It observes the
  // remover from here until its destructor, which covers every removal it starts.
  BrowsingDataClearJob(PendingPromise promise, BrowsingDataRemover* remover)
      : promise_(std::move(promise)), remover_(remover) {
    remover_->AddObserver(this);
  }
  ~BrowsingDataClearJob() override { remover_->RemoveObserver(this); }

  // Starts one removal over all time, for both protected and unprotected web origins. Call it only
  // before FinishStarting, because the job may be deleted from then on.
  void StartRemoval(uint64_t mask,
                    std::unique_ptr<BrowsingDataFilterBuilder> filter) {
    // Counted before the call, so that a completion can't find the count too low, however early it
    // comes.
    ++pending_;
    remover_->RemoveWithFilterAndReply(
        base::Time::Min(), base::Time::Max(), mask,
        BrowsingDataRemover::ORIGIN_TYPE_UNPROTECTED_WEB |
            BrowsingDataRemover::ORIGIN_TYPE_PROTECTED_WEB,
        std::move(filter), this);
  }

  // The starter's own reference.
  void FinishStarting() { OnDone(0); }

  // BrowsingDataRemover::Observer:
  void OnBrowsingDataRemoverDone(uint64_t failed_data_types) override {
    OnDone(failed_data_types);
  }

 private:
  // Drops one reference and settles the promise at the last one. With two removals the count goes
  // 1, 2, 3 while starting, then 2 at FinishStarting, and 1 and 0 as the removals report. With
  // none it goes from 1 to 0 in FinishStarting, and the promise resolves at once.
  void OnDone(uint64_t failed) {
    // Failures gather over all removals, so one failed removal rejects the promise even if the
    // last one to finish succeeded.
    failed_ |= failed;
    if (--pending_ > 0) {
      return;
    }
    if (failed_ == 0) {
      promise_.Resolve();
    } else {
      v8::Isolate* isolate = promise_.isolate();
      PromiseResolutionScope scope(promise_);
      v8::Local<v8::Array> types = v8::Array::New(isolate);
      uint32_t index = 0;
      for (const DataType& type : kDataTypes) {
        // A type with several bits is listed once if at least one of them failed. A failed bit
        // that no table entry has still rejects the promise but adds no name, so the list can be
        // empty.
        if (type.bits & failed_) {
          types
              ->Set(scope.context(), index++,
                    gin::StringToV8(isolate, type.name))
              .Check();
        }
      }
      v8::Local<v8::Object> error =
          v8::Exception::Error(
              gin::StringToV8(isolate, names::kClearDataFailedError))
              .As<v8::Object>();
      error
          ->Set(scope.context(),
                gin::StringToV8(isolate, names::kFailedDataTypesKey), types)
          .Check();
      promise_.Reject(error);
    }
    // The job ends here, so neither this method nor its callers may touch a member afterwards.
    delete this;
  }

  PendingPromise promise_;
  BrowsingDataRemover* const remover_;
  // Starts at 1 for the starter's reference, which keeps the job alive between two StartRemoval
  // calls even if the first removal has already finished.
  int64_t pending_ = 1;
  uint64_t failed_ = 0;
};

// A list of URL texts, by key; false when the key is absent.
bool ReadUrlList(const ScriptDictionary& options,
                 const char* key,
                 std::vector<std::string>* urls) {
  // An explicit undefined counts as absent, but null or another value that isn't a list counts as
  // present with no entries. The caller relies on that difference to choose the filter mode and to
  // detect that both lists were given.
  v8::Local<v8::Value> value;
  if (!options.GetWithoutCheck(key, &value) || value->IsUndefined()) {
    return false;
  }
  std::vector<std::string> texts;
  // A value that is no list of strings lists nothing.
  options.Get(key, &texts);
  *urls = std::move(texts);
  return true;
}

}  // namespace

// static
void SessionWrapper::FillBrowsingDataMethods(
    v8::Isolate* isolate,
    v8::Local<v8::ObjectTemplate> prototype) {
  const MethodBindingOptions options{true, names::kClassName};
  PrototypeTemplateBuilder(isolate, prototype)
      .SetValue(names::kClearBrowsingData,
                CreateMethodTemplate(
                    isolate, &SessionWrapper::ClearBrowsingData, options))
      .Build();
}

// Reads the options, then splits the work into at most two removals under one job: cookies by
// domain, and everything else by origin. Option errors are thrown before the promise and the job
// exist, so a rejected call has removed nothing.
v8::Local<v8::Value> SessionWrapper::ClearBrowsingData(gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  // Without a type list every bit but the modifier is set, including bits that have no name in
  // kDataTypes.
  uint64_t mask = ~kAvoidClosingConnections;
  auto mode = BrowsingDataFilterBuilder::Mode::kPreserve;
  auto matching =
      BrowsingDataFilterBuilder::OriginMatchingMode::kThirdPartiesIncluded;
  std::vector<url::Origin> origins;
  v8::Local<v8::Value> value;
  if (args->GetNext(&value) && !value.IsEmpty() && value->IsObject()) {
    ScriptDictionary options(isolate, value.As<v8::Object>());
    std::vector<std::string> types;
    if (options.Get(names::kDataTypesOption, &types)) {
      // A list replaces the full mask. If it has only unknown names the mask stays 0, no removal
      // starts and the promise resolves.
      mask = 0;
      for (const std::string& type : types) {
        mask |= DataTypeBits(type);
      }
    }
    bool avoid_closing = false;
    if (options.Get(names::kAvoidClosingConnectionsOption, &avoid_closing) &&
        avoid_closing) {
      mask |= kAvoidClosingConnections;
    }
    std::vector<std::string> included;
    std::vector<std::string> excluded;
    const bool has_included =
        ReadUrlList(options, names::kOriginsOption, &included);
    const bool has_excluded =
        ReadUrlList(options, names::kExcludeOriginsOption, &excluded);
    // Presence decides, not content: two empty lists also raise the error.
    if (has_included && has_excluded) {
      JsErrorRaiser(isolate).RaiseError(names::kBothOriginListsError);
      return v8::Undefined(isolate);
    }
    // The default kPreserve spares the listed origins, so with no list it spares nothing. An
    // included list turns the filter round to delete only what it names.
    if (has_included) {
      mode = BrowsingDataFilterBuilder::Mode::kDelete;
    }
    // With neither list given, excluded is empty and the loop does nothing.
    for (const std::string& text : has_included ? included : excluded) {
      url::Origin origin = url::Origin::Create(GURL(text));
      // Text that doesn't parse as a URL, or a URL such as data:, gives an opaque origin, which
      // can't be matched against stored data. The first one ends the call.
      if (origin.opaque()) {
        JsErrorRaiser(isolate).RaiseError(names::kOpaqueOriginError + text +
                                          "'");
        return v8::Undefined(isolate);
      }
      origins.push_back(std::move(origin));
    }
    std::string matching_text;
    if (options.Get(names::kOriginMatchingModeOption, &matching_text) &&
        matching_text == names::kOriginInAllContexts) {
      matching =
          BrowsingDataFilterBuilder::OriginMatchingMode::kOriginInAllContexts;
    }
  }
  PendingPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.PromiseObject();
  BrowsingDataRemover* remover =
      BrowsingDataRemover::ForContext(browser_context_);
  auto* job = new BrowsingDataClearJob(std::move(promise), remover);
  // Cookies are scoped by domain rather than by origin, so with origins listed they need their own
  // filter. Without origins they stay in the mask and go with the general removal.
  if ((mask & kByDomainType) && !origins.empty()) {
    auto filter = BrowsingDataFilterBuilder::Create(mode);
    for (const url::Origin& origin : origins) {
      const std::string domain =
          net::cookie_util::GetRegistrableDomain(origin.host());
      filter->AddRegisterableDomain(domain.empty() ? origin.host() : domain);
    }
    // The modifier is passed on to this removal too: 128 with it set becomes 4224.
    job->StartRemoval(kByDomainType | (mask & kAvoidClosingConnections),
                      std::move(filter));
    // Keeps the second removal from taking cookies again under the origin filter.
    mask &= ~kByDomainType;
  }
  // After a cookies-only request the mask is 0 or just 4096, and neither is work for a second
  // removal.
  if (mask & ~kAvoidClosingConnections) {
    auto filter = BrowsingDataFilterBuilder::Create(mode, matching);
    for (const url::Origin& origin : origins) {
      filter->AddOrigin(origin);
    }
    job->StartRemoval(mask, std::move(filter));
  }
  // Must come after the last StartRemoval. It may delete the job, so job is not used below; the
  // handle was taken before the promise moved into it.
  job->FinishStarting();
  return handle;
}

}  // namespace vireo
