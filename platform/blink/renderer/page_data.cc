/*
 * Gives a page or a worker its data globals, such as URL, Blob, Request and the streams, by
 * running an embedded script over a set of native functions. A window can put this off: Install
 * then only registers the global names, and the first read of one, or a call of Helpers, runs the
 * script. A worker gets them at once. The script answers an object of helpers that is kept under a
 * private key of the global, where Helpers finds it for native callers. Object URLs live in one
 * process-wide map, shared by the threads behind one lock and filtered by origin at each lookup.
 */
#include "platform/blink/renderer/page_data.h"

#include <sys/random.h>
#include <v8-array-buffer.h>
#include <v8-container.h>
#include <v8-exception.h>
#include <v8-external.h>
#include <v8-function-callback.h>
#include <v8-isolate.h>
#include <v8-primitive.h>
#include <v8-script.h>
#include <v8-typed-array.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/blink/renderer/dom_world.h"
#include "platform/blink/renderer/host_objects.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/page_form_controls.h"
#include "platform/blink/renderer/page_script_class.h"
#include "platform/blink/renderer/page_streams.h"
#include "platform/blink/renderer/security_origin.h"
#include "platform/blink/renderer/subtle_crypto.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/gin/converter.h"
#include "platform/network/url/gurl.h"
#include "platform/network/url/origin.h"
#include "platform/network/url/url_setters.h"
#include "platform/network/url/url_util.h"

// The world's script (page_data.js), placed by the assembler.
extern "C" const char vireo_page_data_script_start[];
// Marks the end of the script; the distance from the start label is its length, so the zero byte
// that follows the label is not counted.
extern "C" const char vireo_page_data_script_end[];
// The build hands in the script's path as a string macro, joined into the .incbin line. The
// closing .previous returns to the section in use before, so that code after this block does not
// land in .rodata.
__asm__(
    ".section .rodata\n"
    ".global vireo_page_data_script_start\n"
    ".global vireo_page_data_script_end\n"
    ".balign 16\n"
    "vireo_page_data_script_start:\n"
    ".incbin \"" VIREO_PAGE_DATA_SCRIPT
    "\"\n"
    "vireo_page_data_script_end:\n"
    ".byte 0\n"
    ".previous\n");

