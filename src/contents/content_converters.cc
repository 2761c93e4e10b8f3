/*
 * Converts between script values and the native types around web contents: pages, frames,
 * referrers, permission requests, console levels and cloneable messages. Numbered enums pass
 * through the tables of content_converter_names, while pages and frames pass through their wrapper
 * classes. A frame has two script forms that are not interchangeable: a FrameWrapper, read by
 * ConvertV8ToFrameMain, and a routing reference with two internal fields, read by
 * ConvertV8ToFrameRoutingArgs. Routing references rely on one template kept per isolate, which
 * both creates and recognizes them. The gin converters at the end forward to these functions, so
 * generic gin code gets the same behaviour.
 */
#include "src/contents/content_converters.h"

#include <v8-object.h>
#include <v8-primitive.h>
#include <v8-template.h>

#include "platform/base/check.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/gin/converter.h"
#include "platform/gin/per_isolate_data.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/converters/name_lookup.h"
#include "src/bridge/ipc_value_envelope.h"
#include "src/bridge/node_helpers.h"
#include "src/bridge/wrapped_object_base.h"
#include "src/contents/content_converter_names.h"
#include "src/contents/frame_wrapper.h"
#include "src/contents/web_contents_wrapper.h"

namespace vireo {
namespace {

namespace names = content_converter_names;
using network::mojom::ReferrerPolicy;

// Keys the per-isolate template of frame routing references.
constexpr char kFrameRoutingRefKey = 0;

// Every policy that scripts may name; "default" stands for no choice.
constexpr NameTable<8> kReadablePolicies = {{
    {names::kReferrerPolicyNames[3], 3},
    {names::kReferrerPolicyNames[2], 2},
    {names::kReferrerPolicyNames[4], 4},
    {names::kReferrerPolicyNames[5], 5},
    {names::kReferrerPolicyNames[7], 7},
    {names::kReferrerPolicyNames[8], 8},
    {names::kReferrerPolicyNames[6], 6},
    {names::kReferrerPolicyNames[0], 0},
}};
// Rows are ordered by text, not by number: "no-referrer" (3) precedes "no-referrer-when-downgrade"
// (2) because it is a prefix of it. A row added out of order fails the build. Policy 1, "default",
// can be written by ConvertReferrerPolicyToV8 but has no row for reading.
static_assert(IsNameTableSorted(kReadablePolicies));

// One row of the console level table, which is searched by number. The name points to a constant
// that lives as long as the process.
struct LevelName {
  int32_t level;
  const char* name;
};
// Sorted by level.
constexpr LevelName kConsoleLevels[] = {
    {0, names::kConsoleDebug},
    {1, names::kConsoleInfo},
    {2, names::kConsoleWarning},
    {3, names::kConsoleError},
};

constexpr NameTable<3> kStopFindActions = {{
    {names::kStopFindActivateSelection, 2},
    {names::kStopFindClearSelection, 0},
    {names::kStopFindKeepSelection, 1},
}};
// Ordered by text, which is why the numbers run 2, 0, 1.
static_assert(IsNameTableSorted(kStopFindActions));

// One per isolate (a renderer has several), so that a reference is told
// from other two-field objects, whose fields may hold pointers.
v8::Local<v8::FunctionTemplate> RoutingRefTemplate(v8::Isolate* isolate) {
  // The key is the address of kFrameRoutingRefKey; its value is not used.
  gin::PerIsolateData* data = gin::PerIsolateData::From(isolate);
  v8::Local<v8::FunctionTemplate> templ =
      data->GetFunctionTemplate(&kFrameRoutingRefKey);
  // The template must be created once and then reused. HasInstance recognizes only objects made
  // from the same template, so a fresh one on each call would reject every existing reference.
  if (templ.IsEmpty()) {
    templ = v8::FunctionTemplate::New(isolate);
    // The count has to be set before the first instance is made, as an object's internal fields
    // are fixed at its creation.
    templ->InstanceTemplate()->SetInternalFieldCount(2);
    data->SetFunctionTemplate(&kFrameRoutingRefKey, templ);
  }
  return templ;
}

// Names in any letter case.
bool LookupReferrerPolicyName(v8::Isolate* isolate,
                              v8::Local<v8::Value> value,
                              int32_t* out) {
  // Folding to lower case can match because every text in the table is lower case.
  return LookupNameTable(isolate, value, kReadablePolicies,
                         NameFolding::kAsciiLowerCase, out);
}

// A template because content::Referrer and blink::mojom::Referrer are unrelated types that both
// have `url` and `policy`. Both therefore give scripts the same object.
template <typename ReferrerRecord>
v8::Local<v8::Value> ReferrerToV8(v8::Isolate* isolate,
                                  const ReferrerRecord& referrer) {
  ScriptDictionary dictionary = ScriptDictionary::CreateEmpty(isolate);
  dictionary.Set(names::kUrl, referrer.url.spec());
  const int32_t policy = static_cast<int32_t>(referrer.policy);
  dictionary.SetValue(names::kPolicy,
                      ConvertReferrerPolicyToV8(isolate, &policy));
  return dictionary.GetHandle();
}

}  // namespace

v8::Local<v8::Value> ConvertWebContentsToV8(
    v8::Isolate* isolate,
    content::WebContents* web_contents) {
  if (!web_contents) {
    return v8::Null(isolate);
  }
  WebContentsWrapper::Created created =
      WebContentsWrapper::GetOrCreateFor(isolate, web_contents);
  // Failure to get a wrapper looks the same to scripts as having no web contents: both give null.
  if (created.first.IsEmpty()) {
    return v8::Null(isolate);
  }
  return created.first;
}

bool ConvertV8ToWebContents(v8::Isolate* isolate,
                            v8::Local<v8::Value> value,
                            content::WebContents** out) {
  // The object test comes first because the cast in the second test is valid only for objects.
  if (!value->IsObject() || IsWrappedObjectDestroyed(value.As<v8::Object>())) {
    return false;
  }
  // Unwrapping checks against this class's wrapper info, which is what makes the static_cast
  // valid.
  auto* wrapper = static_cast<WebContentsWrapper*>(
      UnwrapWrappedObject(isolate, value, &WebContentsWrapper::kWrapperInfo));
  if (!wrapper) {
    return false;
  }
  *out = wrapper->web_contents();
  return true;
}

v8::Local<v8::Value> ConvertFrameToV8(v8::Isolate* isolate,
                                      content::RenderFrameHost* frame_host) {
  if (!frame_host) {
    return v8::Null(isolate);
  }
  FrameWrapper::Created created =
      FrameWrapper::GetOrCreateFor(isolate, frame_host);
  if (created.first.IsEmpty()) {
    return v8::Null(isolate);
  }
  return created.first;
}

// True means only that the value was a frame wrapper. The result of LiveFrameHost is passed on
// unchecked, so callers must test the host for null.
bool ConvertV8ToFrameMain(v8::Isolate* isolate,
                          v8::Local<v8::Value> value,
                          content::RenderFrameHost** out) {
  auto* wrapper = static_cast<FrameWrapper*>(
      UnwrapWrappedObject(isolate, value, &FrameWrapper::kWrapperInfo));
  if (!wrapper) {
    return false;
  }
  *out = wrapper->LiveFrameHost();
  return true;
}

v8::Local<v8::Value> ConvertFrameHostToRoutingRef(
    v8::Isolate* isolate,
    content::RenderFrameHost* frame_host) {
  if (!frame_host) {
    return v8::Null(isolate);
  }
  // The frame-tree node, whose current host the reference finds later; the
  // process rides along for the reference's shape.
  const uint32_t node_id =
      static_cast<uint32_t>(frame_host->GetFrameTreeNodeId());
  const uint32_t process_id =
      static_cast<uint32_t>(frame_host->GetProcess()->GetID());
  v8::Local<v8::Object> object;
  CHECK(RoutingRefTemplate(isolate)
            ->InstanceTemplate()
            ->NewInstance(isolate->GetCurrentContext())
            .ToLocal(&object));
  // Field 0 holds the node id and field 1 the process id. ConvertV8ToFrameRoutingArgs looks the
  // frame up by field 0, so the order must match.
  object->SetInternalField(0, v8::Integer::NewFromUnsigned(isolate, node_id));
  object->SetInternalField(1,
                           v8::Integer::NewFromUnsigned(isolate, process_id));
  return object;
}

// False means that the value is not a routing reference. A genuine reference whose frame is gone
// returns true with a null host and emits a warning, so callers must handle null after success.
bool ConvertV8ToFrameRoutingArgs(v8::Isolate* isolate,
                                 v8::Local<v8::Value> value,
                                 content::RenderFrameHost** out) {
  if (!value->IsObject() || value.As<v8::Object>()->InternalFieldCount() != 2 ||
      !RoutingRefTemplate(isolate)->HasInstance(value)) {
    return false;
  }
  v8::Local<v8::Object> object = value.As<v8::Object>();
  v8::Local<v8::Data> fields[] = {object->GetInternalField(0),
                                  object->GetInternalField(1)};
  for (v8::Local<v8::Data>& field : fields) {
    // An internal field may hold data that is not a script value, so IsValue must pass before the
    // cast. IsNumber is used rather than an int32 test because an unsigned id above 2147483647
    // does not fit in int32.
    if (!field->IsValue() || !field.As<v8::Value>()->IsNumber()) {
      return false;
    }
  }
  // Undoes the casts made when the reference was created: an id of -1 is stored as 4294967295 and
  // becomes -1 again here.
  const double node_id = fields[0].As<v8::Number>()->Value();
  *out = content::RenderFrameHost::FromFrameTreeNodeId(
      static_cast<int>(static_cast<uint32_t>(node_id)));
  if (!*out) {
    EmitProcessWarning(isolate, names::kStaleFrameWarning,
                       names::kRuntimeWarningType);
  }
  return true;
}

// Creating the number as unsigned keeps 4294967295 from reaching scripts as -1.
v8::Local<v8::Value> ConvertUint32ToV8(v8::Isolate* isolate,
                                       const uint32_t* value) {
  return v8::Integer::NewFromUnsigned(isolate, *value);
}

v8::Local<v8::Value> ConvertReferrerPolicyToV8(v8::Isolate* isolate,
                                               const int32_t* policy) {
  // The bounds must be tested before indexing: 8 gives "strict-origin", while -1 and 9 give
  // "unknown".
  if (*policy < 0 ||
      *policy >= static_cast<int32_t>(std::size(names::kReferrerPolicyNames))) {
    return EnumToV8String(isolate, names::kReferrerPolicyUnknown);
  }
  return EnumToV8String(isolate, names::kReferrerPolicyNames[*policy]);
}

v8::Local<v8::Value> ConvertReferrerToV8(v8::Isolate* isolate,
                                         const content::Referrer& referrer) {
  return ReferrerToV8(isolate, referrer);
}

v8::Local<v8::Value> ConvertWebContentsRecordToV8(
    v8::Isolate* isolate,
    const blink::mojom::Referrer& referrer) {
  return ReferrerToV8(isolate, referrer);
}

// A missing key, a failed read and an unknown name all return false, so a caller cannot tell them
// apart.
bool ReadReferrerPolicyProperty(const ScriptDictionary& dictionary,
                                std::string_view key,
                                int32_t* out) {
  v8::Local<v8::Value> value;
  return dictionary.Has(key) && dictionary.GetValue(key, &value) &&
         LookupReferrerPolicyName(dictionary.isolate(), value, out);
}

bool ConvertV8ToReferrer(v8::Isolate* isolate,
                         v8::Local<v8::Value> value,
                         content::Referrer* out) {
  ScriptDictionary dictionary(isolate);
  std::string url;
  // This 0 would mean "unsafe-url", but it is never used as a default: without a readable policy
  // the function returns false.
  int32_t policy = 0;
  if (!ConvertToDictionary(isolate, value, &dictionary) ||
      !dictionary.Has(names::kUrl)) {
    return false;
  }
  v8::Local<v8::Value> url_value;
  if (!dictionary.GetValue(names::kUrl, &url_value) ||
      !ConvertToUrl(isolate, url_value, &url) ||
      !ReadReferrerPolicyProperty(dictionary, names::kPolicy, &policy)) {
    return false;
  }
  // Written only after every read has succeeded, so a failed conversion leaves the caller's
  // referrer unchanged.
  out->url = GURL(url);
  out->policy = static_cast<ReferrerPolicy>(policy);
  return true;
}

v8::Local<v8::Value> ConvertPermissionTypeToV8(v8::Isolate* isolate,
                                               const int32_t* type) {
  // Types start at 1, so 0 must be refused before 1 is subtracted. Type 4 reads row 3,
  // "geolocation", and 51 gives "unknown".
  if (*type < 1 ||
      *type > static_cast<int32_t>(std::size(names::kPermissionNames))) {
    return EnumToV8String(isolate, names::kPermissionUnknown);
  }
  return EnumToV8String(isolate, names::kPermissionNames[*type - 1]);
}

v8::Local<v8::Value> ConvertPermissionDetailsToV8(
    v8::Isolate* isolate,
    const PermissionRequestDetails& details) {
  // The frame may have gone since the request was made. The lookup then gives null, and the
  // `frame` property becomes script null.
  content::RenderFrameHost* frame = content::RenderFrameHost::FromID(
      details.render_process_id, details.render_frame_id);
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  CHECK(object
            ->CreateDataProperty(isolate->GetCurrentContext(),
                                 gin::StringToV8(isolate, names::kFrame),
                                 ConvertFrameToV8(isolate, frame))
            .FromMaybe(false));
  // Wraps the same object, so the properties below join `frame` on it.
  ScriptDictionary dictionary(isolate, object);
  dictionary.Set(names::kSecurityOrigin, details.security_origin);
  dictionary.Set(names::kIsMainFrame, details.is_main_frame);
  // The comparison with 0 turns the stored number into a script boolean.
  dictionary.Set(names::kHasUserGesture, details.has_user_gesture != 0);
  dictionary.Set(names::kRequestedAgain, details.requested_again != 0);
  return object;
}

// Follows JavaScript truthiness and never fails: undefined, 0 and an empty string give 1, while
// any object gives 0.
bool ConvertV8ToInvertedBool(v8::Isolate* isolate,
                             v8::Local<v8::Value> value,
                             int32_t* out) {
  *out = value->BooleanValue(isolate) ? 0 : 1;
  return true;
}

v8::Local<v8::Value> ConvertWebContentsEnumToV8(v8::Isolate* isolate,
                                                const int32_t* level) {
  // Finds the first row whose level is not below the key, which needs the table sorted by level.
  // Level 4 finds the end and -1 finds the row of level 0; both fail the CHECK, so callers must
  // pass 0 to 3.
  const LevelName* entry = std::lower_bound(
      std::begin(kConsoleLevels), std::end(kConsoleLevels), *level,
      [](const LevelName& row, int32_t key) { return row.level < key; });
  CHECK(entry != std::end(kConsoleLevels) && entry->level == *level);
  return EnumToV8String(isolate, entry->name);
}

// Not the inverse of ConvertWebContentsEnumToV8: this reads how a find stops, while that one
// writes console levels.
bool ConvertV8ToWebContentsEnum(v8::Isolate* isolate,
                                v8::Local<v8::Value> value,
                                int32_t* out) {
  return ConvertStringToEnum3(isolate, value, kStopFindActions, out);
}

bool ConvertV8ToCloneableMessage(v8::Isolate* isolate,
                                 v8::Local<v8::Value> value,
                                 blink::CloneableMessage* out) {
  return SerializeForIpc(isolate, value, out);
}

v8::Local<v8::Value> ConvertCloneableMessageToV8(
    v8::Isolate* isolate,
    const blink::CloneableMessage& message) {
  return DeserializeFromIpc(isolate, message);
}

}  // namespace vireo

