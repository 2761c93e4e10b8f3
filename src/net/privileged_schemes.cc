/*
 * Turns a script's array of scheme entries into scheme registrations that hold for the whole
 * process. The array is first read into plain structs, then all entries are checked, and only
 * after that are the URL library, the child-process policy and the shared lists touched, so a
 * refused call changes nothing. The lists grow from call to call and are joined into command-line
 * switches at the end of each call that brought entries.
 */
#include "src/net/privileged_schemes.h"

#include <v8-array-buffer.h>
#include <v8-context.h>
#include <v8-exception.h>
#include <v8-object.h>

#include <array>

#include "platform/base/command_line.h"
#include "platform/base/no_destructor.h"
#include "platform/base/strings/string_util.h"
#include "platform/content/public/browser/child_process_security_policy.h"
#include "platform/gin/converter.h"
#include "platform/network/url/url_util.h"
#include "src/bridge/js_error_raiser.h"
#include "src/browser/app_lifecycle.h"
#include "src/common/scheme_switches.h"
#include "src/net/protocol_names.h"

namespace vireo {

namespace names = protocol_names;

namespace {

// One entry as read from script. The flags start out false, so an entry without a privileges
// object is well formed but adds to no list.
struct CustomSchemeEntry {
  std::string scheme;
  bool standard = false;
  bool secure = false;
  bool bypass_csp = false;
  bool allow_service_workers = false;
  bool support_fetch = false;
  bool cors_enabled = false;
  bool stream = false;
  bool code_cache = false;
};

// The lists each call adds to. Every list lives as long as the process, so
// that each call's switches carry what every earlier call registered.
struct SchemeLists {
  std::vector<std::string> secure;
  std::vector<std::string> bypass_csp;
  std::vector<std::string> cors;
  std::vector<std::string> fetch;
  std::vector<std::string> service_worker;
  std::vector<std::string> standard;
  std::vector<std::string> streaming;
  std::vector<std::string> code_cache;
};

// Built on first use and never destroyed, so the reference that GetStandardSchemes hands out stays
// valid until the process ends.
SchemeLists& Lists() {
  static base::NoDestructor<SchemeLists> lists;
  return *lists;
}

// An ordinary property read, so that inherited properties count.
bool GetProperty(v8::Local<v8::Context> context,
                 v8::Local<v8::Object> object,
                 const char* key,
                 v8::Local<v8::Value>* out) {
  v8::Isolate* isolate = context->GetIsolate();
  return object->Get(context, gin::StringToV8(isolate, key)).ToLocal(out);
}

// Stops at the first bad element and returns false, possibly with earlier entries already in
// `entries`, so the caller must not use them then. A getter that throws also gives false, with its
// exception left to the caller's TryCatch.
bool ReadEntries(v8::Isolate* isolate,
                 v8::Local<v8::Value> value,
                 std::vector<CustomSchemeEntry>* entries) {
  if (!value->IsArray()) {
    return false;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> array = value.As<v8::Array>();
  // The length is read again on each pass, because the property reads below can run script that
  // changes the array.
  for (uint32_t i = 0; i < array->Length(); ++i) {
    v8::Local<v8::Value> element;
    if (!array->Get(context, i).ToLocal(&element) || !element->IsObject()) {
      return false;
    }
    v8::Local<v8::Object> object = element.As<v8::Object>();
    v8::Local<v8::Value> scheme;
    if (!GetProperty(context, object, names::kSchemeKey, &scheme) ||
        !scheme->IsString()) {
      return false;
    }
    CustomSchemeEntry entry;
    entry.scheme = gin::V8ToString(isolate, scheme);
    v8::Local<v8::Value> privileges;
    if (!GetProperty(context, object, names::kPrivilegesKey, &privileges)) {
      return false;
    }
    // A missing or non-object value is not malformed here: the entry just keeps its false flags.
    if (privileges->IsObject()) {
      v8::Local<v8::Object> flags = privileges.As<v8::Object>();
      // The pointers lead into the local `entry`, so the flags have to be written before the entry
      // is moved into the vector.
      const std::array<std::pair<const char*, bool*>, 8> keys = {{
          {names::kStandardKey, &entry.standard},
          {names::kSecureKey, &entry.secure},
          {names::kBypassCspKey, &entry.bypass_csp},
          {names::kAllowServiceWorkersKey, &entry.allow_service_workers},
          {names::kSupportFetchKey, &entry.support_fetch},
          {names::kCorsEnabledKey, &entry.cors_enabled},
          {names::kStreamKey, &entry.stream},
          {names::kCodeCacheKey, &entry.code_cache},
      }};
      for (const auto& [key, out] : keys) {
        // Flags go by script truthiness: 1 counts as true, and a missing key reads as undefined
        // and so as false.
        v8::Local<v8::Value> flag;
        if (!GetProperty(context, flags, key, &flag)) {
          return false;
        }
        *out = flag->BooleanValue(isolate);
      }
    }
    entries->push_back(std::move(entry));
  }
  return true;
}

// Writes the whole list, not just the new names: if one call registers "a" and a later one "b",
// the second writes "a,b". An empty list writes no switch.
void AppendSchemeSwitch(const char* name,
                        const std::vector<std::string>& schemes) {
  if (!schemes.empty()) {
    base::CommandLine::ForCurrentProcess()->AppendSwitchASCII(
        name, base::JoinString(schemes, ","));
  }
}

}  // namespace

void RegisterPrivilegedSchemesBeforeReady(const JsErrorRaiser& raiser,
                                          v8::Local<v8::Value> value) {
  AppLifecycle* lifecycle = AppLifecycle::Get();
  // Without a lifecycle object the call counts as early enough and goes through.
  if (lifecycle && lifecycle->IsReady()) {
    raiser.RaiseError(names::kTooLateError);
    return;
  }
  RegisterPrivilegedSchemes(raiser, value);
}

void RegisterPrivilegedSchemes(const JsErrorRaiser& raiser,
                               v8::Local<v8::Value> value) {
  std::vector<CustomSchemeEntry> entries;
  v8::Isolate* isolate = raiser.isolate();
  bool read = false;
  {
    // A throwing getter reads as a malformed entry.
    v8::TryCatch try_catch(isolate);
    read = ReadEntries(isolate, value, &entries);
  }
  if (!read) {
    // Raised after the TryCatch scope has ended, since an error thrown inside that scope would be
    // caught there and never reach the script.
    raiser.RaiseError(names::kMalformedError);
    return;
  }
  // A pass of its own, because the registrations below are not undone: with a good entry first and
  // a bad one second, a combined loop would have registered the first before throwing.
  for (const CustomSchemeEntry& entry : entries) {
    if (entry.code_cache && !entry.standard) {
      raiser.RaiseError(names::kCodeCacheError);
      return;
    }
  }
  SchemeLists& lists = Lists();
  for (const CustomSchemeEntry& entry : entries) {
    const std::string& scheme = entry.scheme;
    if (entry.standard) {
      // SCHEME_WITH_HOST makes the URL parser read a host from the scheme's URLs, but no port or
      // user information.
      url::AddStandardScheme(scheme, url::SCHEME_WITH_HOST);
      lists.standard.push_back(scheme);
      content::ChildProcessSecurityPolicy::GetInstance()->RegisterWebSafeScheme(
          scheme);
    }
    if (entry.secure) {
      lists.secure.push_back(scheme);
      url::AddSecureScheme(scheme);
    }
    if (entry.bypass_csp) {
      lists.bypass_csp.push_back(scheme);
      url::AddCSPBypassingScheme(scheme);
    }
    if (entry.cors_enabled) {
      lists.cors.push_back(scheme);
      url::AddCorsEnabledScheme(scheme);
    }
    if (entry.support_fetch) {
      // This flag and the stream flag only fill a list that ends up in a switch; this loop makes
      // no registration in the current process for them.
      lists.fetch.push_back(scheme);
    }
    if (entry.allow_service_workers) {
      lists.service_worker.push_back(scheme);
      url::AddServiceWorkerScheme(scheme);
    }
    if (entry.stream) {
      lists.streaming.push_back(scheme);
    }
    if (entry.code_cache) {
      lists.code_cache.push_back(scheme);
      url::AddCodeCacheScheme(scheme);
    }
  }
  if (entries.empty()) {
    // Nothing new: the switches already say what earlier calls gave.
    return;
  }
  AppendSchemeSwitch(switches::kSecureSchemes, lists.secure);
  AppendSchemeSwitch(switches::kBypassCspSchemes, lists.bypass_csp);
  AppendSchemeSwitch(switches::kCorsSchemes, lists.cors);
  AppendSchemeSwitch(switches::kFetchSchemes, lists.fetch);
  AppendSchemeSwitch(switches::kServiceWorkerSchemes, lists.service_worker);
  AppendSchemeSwitch(switches::kStandardSchemes, lists.standard);
  AppendSchemeSwitch(switches::kStreamingSchemes, lists.streaming);
  AppendSchemeSwitch(switches::kCodeCacheSchemes, lists.code_cache);
}

// Refers to the live list, not a copy. A later registration may grow it and so invalidate
// iterators a caller has kept.
const std::vector<std::string>& GetStandardSchemes() {
  return Lists().standard;
}

}  // namespace vireo
