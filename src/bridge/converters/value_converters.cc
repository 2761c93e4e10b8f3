/*
 * Converts between script values and native types in both directions. Script input is first turned
 * into a detached `base::Value` tree by `ConvertV8ToBaseValueInto`; the request-body and
 * host-resolution converters then read that tree rather than live script objects. Enum options go
 * through name tables checked at compile time, and numbers are clamped before they are cast to
 * integers. The native-to-script half builds its results in the isolate's current context, so a
 * context must be entered first.
 */
#include "src/bridge/converters/value_converters.h"

#include <v8-date.h>
#include <v8-primitive.h>

#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "platform/base/check.h"
#include "platform/content/public/renderer/v8_value_converter.h"
#include "platform/gin/converter.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/converters/converter_names.h"
#include "src/bridge/converters/geometry_converters.h"
#include "src/bridge/converters/name_lookup.h"

namespace vireo {
namespace {

namespace names = converter_names;
using network::mojom::ResolveHostParameters;

// Names are kept in sorted order, which the assertion below the tables checks at compile time. A
// new name goes in its sorted place, and the count in the type changes with it.
constexpr NameTable<7> kDnsQueryTypes = {{
    {"A", static_cast<int32_t>(net::DnsQueryType::A)},
    {"AAAA", static_cast<int32_t>(net::DnsQueryType::AAAA)},
    {"HTTPS", static_cast<int32_t>(net::DnsQueryType::HTTPS)},
    {"PTR", static_cast<int32_t>(net::DnsQueryType::PTR)},
    {"SRV", static_cast<int32_t>(net::DnsQueryType::SRV)},
    {"TXT", static_cast<int32_t>(net::DnsQueryType::TXT)},
    {"UNSPECIFIED", static_cast<int32_t>(net::DnsQueryType::UNSPECIFIED)},
}};
constexpr NameTable<5> kSources = {{
    {"any", static_cast<int32_t>(ResolveHostParameters::Source::ANY)},
    {"dns", static_cast<int32_t>(ResolveHostParameters::Source::DNS)},
    {"localOnly",
     static_cast<int32_t>(ResolveHostParameters::Source::LOCAL_ONLY)},
    {"mdns",
     static_cast<int32_t>(ResolveHostParameters::Source::MULTICAST_DNS)},
    {"system", static_cast<int32_t>(ResolveHostParameters::Source::SYSTEM)},
}};
constexpr NameTable<3> kCacheUsages = {{
    {"allowed",
     static_cast<int32_t>(ResolveHostParameters::CacheUsage::ALLOWED)},
    {"disallowed",
     static_cast<int32_t>(ResolveHostParameters::CacheUsage::DISALLOWED)},
    {"staleAllowed",
     static_cast<int32_t>(ResolveHostParameters::CacheUsage::STALE_ALLOWED)},
}};
constexpr NameTable<2> kSecureDnsPolicies = {{
    {"allow", static_cast<int32_t>(network::mojom::SecureDnsPolicy::ALLOW)},
    {"disable", static_cast<int32_t>(network::mojom::SecureDnsPolicy::DISABLE)},
}};
static_assert(IsNameTableSorted(kDnsQueryTypes) &&
              IsNameTableSorted(kSources) && IsNameTableSorted(kCacheUsages) &&
              IsNameTableSorted(kSecureDnsPolicies));

// By state value.
constexpr const char* kWorkerStates[] = {
    names::kWorkerStopped,
    names::kWorkerStarting,
    names::kWorkerRunning,
    names::kWorkerStopping,
};

// Reads `key` of `options` as a name of `table` into `field`; an absent or
// unknown name leaves the field.
template <size_t N, typename Field>
void ReadEnumOption(const base::Value::Dict& options,
                    std::string_view key,
                    const NameTable<N>& table,
                    Field* field) {
  // A value that is not a string gives null here just as an absent key does, so both keep the
  // field's default.
  const std::string* text = options.FindString(key);
  if (!text) {
    return;
  }
  // The tables store plain `int32_t` so that one lookup serves several enum types; the cast
  // restores the type of the field.
  if (const NameTableEntry* entry = FindNameEntry(table, *text)) {
    *field = static_cast<Field>(entry->value);
  }
}

// Seconds since the Unix epoch, as a time; 0 is no time.
base::Time TimeFromSeconds(double seconds) {
  // The caller passes 0 for an absent modification time, so an explicit 0 and a missing one both
  // give the null time, not the epoch.
  if (seconds == 0) {
    return base::Time();
  }
  const double microseconds = seconds * 1e6;
  int64_t delta;
  // Casting a double beyond the `int64_t` range is undefined, so both ends are clamped first. The
  // literal here rounds to 2^63, the first value past the range, hence `>=`. As an example, 1.5
  // seconds gives 1500000 microseconds, while 1e13 seconds gives 1e19 and takes the maximum.
  if (microseconds >= 9223372036854775807.0) {
    delta = std::numeric_limits<int64_t>::max();
  } else if (microseconds <= -9223372036854775808.0) {
    delta = std::numeric_limits<int64_t>::min();
  } else {
    delta = static_cast<int64_t>(microseconds);
  }
  return base::Time::UnixEpoch() + base::TimeDelta::FromInternalValue(delta);
}

// A file offset or length from script: negative values are 0, values past
// the 64-bit range saturate.
uint64_t ToFileRange(double value) {
  // Written as a negation so that NaN, which fails every ordered comparison, gives 0 along with
  // zero and the negative values.
  if (!(value > 0)) {
    return 0;
  }
  // The literal is exactly 2^64, the first double that does not fit, so the cast below sees only
  // smaller values. It drops the fraction: 10.9 becomes 10.
  if (value >= 18446744073709551616.0) {
    return std::numeric_limits<uint64_t>::max();
  }
  return static_cast<uint64_t>(value);
}

// One item of a script request body; false for a malformed one.
bool AppendRequestBodyItem(const base::Value& item,
                           network::ResourceRequestBody* body) {
  // An item that is not a dictionary and one without a string type are rejected by the same test,
  // since `type` is null for both.
  const base::Value::Dict* dict = item.GetIfDict();
  const std::string* type = dict ? dict->FindString(names::kType) : nullptr;
  if (!type) {
    return false;
  }
  if (*type == names::kElementFile) {
    const std::string* path = dict->FindString(names::kFilePath);
    if (!path) {
      return false;
    }
    // A missing length becomes -1, which the call below turns into the largest 64-bit length, as
    // it does any negative one. An explicit 0 stays 0. Offset 100 with no length therefore gives
    // the range (100, maximum).
    const double offset = dict->FindDouble(names::kOffset).value_or(0);
    const double length = dict->FindDouble(names::kLength).value_or(-1);
    const double seconds =
        dict->FindDouble(names::kModificationTime).value_or(0);
    body->AppendFileRange(
        base::FilePath(*path), ToFileRange(offset),
        length < 0 ? std::numeric_limits<uint64_t>::max() : ToFileRange(length),
        TimeFromSeconds(seconds));
    return true;
  }
  if (*type == names::kElementRawData) {
    if (const base::Value::BlobStorage* bytes = dict->FindBlob(names::kBytes)) {
      body->AppendBytes(*bytes);
    }
    return true;
  }
  // An unknown type counts as success, so one such item does not reject the whole body.
  return true;
}

}  // namespace

bool ConvertV8ToRequestBody(v8::Isolate* isolate,
                            v8::Local<v8::Value> value,
                            scoped_refptr<network::ResourceRequestBody>* out) {
  base::Value tree;
  // The whole value is converted and checked before the body is made, so a value that is not an
  // array leaves `out` unchanged.
  if (!ConvertV8ToBaseValueInto(isolate, value, &tree) || !tree.is_list()) {
    return false;
  }
  *out = base::MakeRefCounted<network::ResourceRequestBody>();
  for (const base::Value& item : tree.GetList()) {
    if (!AppendRequestBodyItem(item, out->get())) {
      return false;
    }
  }
  return true;
}

bool ConvertV8ToResolveHostOptions(v8::Isolate* isolate,
                                   v8::Local<v8::Value> value,
                                   std::optional<ResolveHostParameters>* out) {
  base::Value::Dict options;
  if (!ConvertV8ToDictionaryValue(isolate, value, &options)) {
    return false;
  }
  // The fields start at the struct's defaults and only recognised names overwrite them: an object
  // that gives just the source "dns" changes one field. `out` is assigned after all four reads.
  ResolveHostParameters parameters;
  ReadEnumOption(options, names::kQueryType, kDnsQueryTypes,
                 &parameters.dns_query_type);
  ReadEnumOption(options, names::kSource, kSources, &parameters.source);
  ReadEnumOption(options, names::kCacheUsage, kCacheUsages,
                 &parameters.cache_usage);
  ReadEnumOption(options, names::kSecureDnsPolicy, kSecureDnsPolicies,
                 &parameters.secure_dns_policy);
  *out = parameters;
  return true;
}

void ConvertRectPartToV8(v8::Local<v8::Object> object,
                         std::string_view key,
                         const gfx::Rect& rect) {
  // `Check` stops the process when the write does not complete, for instance because a setter
  // throws, so `object` must accept the property without raising an exception.
  v8::Isolate* isolate = object->GetIsolate();
  object
      ->Set(isolate->GetCurrentContext(), gin::StringToV8(isolate, key),
            ConvertRectToV8(isolate, rect))
      .Check();
}

void ConvertSizePartToV8(v8::Local<v8::Object> object,
                         std::string_view key,
                         const gfx::Size& size) {
  v8::Isolate* isolate = object->GetIsolate();
  object
      ->Set(isolate->GetCurrentContext(), gin::StringToV8(isolate, key),
            ConvertSizeToV8(isolate, size))
      .Check();
}

v8::Local<v8::Value> ConvertServiceWorkerStatusToV8(v8::Isolate* isolate,
                                                    int32_t status) {
  // The status is used directly as an index, so the order of `kWorkerStates` must follow the
  // engine's numbering: 2 selects the running state. The bounds check has to come before the array
  // access.
  CHECK(status >= 0 && status < static_cast<int32_t>(std::size(kWorkerStates)));
  return EnumToV8String(isolate, kWorkerStates[status]);
}

v8::Local<v8::Value> ConvertTimeToJsDate(v8::Isolate* isolate,
                                         base::Time time) {
  double milliseconds;
  // The null, maximum and minimum times are markers rather than real instants, so they are sorted
  // out before the epoch is subtracted.
  if (time.is_null()) {
    milliseconds = 0;
  } else if (time.is_max()) {
    milliseconds = std::numeric_limits<double>::infinity();
  } else if (time.is_min()) {
    milliseconds = -std::numeric_limits<double>::infinity();
  } else {
    // The division is done in floating point so that part of a millisecond is not lost before V8
    // gets the number: 1500 microseconds after the epoch is passed on as 1.5.
    milliseconds =
        static_cast<double>((time - base::Time::UnixEpoch()).InMicroseconds()) /
        1000;
  }
  v8::Local<v8::Value> date;
  if (!v8::Date::New(isolate->GetCurrentContext(), milliseconds)
           .ToLocal(&date)) {
    return v8::Null(isolate);
  }
  return date;
}

bool ConvertV8ToBaseValueInto(v8::Isolate* isolate,
                              v8::Local<v8::Value> value,
                              base::Value* out) {
  // The converter returns a separately owned tree, or null on failure. Its content is moved into
  // `out`, which stays untouched when there is no tree.
  std::unique_ptr<base::Value> tree =
      content::V8ValueConverter::Create()->FromV8Value(
          value, isolate->GetCurrentContext());
  if (!tree) {
    return false;
  }
  *out = std::move(*tree);
  return true;
}

bool ConvertV8ToDictionaryValue(v8::Isolate* isolate,
                                v8::Local<v8::Value> value,
                                base::Value::Dict* out) {
  base::Value tree;
  // The type test must come before `GetDict`, which requires a dictionary. The tree is local, so
  // its dictionary can be moved out instead of copied.
  if (!ConvertV8ToBaseValueInto(isolate, value, &tree) || !tree.is_dict()) {
    return false;
  }
  *out = std::move(tree.GetDict());
  return true;
}

v8::Local<v8::Value> ConvertBaseValueToV8(v8::Isolate* isolate,
                                          const base::Value& value) {
  return content::V8ValueConverter::Create()->ToV8Value(
      value, isolate->GetCurrentContext());
}

}  // namespace vireo