namespace gin {

v8::Local<v8::Value> Converter<content::Referrer>::ToV8(
    v8::Isolate* isolate,
    const content::Referrer& val) {
  return vireo::ConvertReferrerToV8(isolate, val);
}

bool Converter<content::Referrer>::FromV8(v8::Isolate* isolate,
                                          v8::Local<v8::Value> val,
                                          content::Referrer* out) {
  return vireo::ConvertV8ToReferrer(isolate, val, out);
}

v8::Local<v8::Value> Converter<content::WebContents*>::ToV8(
    v8::Isolate* isolate,
    content::WebContents* const& val) {
  return vireo::ConvertWebContentsToV8(isolate, val);
}

bool Converter<content::WebContents*>::FromV8(v8::Isolate* isolate,
                                              v8::Local<v8::Value> val,
                                              content::WebContents** out) {
  return vireo::ConvertV8ToWebContents(isolate, val, out);
}

v8::Local<v8::Value> Converter<content::RenderFrameHost*>::ToV8(
    v8::Isolate* isolate,
    content::RenderFrameHost* const& val) {
  return vireo::ConvertFrameToV8(isolate, val);
}

// Accepts frame wrappers only; a routing reference has to go through ConvertV8ToFrameRoutingArgs.
bool Converter<content::RenderFrameHost*>::FromV8(
    v8::Isolate* isolate,
    v8::Local<v8::Value> val,
    content::RenderFrameHost** out) {
  return vireo::ConvertV8ToFrameMain(isolate, val, out);
}

}  // namespace gin