namespace blink {
namespace {

// Names the private key on the global that holds the helpers; script cannot list or read it.
constexpr char kHelpersKey[] = "vireo-page-data";
// The most bytes one getRandomValues call fills.
constexpr size_t kMaxRandomBytes = 65536;

// Fits a window's natives only. A worker's carry a PageDataOwner in the same slot, so this cast
// must not be reached from the worker versions of the templates.
WebLocalFrame* FrameOf(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<WebLocalFrame*>(info.Data().As<v8::External>()->Value());
}

// Whom a native acts for: a page's natives carry their frame, a worker's
// its owner.
template <bool kWorker>
PageDataOwner OwnerOf(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if constexpr (kWorker) {
    return *static_cast<const PageDataOwner*>(
        info.Data().As<v8::External>()->Value());
  } else {
    // The origin is asked for at each call, not kept from the installation. The base URL stays
    // empty, since Resolve reads a window's from its document.
    const WebLocalFrame* frame = FrameOf(info);
    return {frame, frame->DocumentOriginText(), GURL()};
  }
}

std::string_view BytesOf(v8::Local<v8::ArrayBufferView> view) {
  // The answer borrows the buffer's memory and keeps nothing alive, so a caller has to use or copy
  // it before script can run again.
  std::shared_ptr<v8::BackingStore> store = view->Buffer()->GetBackingStore();
  return {static_cast<const char*>(store->Data()) + view->ByteOffset(),
          view->ByteLength()};
}

v8::Local<v8::ArrayBuffer> NewBuffer(v8::Isolate* isolate,
                                     std::string_view bytes) {
  v8::Local<v8::ArrayBuffer> buffer =
      v8::ArrayBuffer::New(isolate, bytes.size());
  // The store of an empty buffer may have no memory, and memcpy() must not be given a null pointer
  // even for 0 bytes.
  if (!bytes.empty()) {
    std::memcpy(buffer->GetBackingStore()->Data(), bytes.data(), bytes.size());
  }
  return buffer;
}

// A URL's origin as the URL API serializes it: a tuple origin for the
// special schemes but file, and for the runtime's registered standard
// schemes; a blob URL's is that of the URL in its path when http(s);
// "null" for any other.
std::string ApiOriginOf(const GURL& url) {
  const std::string& scheme = url.scheme();
  if (scheme == "blob") {
    GURL inner(url.path());
    // Only an http or https URL inside is followed, so the recursion goes one level deep and a
    // blob URL of an opaque origin answers "null".
    if (inner.is_valid() &&
        (inner.SchemeIs("http") || inner.SchemeIs("https"))) {
      return ApiOriginOf(inner);
    }
    return "null";
  }
  if (scheme == "http" || scheme == "https" || scheme == "ws" ||
      scheme == "wss" || scheme == "ftp") {
    std::string origin = scheme + "://" + url.host();
    if (!url.port().empty()) {
      origin += ":" + url.port();
    }
    return origin;
  }
  // "file" is shut out by name, so it answers "null" whether or not it is among the registered
  // schemes.
  if (scheme != "file" && ::url::FindStandardScheme(scheme).has_value()) {
    return ::url::Origin::Create(url).Serialize();
  }
  return "null";
}

// [href, origin, protocol, username, password, host, hostname, port,
// pathname, search, hash] of a valid URL.
v8::Local<v8::Value> Components(v8::Isolate* isolate, const GURL& url) {
  std::string host = url.host();
  if (!url.port().empty()) {
    host += ":" + url.port();
  }
  // The order is the contract with the callers of parseUrl and setUrl, who read by position. A
  // query or fragment that is present but empty gives "" and not a lone "?" or "#".
  const std::string parts[] = {
      url.spec(),
      ApiOriginOf(url),
      url.scheme() + ":",
      url.username(),
      url.password(),
      host,
      url.host(),
      url.port(),
      url.path(),
      url.has_query() && !url.query().empty() ? "?" + url.query() : "",
      url.has_ref() && !url.ref().empty() ? "#" + url.ref() : ""};
  v8::Local<v8::Value> values[std::size(parts)];
  for (size_t i = 0; i < std::size(parts); ++i) {
    values[i] = gin::StringToV8(isolate, parts[i]);
  }
  return v8::Array::New(isolate, values, std::size(parts));
}

// parseUrl(input, base?): the components, or null when invalid.
void ParseUrl(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  GURL url;
  if (info.Length() > 1 && !info[1]->IsUndefined()) {
    GURL base(Utf8Of(isolate, info[1]));
    // A broken base fails the whole call, even where the input is an absolute URL that would parse
    // without it.
    if (!base.is_valid()) {
      info.GetReturnValue().SetNull();
      return;
    }
    url = base.Resolve(Utf8Of(isolate, info[0]));
  } else {
    url = GURL(Utf8Of(isolate, info[0]));
  }
  if (!url.is_valid()) {
    info.GetReturnValue().SetNull();
    return;
  }
  info.GetReturnValue().Set(Components(isolate, url));
}

// setUrl(href, component, value): the components after the setter.
void SetUrl(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  const GURL url(Utf8Of(isolate, info[0]));
  const int component = info[1]->Int32Value(context).FromMaybe(0);
  // The range has to be checked before the cast below, as the number comes from script. An index
  // outside the enum's first and last value answers null, as an invalid URL does.
  if (!url.is_valid() ||
      component < static_cast<int>(::url::UrlComponent::kProtocol) ||
      component > static_cast<int>(::url::UrlComponent::kHash)) {
    info.GetReturnValue().SetNull();
    return;
  }
  info.GetReturnValue().Set(Components(
      isolate,
      ::url::SetUrlComponent(url, static_cast<::url::UrlComponent>(component),
                             Utf8Of(isolate, info[2]))));
}

// resolve(reference): the reference against the document's base URL, or
// null when it does not resolve.
template <bool kWorker>
void Resolve(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  const std::string reference = Utf8Of(isolate, info[0]);
  GURL url;
  if constexpr (kWorker) {
    url = ResolvePageUrl(OwnerOf<true>(info).base_url, reference);
  } else {
    PageDocument* document = FrameOf(info)->document();
    // With no document there is no base, so only an absolute reference resolves.
    url = document ? ResolvePageUrl(document->base_url(), reference)
                   : GURL(reference);
  }
  if (!url.is_valid()) {
    info.GetReturnValue().SetNull();
    return;
  }
  info.GetReturnValue().Set(gin::StringToV8(isolate, url.spec()));
}

// encode(text): its UTF-8 bytes as a Uint8Array.
void Encode(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  const std::string bytes = Utf8Of(isolate, info[0]);
  // The array spans its own fresh buffer from offset 0, so the result shares no memory with other
  // values.
  info.GetReturnValue().Set(
      v8::Uint8Array::New(NewBuffer(isolate, bytes), 0, bytes.size()));
}

// decode(bytes, fatal, stream): UTF-8 by the Encoding standard's decoder:
// [text, bytes consumed] (a sequence left open at the end of a stream's
// chunk stays unconsumed); null when `fatal` and the bytes are invalid.
void Decode(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  if (!info[0]->IsArrayBufferView()) {
    info.GetReturnValue().SetNull();
    return;
  }
  // Borrowed bytes are fine here: reading the two flags as booleans and building the result run no
  // script that could detach the buffer.
  const std::string_view bytes = BytesOf(info[0].As<v8::ArrayBufferView>());
  const bool fatal = info[1]->BooleanValue(isolate);
  const bool stream = info[2]->BooleanValue(isolate);
  std::u16string out;
  // A sequence never gives more UTF-16 units than it has bytes (four bytes give two, a broken one
  // gives one), so this reservation is enough for the whole text.
  out.reserve(bytes.size());
  // The state of the sequence being read: the bits so far, how many continuation bytes it needs
  // and has seen, and the range the next one must lie in. `needed` is 0 between sequences.
  uint32_t code_point = 0;
  int needed = 0;
  int seen = 0;
  uint8_t lower = 0x80;
  uint8_t upper = 0xBF;
  size_t sequence_start = 0;
  auto emit = [&](uint32_t c) {
    if (c < 0x10000) {
      out.push_back(static_cast<char16_t>(c));
    } else {
      // Past the basic plane a code point becomes a surrogate pair: 0x1F600 less 0x10000 is
      // 0xF600, whose upper ten bits give 0xD83D and lower ten 0xDE00.
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
  };
  for (size_t i = 0; i < bytes.size(); ++i) {
    const uint8_t byte = static_cast<uint8_t>(bytes[i]);
    if (needed == 0) {
      sequence_start = i;
      if (byte <= 0x7F) {
        out.push_back(byte);
      } else if (byte >= 0xC2 && byte <= 0xDF) {
        needed = 1;
        code_point = byte & 0x1F;
      } else if (byte >= 0xE0 && byte <= 0xEF) {
        // The first continuation byte has a tighter range after some leads: below 0xA0 after 0xE0
        // would be an overlong form, and above 0x9F after 0xED a surrogate.
        lower = byte == 0xE0 ? 0xA0 : 0x80;
        upper = byte == 0xED ? 0x9F : 0xBF;
        needed = 2;
        code_point = byte & 0x0F;
      } else if (byte >= 0xF0 && byte <= 0xF4) {
        // Likewise, below 0x90 after 0xF0 would be overlong, and above 0x8F after 0xF4 would pass
        // 0x10FFFF, the last code point.
        lower = byte == 0xF0 ? 0x90 : 0x80;
        upper = byte == 0xF4 ? 0x8F : 0xBF;
        needed = 3;
        code_point = byte & 0x07;
      } else if (fatal) {
        info.GetReturnValue().SetNull();
        return;
      } else {
        out.push_back(0xFFFD);
      }
      continue;
    }
    if (byte < lower || byte > upper) {
      // The byte starts afresh after the broken sequence.
      needed = seen = 0;
      code_point = 0;
      lower = 0x80;
      upper = 0xBF;
      if (fatal) {
        info.GetReturnValue().SetNull();
        return;
      }
      out.push_back(0xFFFD);
      // Undoes the loop's step so that the same byte is read again as a start: E2 82 41 gives
      // U+FFFD and then "A". It cannot go below 0, because a lead byte came before.
      --i;
      continue;
    }
    // The tighter range holds for the first continuation byte only, so the usual one is put back
    // before the next.
    lower = 0x80;
    upper = 0xBF;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC. A byte order
    // mark is decoded like other characters and stays in the text.
    code_point = (code_point << 6) | (byte & 0x3F);
    if (++seen == needed) {
      emit(code_point);
      needed = seen = 0;
      code_point = 0;
    }
  }
  size_t consumed = bytes.size();
  if (needed != 0) {
    // For the bytes 41 E2 82 this answers "A" with 1 byte consumed, and the caller has to put the
    // other two before its next chunk. An open end is then no error, even when `fatal` is set.
    if (stream) {
      consumed = sequence_start;
    } else if (fatal) {
      info.GetReturnValue().SetNull();
      return;
    } else {
      out.push_back(0xFFFD);
    }
  }
  v8::Local<v8::String> text;
  // No string comes back for a text longer than V8 allows, and the call then answers undefined,
  // unlike the null that stands for invalid input.
  if (!v8::String::NewFromTwoByte(
           isolate, reinterpret_cast<const uint16_t*>(out.data()),
           v8::NewStringType::kNormal, static_cast<int>(out.size()))
           .ToLocal(&text)) {
    return;
  }
  v8::Local<v8::Value> result[] = {
      text, v8::Number::New(isolate, static_cast<double>(consumed))};
  info.GetReturnValue().Set(v8::Array::New(isolate, result, 2));
}

// Fills `size` bytes at `data` from the system's random source.
bool FillRandom(char* data, size_t size) {
  // getrandom() may deliver fewer bytes than asked for, or be interrupted by a signal, so it is
  // called until the rest is filled. A size of 0 succeeds without a call.
  while (size > 0) {
    const ssize_t got = getrandom(data, size, 0);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    data += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

// A random (version 4) UUID in its lower-case text form; empty when the
// random source failed.
std::string NewUuid() {
  unsigned char bytes[16];
  if (!FillRandom(reinterpret_cast<char*>(bytes), sizeof(bytes))) {
    return {};
  }
  // Fixes the bits that are not random: the high half of byte 6 is the version, 4, and the top two
  // bits of byte 8 are the variant, 10. A byte of 0xFF becomes 0x4F in the first place and 0xBF in
  // the second.
  bytes[6] = (bytes[6] & 0x0F) | 0x40;
  bytes[8] = (bytes[8] & 0x3F) | 0x80;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (int i = 0; i < 16; ++i) {
    // The dashes before bytes 4, 6, 8 and 10 make the groups of 8, 4, 4, 4 and 12 digits.
    if (i == 4 || i == 6 || i == 8 || i == 10) {
      text += '-';
    }
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0x0F];
  }
  return text;
}

// random(view): fills the view with bytes of the system's random source;
// false when the view is larger than one call may fill or the source
// failed.
void Random(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (!info[0]->IsArrayBufferView()) {
    info.GetReturnValue().Set(false);
    return;
  }
  v8::Local<v8::ArrayBufferView> view = info[0].As<v8::ArrayBufferView>();
  if (view->ByteLength() > kMaxRandomBytes) {
    info.GetReturnValue().Set(false);
    return;
  }
  std::shared_ptr<v8::BackingStore> store = view->Buffer()->GetBackingStore();
  // Writes straight into the view's part of its buffer, starting at its offset, and leaves the
  // bytes around it alone. After a failure part of the view may already be overwritten.
  info.GetReturnValue().Set(
      FillRandom(static_cast<char*>(store->Data()) + view->ByteOffset(),
                 view->ByteLength()));
}

// uuid(): a random UUID, or null when the random source failed.
void Uuid(const v8::FunctionCallbackInfo<v8::Value>& info) {
  const std::string uuid = NewUuid();
  if (uuid.empty()) {
    info.GetReturnValue().SetNull();
    return;
  }
  info.GetReturnValue().Set(gin::StringToV8(info.GetIsolate(), uuid));
}

// The object URLs of the process, each readable only by the origin that
// made it (an opaque origin's only by its own frame), and kept while the
// document that made it lives.
struct ObjectUrl {
  std::string bytes;
  std::string type;
  std::string origin;
  // Serves only as an identity to compare, never to reach the frame, so an entry does not depend
  // on the frame still being there.
  const WebLocalFrame* maker = nullptr;
};

std::map<std::string, ObjectUrl>& ObjectUrls() {
  // Never destroyed, so a thread still running while the process exits does not find the map gone.
  // Each use must hold ObjectUrlsLock().
  static auto* urls = new std::map<std::string, ObjectUrl>();
  return *urls;
}

// Pages and their workers reach the object URLs from their own threads.
std::mutex& ObjectUrlsLock() {
  static auto* lock = new std::mutex();
  return *lock;
}

// The stored URL without its fragment, as object URLs are looked up.
std::string WithoutFragment(std::string url) {
  const size_t hash = url.find('#');
  if (hash != std::string::npos) {
    url.resize(hash);
  }
  return url;
}

// registerBlob(bytes, type): a new object URL for them.
template <bool kWorker>
void RegisterBlob(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  if (!info[0]->IsArrayBufferView()) {
    return;
  }
  const PageDataOwner owner = OwnerOf<kWorker>(info);
  const std::string uuid = NewUuid();
  if (uuid.empty()) {
    return;
  }
  const std::string url = "blob:" + owner.origin + "/" + uuid;
  // The bytes are copied before the type is converted, as the conversion can run script that
  // changes the buffer. All of it happens before the lock is taken, which then covers only the
  // insertion.
  ObjectUrl entry{std::string(BytesOf(info[0].As<v8::ArrayBufferView>())),
                  Utf8Of(isolate, info[1]), owner.origin, owner.frame};
  {
    std::lock_guard<std::mutex> hold(ObjectUrlsLock());
    ObjectUrls()[url] = std::move(entry);
  }
  info.GetReturnValue().Set(gin::StringToV8(isolate, url));
}

// Needs the lock.
ObjectUrl* FindObjectUrlFor(const PageDataOwner& owner,
                            const std::string& url) {
  // The pointer answered is good only while the lock is held, since another thread may erase the
  // entry afterwards. An entry the owner may not read looks the same as an unknown URL.
  auto found = ObjectUrls().find(WithoutFragment(url));
  if (found == ObjectUrls().end()) {
    return nullptr;
  }
  // All opaque origins are spelled "null", so the text alone would let them read each other's
  // entries; for these the frame has to match as well.
  if (found->second.origin != owner.origin ||
      (owner.origin == "null" && found->second.maker != owner.frame)) {
    return nullptr;
  }
  return &found->second;
}

// revokeBlob(url): forgets an object URL of this origin.
template <bool kWorker>
void RevokeBlob(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Converted before the lock is taken: the conversion can run script, and script that came back
  // to these natives would wait on a mutex its own thread holds.
  const std::string url = Utf8Of(info.GetIsolate(), info[0]);
  std::lock_guard<std::mutex> hold(ObjectUrlsLock());
  if (FindObjectUrlFor(OwnerOf<kWorker>(info), url)) {
    ObjectUrls().erase(WithoutFragment(url));
  }
}

// lookupBlob(url): [ArrayBuffer, type] of an object URL of this origin,
// or null.
template <bool kWorker>
void LookupBlob(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  const std::string url = Utf8Of(isolate, info[0]);
  ObjectUrl copy;
  {
    std::lock_guard<std::mutex> hold(ObjectUrlsLock());
    ObjectUrl* entry = FindObjectUrlFor(OwnerOf<kWorker>(info), url);
    if (!entry) {
      info.GetReturnValue().SetNull();
      return;
    }
    // Copied out so that the V8 objects are made after the lock is released, when the entry itself
    // may already be gone.
    copy = *entry;
  }
  v8::Local<v8::Value> result[] = {NewBuffer(isolate, copy.bytes),
                                   gin::StringToV8(isolate, copy.type)};
  info.GetReturnValue().Set(v8::Array::New(isolate, result, 2));
}

// Runs page_data.js in `context` over natives whose data is `data`.
template <bool kWorker>
void InstallData(v8::Local<v8::Context> context,
                 v8::Local<v8::Value> data,
                 v8::Local<v8::Function> load) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  // Catches what the script throws while it is set up. A failure leaves the world without helpers,
  // and no exception reaches the code that asked for them.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Object> natives = v8::Object::New(isolate);
  // The names under which the script finds its natives, so a change here has to be made there too.
  // The templated ones differ in whom `data` stands for, a frame or a worker's owner.
  const std::pair<const char*, v8::FunctionCallback> functions[] = {
      {"parseUrl", &ParseUrl},
      {"setUrl", &SetUrl},
      {"resolve", &Resolve<kWorker>},
      {"encode", &Encode},
      {"decode", &Decode},
      {"random", &Random},
      {"uuid", &Uuid},
      {"registerBlob", &RegisterBlob<kWorker>},
      {"revokeBlob", &RevokeBlob<kWorker>},
      {"lookupBlob", &LookupBlob<kWorker>},
      {"formAssociatedEntries", &FormAssociatedEntries},
      {"streams", &PageStreams::Streams},
      {"zlib", &PageStreams::Zlib},
      {"zlibPush", &PageStreams::ZlibPush},
      {"zlibPull", &PageStreams::ZlibPull},
      {"hostObject", &NewHostObjectNative},
      {"registerHost", &RegisterHostNative}};
  // Whose members the world's argument errors name.
  natives
      ->Set(context, gin::StringToV8(isolate, "scopeName"),
            gin::StringToV8(isolate, kWorker ? "WorkerGlobalScope" : "Window"))
      .FromMaybe(false);
  // Each function carries `data`, from which OwnerOf and FrameOf learn whom they act for. The
  // first one that cannot be made ends the installation before the script runs.
  for (const auto& [name, callback] : functions) {
    v8::Local<v8::Function> function;
    if (!v8::Function::New(context, callback, data, 0,
                           v8::ConstructorBehavior::kThrow)
             .ToLocal(&function) ||
        !natives->Set(context, gin::StringToV8(isolate, name), function)
             .FromMaybe(false)) {
      return;
    }
  }
  const std::string_view source(
      vireo_page_data_script_start,
      vireo_page_data_script_end - vireo_page_data_script_start);
  v8::ScriptOrigin origin(isolate, gin::StringToV8(isolate, "page-data.js"));
  v8::Local<v8::Script> script;
  v8::Local<v8::Value> maker;
  v8::Local<v8::Value> helpers;
  // The script's value must be a function; calling it with the natives and the loader makes the
  // globals and returns the helpers.
  if (!v8::Script::Compile(context, gin::StringToV8(isolate, source), &origin)
           .ToLocal(&script) ||
      !script->Run(context).ToLocal(&maker) || !maker->IsFunction()) {
    return;
  }
  v8::Local<v8::Value> argv[] = {
      natives, load.IsEmpty() ? v8::Undefined(isolate).As<v8::Value>()
                              : load.As<v8::Value>()};
  if (!maker.As<v8::Function>()
           ->Call(context, v8::Undefined(isolate), 2, argv)
           .ToLocal(&helpers) ||
      !helpers->IsObject()) {
    return;
  }
  // Stored last, so the helpers are found under the key only when the steps before have succeeded.
  context->Global()
      ->SetPrivate(
          context,
          v8::Private::ForApi(isolate, gin::StringToV8(isolate, kHelpersKey)),
          helpers)
      .FromMaybe(false);
}

// The maker of dropped handles given before the globals were made.
constexpr char kDroppedMakerKey[] = "vireo-page-data-dropped-maker";

// ForApi() looks the key up by name in the isolate, so equal names give the same key at each call.
v8::Local<v8::Private> PrivateKey(v8::Isolate* isolate, const char* name) {
  return v8::Private::ForApi(isolate, gin::StringToV8(isolate, name));
}

// The globals page_data.js makes in a window.
constexpr FirstReadName kGlobalNames[] = {
    {"ProgressEvent"},
    {"FileReader"},
    {"URL"},
    {"URLSearchParams"},
    {"TextEncoder"},
    {"TextDecoder"},
    {"Blob"},
    {"File"},
    {"FileList"},
    {"DataTransfer"},
    {"DataTransferItem"},
    {"FormData"},
    {"Headers"},
    {"Request"},
    {"Response"},
    {"Crypto"},
    {"ReadableStream"},
    {"ReadableStreamDefaultReader"},
    {"ReadableStreamBYOBReader"},
    {"ReadableStreamBYOBRequest"},
    {"ReadableStreamDefaultController"},
    {"ReadableByteStreamController"},
    {"WritableStream"},
    {"WritableStreamDefaultWriter"},
    {"WritableStreamDefaultController"},
    {"TransformStream"},
    {"TransformStreamDefaultController"},
    {"ByteLengthQueuingStrategy"},
    {"CountQueuingStrategy"},
    {"CompressionStream"},
    {"DecompressionStream"},
    {"TextEncoderStream"},
    {"TextDecoderStream"},
    {"FormDataEvent"},
    {"atob"},
    {"btoa"},
    {"crypto", /*enumerable=*/true},
    // Last: only a world with fetch gets it.
    {"fetch"},
};

// The members of the helpers object page_data.js answers (but
// `setDroppedHandleMaker`, which the stand-in keeps itself).
constexpr const char* kHelperNames[] = {
    "extractBody",        "isBlob",
    "pathOfFile",         "makeBlob",
    "readObjectUrl",      "makeFileList",
    "makeDropTransfer",   "isFileList",
    "fileRecordsOf",      "submissionEntries",
    "progressEventClass", "fetch"};

void InstallWaitingData(v8::Local<v8::Context> context,
                        v8::Local<v8::Value> data) {
  v8::Isolate* isolate = context->GetIsolate();
  // A world whose document went makes none: its natives would act for a
  // frame that may be gone.
  if (!DomWorld::From(context)) {
    return;
  }
  v8::Local<v8::Value> frame;
  v8::Local<v8::Value> load;
  // `data` is the pair Install packed: the frame's External, then the loader or undefined.
  if (!data->IsArray() ||
      !data.As<v8::Array>()->Get(context, 0).ToLocal(&frame) ||
      !data.As<v8::Array>()->Get(context, 1).ToLocal(&load)) {
    return;
  }
  InstallData<false>(
      context, frame,
      load->IsFunction() ? load.As<v8::Function>() : v8::Local<v8::Function>());
  // `crypto.subtle` goes with the world's crypto.
  InstallSubtleCrypto(context);
  // A maker given to the stand-in helpers goes to the real ones.
  v8::Local<v8::Object> global = context->Global();
  v8::Local<v8::Private> key = PrivateKey(isolate, kDroppedMakerKey);
  v8::Local<v8::Value> maker;
  v8::Local<v8::Object> helpers = PageData::Helpers(context);
  v8::Local<v8::Value> set;
  // Usually no maker was left behind, and the work ends here.
  if (!global->GetPrivate(context, key).ToLocal(&maker) ||
      !maker->IsFunction() || helpers.IsEmpty()) {
    return;
  }
  // Removed before the call, so the maker is handed over once. The TryCatch below keeps an error
  // of the script from the page whose read set this off.
  global->DeletePrivate(context, key).FromMaybe(false);
  v8::TryCatch try_catch(isolate);
  if (helpers->Get(context, gin::StringToV8(isolate, "setDroppedHandleMaker"))
          .ToLocal(&set) &&
      set->IsFunction()) {
    set.As<v8::Function>()->Call(context, helpers, 1, &maker).IsEmpty();
  }
}

// The identity by which the group is registered, asked about and run; the functions below must all
// pass this one.
constexpr FirstReadGroup kDataGroup = {"vireo-page-data-waiting",
                                       &InstallWaitingData};

// A stand-in helper's first read: the globals are made and the helper is
// the real one from then on.
void ForwardHelper(v8::Local<v8::Name> name,
                   const v8::PropertyCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Context> context;
  if (!info.Holder()->GetCreationContext().ToLocal(&context)) {
    return;
  }
  v8::Local<v8::Object> helpers = PageData::Helpers(context);
  v8::Local<v8::Value> helper;
  if (!helpers.IsEmpty() && helpers->Get(context, name).ToLocal(&helper)) {
    info.GetReturnValue().Set(helper);
  }
}

// setDroppedHandleMaker(make) on the stand-in: kept for the globals when
// they are made, handed on at once when they are.
void DeferDroppedMaker(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Before the globals exist a later maker replaces an earlier one, since one key holds it.
  // InstallWaitingData picks it up from there.
  if (IsFirstReadGroupWaiting(context, kDataGroup)) {
    context->Global()
        ->SetPrivate(context, PrivateKey(isolate, kDroppedMakerKey), info[0])
        .FromMaybe(false);
    return;
  }
  v8::Local<v8::Object> helpers = PageData::Helpers(context);
  v8::Local<v8::Value> set;
  v8::Local<v8::Value> maker = info[0];
  if (!helpers.IsEmpty() &&
      helpers->Get(context, gin::StringToV8(isolate, "setDroppedHandleMaker"))
          .ToLocal(&set) &&
      set->IsFunction()) {
    set.As<v8::Function>()->Call(context, helpers, 1, &maker).IsEmpty();
  }
}

}  // namespace

// static
void PageData::Install(v8::Local<v8::Context> context,
                       WebLocalFrame* frame,
                       v8::Local<v8::Function> load,
                       InstallTime time) {
  v8::Isolate* isolate = context->GetIsolate();
  // Makes the globals right away and registers nothing for a first read.
  if (time == InstallTime::kNow) {
    InstallData<false>(context, v8::External::New(isolate, frame), load);
    return;
  }
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  // Packed into one value because the group carries a single piece of data until its first read;
  // InstallWaitingData takes it apart in the same order.
  v8::Local<v8::Value> parts[] = {v8::External::New(isolate, frame),
                                  load.IsEmpty()
                                      ? v8::Undefined(isolate).As<v8::Value>()
                                      : load.As<v8::Value>()};
  std::vector<FirstReadName> names(std::begin(kGlobalNames),
                                   std::end(kGlobalNames));
  // Drops "fetch", which relies on it being the last entry of kGlobalNames.
  if (load.IsEmpty()) {
    names.pop_back();
  }
  // `isSecureContext` must be on the global before this runs. Where it is missing or not true, the
  // two names below are not registered.
  v8::Local<v8::Value> secure;
  if (context->Global()
          ->GetRealNamedProperty(context,
                                 gin::StringToV8(isolate, "isSecureContext"))
          .ToLocal(&secure) &&
      secure->IsTrue()) {
    names.push_back({"SubtleCrypto"});
    names.push_back({"CryptoKey"});
  }
  InstallOnFirstRead(context, kDataGroup, names,
                     v8::Array::New(isolate, parts, 2));
}

// static
void PageData::InstallInWorker(v8::Local<v8::Context> context,
                               const PageDataOwner* owner,
                               v8::Local<v8::Function> load) {
  // The owner is kept as a bare pointer that OwnerOf reads at each call, so it must outlive the
  // worker's context. The const_cast is only for External, which takes a plain void*; the owner is
  // read back as const.
  InstallData<true>(context,
                    v8::External::New(context->GetIsolate(),
                                      const_cast<PageDataOwner*>(owner)),
                    load);
}

// static
void PageData::ReleaseObjectUrls(const WebLocalFrame* frame) {
  std::lock_guard<std::mutex> hold(ObjectUrlsLock());
  // Drops the entries whose maker is this frame, including those of workers whose owner names it.
  // Lookups of their URLs then find nothing.
  std::erase_if(ObjectUrls(), [frame](const auto& entry) {
    return entry.second.maker == frame;
  });
}

// static
std::optional<std::string> PageData::ReadObjectUrl(const WebLocalFrame* frame,
                                                   const GURL& url) {
  std::lock_guard<std::mutex> hold(ObjectUrlsLock());
  const PageDataOwner owner{frame, frame->DocumentOriginText(), GURL()};
  // Applies the same origin rule as the script's lookups. The bytes are copied into the result
  // before the lock is released, so the caller's copy outlives a later revocation.
  if (const ObjectUrl* entry = FindObjectUrlFor(owner, url.spec())) {
    return entry->bytes;
  }
  return std::nullopt;
}

// static
v8::Local<v8::Object> PageData::Helpers(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::EscapableHandleScope scope(isolate);
  // Has to come before the read of the private key: while the group still waits, the script has
  // not run and nothing is stored there.
  RunFirstReadGroup(context, kDataGroup);
  v8::Local<v8::Value> helpers;
  if (!context->Global()
           ->GetPrivate(context,
                        v8::Private::ForApi(
                            isolate, gin::StringToV8(isolate, kHelpersKey)))
           .ToLocal(&helpers) ||
      !helpers->IsObject()) {
    // An empty handle means the script did not get through, so callers have to test for it.
    return {};
  }
  return scope.Escape(helpers.As<v8::Object>());
}

// static
v8::Local<v8::Object> PageData::HelpersOnFirstUse(
    v8::Local<v8::Context> context) {
  if (!IsFirstReadGroupWaiting(context, kDataGroup)) {
    return Helpers(context);
  }
  v8::Isolate* isolate = context->GetIsolate();
  v8::EscapableHandleScope scope(isolate);
  v8::Context::Scope context_scope(context);
  // Made without a prototype, so a name that is not defined below reads as undefined instead of
  // finding a member of Object.prototype.
  v8::Local<v8::Object> stand_in =
      v8::Object::New(isolate, v8::Null(isolate), nullptr, nullptr, 0);
  for (const char* name : kHelperNames) {
    if (stand_in
            ->SetLazyDataProperty(context, gin::StringToV8(isolate, name),
                                  &ForwardHelper)
            .IsNothing()) {
      return {};
    }
  }
  v8::Local<v8::Function> defer;
  // This one is a real function from the start, because a lazy read would make all the globals
  // only to hand over a maker that can wait.
  if (!v8::Function::New(context, &DeferDroppedMaker).ToLocal(&defer) ||
      stand_in
          ->Set(context, gin::StringToV8(isolate, "setDroppedHandleMaker"),
                defer)
          .IsNothing()) {
    return {};
  }
  return scope.Escape(stand_in);
}

}  // namespace blink
