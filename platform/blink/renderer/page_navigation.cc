/*
 * Joins the script library running in a document's realm to the embedder's navigation, history and
 * unload handling. Install gives the library an object of native functions, and each one finds its
 * PageNavigation through a shared cell object, checks its arguments and either answers at once or
 * posts the request to the document's delegate. In the other direction, CallLibrary carries
 * history updates, same-document commits and unload questions into the realm. Both directions
 * depend on the current document, so Install must come first and Reset cuts every link: the
 * document pointer, the cell and the weak pointers that queued tasks hold. The history index and
 * length outlive a Reset, so the next document starts from them.
 */
#include "platform/blink/renderer/page_navigation.h"

#include <v8-container.h>
#include <v8-context.h>
#include <v8-exception.h>
#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-primitive.h>
#include <v8-template.h>
#include <v8-typed-array.h>
#include <v8-value-serializer.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/base/unguessable_token.h"
#include "platform/blink/renderer/document_realm.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/security_origin.h"
#include "platform/blink/renderer/structured_clone.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/gin/converter.h"

namespace blink {
namespace {

// Converts a script value to UTF-8. A value that cannot be turned into a string gives an empty
// text, so callers cannot tell that case from an empty string.
std::string TextOf(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  v8::String::Utf8Value text(isolate, value);
  return *text ? std::string(*text, text.length()) : std::string();
}

// The bytes of a text the library holds as one byte per character (a
// serialised state).
std::string BytesOf(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  // Unlike TextOf, this neither converts other types nor encodes as UTF-8: a character 0xE9 stays
  // the single byte 0xE9, where TextOf would give two bytes. Serialised state must take this path
  // or its bytes would change.
  if (!value->IsString()) {
    return std::string();
  }
  v8::Local<v8::String> text = value.As<v8::String>();
  std::string bytes(static_cast<size_t>(text->Length()), '\0');
  text->WriteOneByte(isolate, reinterpret_cast<uint8_t*>(bytes.data()), 0,
                     text->Length(), v8::String::NO_NULL_TERMINATION);
  return bytes;
}

// The inverse of BytesOf: each byte becomes one character with the same code from 0 to 255. Zero
// bytes survive because the length is passed explicitly.
v8::Local<v8::String> OneByteText(v8::Isolate* isolate,
                                  const std::string& bytes) {
  return v8::String::NewFromOneByte(
             isolate, reinterpret_cast<const uint8_t*>(bytes.data()),
             v8::NewStringType::kNormal, static_cast<int>(bytes.size()))
      .ToLocalChecked();
}

// Gives 0 to 15 for a hex digit of either case and -1 for other characters, which PercentDecode
// uses to recognise a broken escape.
int HexValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// Decodes in a single pass, so decoded output is not decoded again: "%2541" becomes "%41", not
// "A". An incomplete or malformed escape such as "%4" or "%zz" is kept as written.
std::string PercentDecode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // The bound requires both digits to be inside the text: in "%41" the size is 3 and i + 2 is 2,
    // so it passes, while "%4" fails before the second digit is read.
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      // For "%2F" this is 2 * 16 + 15 = 47, the slash. The result is a raw byte, so the escapes of
      // a multi-byte UTF-8 character join up again in the output.
      out +=
          static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
      continue;
    }
    out += text[i];
  }
  return out;
}

// Throws an ordinary Error whose name property is overwritten, so a script testing the error's
// name sees the given one. The exception is only pending after this returns; a callback should
// then return without running more script.
void ThrowNamed(v8::Isolate* isolate,
                const char* name,
                const std::string& message) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Value> error =
      v8::Exception::Error(gin::StringToV8(isolate, message));
  error.As<v8::Object>()
      ->Set(context, gin::StringToV8(isolate, "name"),
            gin::StringToV8(isolate, name))
      .FromMaybe(false);
  isolate->ThrowException(error);
}

}  // namespace

PageNavigation::PageNavigation(WebLocalFrame* frame) : frame_(frame) {}

// Reset asks the frame for its isolate while a cell is installed, so the frame must still be
// usable when this object is destroyed.
PageNavigation::~PageNavigation() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  Reset();
}

void PageNavigation::Install(PageDocument* document) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Detaches the former document first, so functions and tasks made for it cannot act on the new
  // one.
  Reset();
  document_ = document;
  v8::Isolate* isolate = document->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> realm = document->context();
  v8::Context::Scope realm_scope(realm);
  // Exceptions raised while the host object is built stay here and do not reach the page. A
  // failure leaves the library without its host object, though the document stays set.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Object> cell;
  if (!document->realm()->holder_template()->NewInstance(realm).ToLocal(
          &cell)) {
    return;
  }
  // The cell is the data of every function below, and From reads this pointer back. Going through
  // one cell lets Reset disable all the functions with a single write, even those that scripts
  // still hold.
  cell->SetAlignedPointerInInternalField(0, this);
  cell_.Reset(isolate, cell);
  v8::Local<v8::Object> host = v8::Object::New(isolate);
  const std::pair<const char*, v8::FunctionCallback> calls[] = {
      {"parse", &PageNavigation::Parse},
      {"navigate", &PageNavigation::Navigate},
      {"sameDocument", &PageNavigation::SameDocument},
      {"traverse", &PageNavigation::Traverse},
      {"serialize", &PageNavigation::Serialize},
      {"deserialize", &PageNavigation::Deserialize},
      {"runJavaScriptUrl", &PageNavigation::RunJavaScriptUrl},
      {"openWindow", &PageNavigation::Open},
      {"download", &PageNavigation::Download},
      {"targetDocument", &PageNavigation::TargetDocument},
      {"queue", &PageNavigation::Queue},
      {"boundary", &PageNavigation::Boundary},
      {"formRefused", &PageNavigation::FormRefused},
      {"submissionEntries", &PageNavigation::SubmissionEntries},
      {"beforeUnloadListeners", &PageNavigation::BeforeUnloadListeners},
  };
  for (const auto& [name, callback] : calls) {
    v8::Local<v8::Function> function;
    if (!v8::Function::New(realm, callback, cell).ToLocal(&function)) {
      return;
    }
    host->Set(realm, gin::StringToV8(isolate, name), function).FromMaybe(false);
  }
  // The library starts with the last known history position, which may have been set before this
  // document was installed.
  v8::Local<v8::Value> argv[] = {
      host, gin::StringToV8(isolate, document->url().spec()),
      v8::Integer::New(isolate, history_index_),
      v8::Integer::New(isolate, history_length_)};
  CallLibrary("setNavigationHost", 4, argv);
}

void PageNavigation::Reset() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Must run before the early return below, since tasks can be pending even when no cell exists.
  // It drops queued callbacks and javascript: URLs that belong to the former document.
  weak_factory_.InvalidateWeakPtrs();
  document_ = nullptr;
  if (cell_.IsEmpty()) {
    return;
  }
  v8::Isolate* isolate = frame_->isolate();
  v8::HandleScope handle_scope(isolate);
  // The functions may live on in script after the persistent handle is gone, so the pointer is
  // cleared in the object itself; From then gives null and the calls do nothing.
  cell_.Get(isolate)->SetAlignedPointerInInternalField(0, nullptr);
  cell_.Reset();
}

// Calls a library function in the document's realm with the document object put before the given
// arguments, so argc 3 makes a call with 4. Gives false when there is no document or the call
// yields no value, and leaves `result` untouched then. The caller must hold a HandleScope, because
// the answer is a local handle that has to outlast this method.
bool PageNavigation::CallLibrary(const char* name,
                                 int argc,
                                 v8::Local<v8::Value> argv[],
                                 v8::Local<v8::Value>* result) {
  if (!document_) {
    return false;
  }
  v8::Isolate* isolate = document_->isolate();
  v8::Local<v8::Context> realm = document_->context();
  v8::Context::Scope realm_scope(realm);
  // What the library throws is swallowed here; callers see only the false return.
  v8::TryCatch try_catch(isolate);
  std::vector<v8::Local<v8::Value>> args = {document_->document()};
  args.insert(args.end(), argv, argv + argc);
  v8::Local<v8::Value> answer;
  if (!document_->realm()
           ->Call(name, static_cast<int>(args.size()), args.data())
           .ToLocal(&answer)) {
    return false;
  }
  if (result) {
    *result = answer;
  }
  return true;
}

void PageNavigation::OnHistoryUpdated(int index,
                                      int length,
                                      const std::string& state) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Stored before the document check, so an update that arrives with no document still reaches the
  // next one through Install.
  history_index_ = index;
  history_length_ = length;
  if (!document_) {
    return;
  }
  v8::Isolate* isolate = document_->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Value> argv[] = {v8::Integer::New(isolate, index),
                                 v8::Integer::New(isolate, length),
                                 OneByteText(isolate, state)};
  CallLibrary("historyUpdated", 3, argv);
}

void PageNavigation::OnSameDocumentCommitted(const GURL& url,
                                             const std::string& state,
                                             bool traversal,
                                             int index,
                                             int length) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Replaces the position SameDocument counted ahead on its own with the one reported to this
  // call.
  history_index_ = index;
  history_length_ = length;
  if (!document_) {
    return;
  }
  v8::Isolate* isolate = document_->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Value> argv[] = {
      gin::StringToV8(isolate, url.spec()), OneByteText(isolate, state),
      v8::Boolean::New(isolate, traversal), v8::Integer::New(isolate, index),
      v8::Integer::New(isolate, length)};
  CallLibrary("sameDocumentCommitted", 5, argv);
}

// Gives true when the document may be left. Only an explicit false from the library holds it back:
// no document, a failed call or another answer, such as undefined, lets the navigation go on.
bool PageNavigation::AskBeforeUnload() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (!document_) {
    return true;
  }
  v8::HandleScope handle_scope(document_->isolate());
  v8::Local<v8::Value> answer;
  if (!CallLibrary("askBeforeUnload", 0, nullptr, &answer)) {
    return true;
  }
  return !answer->IsFalse();
}

void PageNavigation::Unload() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (!document_) {
    return;
  }
  // The handles CallLibrary makes need this scope even though the answer is not used.
  v8::HandleScope handle_scope(document_->isolate());
  CallLibrary("unloadDocument", 0, nullptr);
}

void PageNavigation::OpenWindow(const GURL& url,
                                const std::string& target,
                                const std::string& features) {
  // The window-open road takes it from here.
  if (document_) {
    // The arguments are bound by value, so the request does not depend on the caller's strings
    // still existing when it runs.
    document_->PostToDelegate(base::BindOnce(
        [](GURL url, std::string target, std::string features,
           PageDocumentDelegate* delegate) {
          delegate->RequestOpenWindow(url, target, features);
        },
        url, target, features));
  }
}

// static
void PageNavigation::Download(const v8::FunctionCallbackInfo<v8::Value>& info) {
  PageNavigation* self = From(info);
  if (!self || info.Length() < 1) {
    return;
  }
  // No base is applied here, so the library has to pass an absolute URL; a relative one is invalid
  // and is dropped.
  GURL url(TextOf(info.GetIsolate(), info[0]));
  if (!url.is_valid()) {
    return;
  }
  // The file name is optional, and an empty string reaches the delegate when it is left out.
  std::string name =
      info.Length() > 1 ? TextOf(info.GetIsolate(), info[1]) : std::string();
  self->document_->PostToDelegate(base::BindOnce(
      [](GURL url, std::string name, PageDocumentDelegate* delegate) {
        delegate->RequestDownload(url, name);
      },
      std::move(url), std::move(name)));
}

// static
PageNavigation* PageNavigation::From(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Null once Reset has cleared the cell or while no document is set. Callers that get a pointer
  // can therefore use document_ without a check of their own.
  auto* self = static_cast<PageNavigation*>(
      info.Data().As<v8::Object>()->GetAlignedPointerFromInternalField(0));
  return self && self->document_ ? self : nullptr;
}

// static
void PageNavigation::Parse(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Resolves info[0] against the base info[1] and answers with an array of strings, or null when
  // the result is no valid URL. It also works without a live PageNavigation; only the about: case
  // below needs one.
  v8::Isolate* isolate = info.GetIsolate();
  if (info.Length() < 2) {
    return;
  }
  GURL base(TextOf(isolate, info[1]));
  // An opened window's about:blank resolves against the document of the
  // script that runs (its opener setting its location), else its creator's.
  PageNavigation* self = From(info);
  if (base.SchemeIs("about") && self &&
      self->frame_->creator_url().is_valid()) {
    // The entered context tells which frame's script is running. That frame's URL serves as the
    // base only if it is valid and not itself an about: URL, as such a URL could not resolve a
    // relative path.
    WebLocalFrame* entry =
        WebLocalFrame::FrameForContext(isolate->GetEnteredOrMicrotaskContext());
    base = entry && entry->GetDocumentUrl().is_valid() &&
                   !entry->GetDocumentUrl().SchemeIs("about")
               ? entry->GetDocumentUrl()
               : self->frame_->creator_url();
  }
  // With an unusable base only absolute text can succeed; relative text then ends in the null
  // answer.
  GURL url = base.is_valid() ? ResolvePageUrl(base, TextOf(isolate, info[0]))
                             : GURL(TextOf(isolate, info[0]));
  if (!url.is_valid()) {
    info.GetReturnValue().SetNull();
    return;
  }
  const std::string search =
      url.has_query() && !url.query().empty() ? "?" + url.query() : "";
  const std::string hash =
      url.has_ref() && !url.ref().empty() ? "#" + url.ref() : "";
  // The library reads these by position, so the order is part of the contract: whole URL, scheme
  // with colon, user name, password, host, port, path, search, hash, origin.
  const std::string parts[] = {url.spec(),     url.scheme() + ":",
                               url.username(), url.password(),
                               url.host(),     url.port(),
                               url.path(),     search,
                               hash,           SerializedOriginOf(url)};
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> array = v8::Array::New(isolate, std::size(parts));
  for (size_t i = 0; i < std::size(parts); ++i) {
    array
        ->Set(context, static_cast<uint32_t>(i),
              gin::StringToV8(isolate, parts[i]))
        .FromMaybe(false);
  }
  info.GetReturnValue().Set(array);
}

// static
void PageNavigation::Navigate(const v8::FunctionCallbackInfo<v8::Value>& info) {
  PageNavigation* self = From(info);
  v8::Isolate* isolate = info.GetIsolate();
  // Six arguments are required: URL, method, body, content type, replace flag and beforeunload
  // answer. The referrer policy is an optional seventh.
  if (!self || info.Length() < 6) {
    return;
  }
  PageNavigationRequest request;
  request.url = GURL(TextOf(isolate, info[0]));
  if (!request.url.is_valid()) {
    return;
  }
  // The comparison is exact, so "post" and other methods become GET, for which body and content
  // type are left empty.
  request.method = TextOf(isolate, info[1]) == "POST" ? "POST" : "GET";
  if (request.method == "POST") {
    // Text, or bytes when the body carries chosen files.
    if (info[2]->IsUint8Array()) {
      // File bytes are copied unchanged, as converting them to text would alter them. The copy
      // also frees the posted request from the script's buffer, which the page may change later.
      v8::Local<v8::Uint8Array> bytes = info[2].As<v8::Uint8Array>();
      request.body.resize(bytes->ByteLength());
      bytes->CopyContents(request.body.data(), request.body.size());
    } else {
      request.body = TextOf(isolate, info[2]);
    }
    request.content_type = TextOf(isolate, info[3]);
  }
  request.replace = info[4]->IsTrue();
  const std::string answer = TextOf(isolate, info[5]);
  // Three states are kept apart, since the delegate must be able to tell a page that agreed from
  // one that was never asked. Text other than the two known answers counts as not asked.
  request.before_unload =
      answer == "proceed"  ? PageNavigationRequest::BeforeUnload::kProceed
      : answer == "refuse" ? PageNavigationRequest::BeforeUnload::kRefused
                           : PageNavigationRequest::BeforeUnload::kNotAsked;
  // Only a real string is taken: converting undefined would yield the text "undefined" as a
  // policy.
  if (info.Length() > 6 && info[6]->IsString()) {
    request.referrer_policy = TextOf(isolate, info[6]);
  }
  self->document_->PostToDelegate(base::BindOnce(
      [](PageNavigationRequest request, PageDocumentDelegate* delegate) {
        delegate->RequestPageNavigation(request);
      },
      std::move(request)));
}

// static
void PageNavigation::SameDocument(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  PageNavigation* self = From(info);
  v8::Isolate* isolate = info.GetIsolate();
  if (!self || info.Length() < 4) {
    return;
  }
  GURL url(TextOf(isolate, info[0]));
  if (!url.is_valid()) {
    return;
  }
  // The arguments are the URL, a replace flag, the kind's name and the serialised state. The name
  // "push" is tested first and so wins over the replace flag.
  const std::string kind_name = TextOf(isolate, info[2]);
  // A fragment that replaces its entry records as a replaced state.
  SameDocumentKind kind = SameDocumentKind::kFragment;
  if (kind_name == "push") {
    kind = SameDocumentKind::kPushState;
  } else if (kind_name == "replace" || info[1]->IsTrue()) {
    kind = SameDocumentKind::kReplaceState;
  }
  // Counts the new entry at once, ahead of the commit report. A new entry also drops those after
  // the current one: at index 2 of 5 a push gives index 3 and length 4. A replacement changes
  // neither number.
  if (kind != SameDocumentKind::kReplaceState) {
    ++self->history_index_;
    self->history_length_ = self->history_index_ + 1;
  }
  self->document_->PostToDelegate(base::BindOnce(
      [](GURL url, SameDocumentKind kind, std::string state,
         PageDocumentDelegate* delegate) {
        // The state is read with BytesOf before posting, so the delegate gets the serialised bytes
        // and no script handle.
        delegate->DidNavigateSameDocument(url, kind, state);
      },
      url, kind, BytesOf(isolate, info[3])));
}

// static
void PageNavigation::Traverse(const v8::FunctionCallbackInfo<v8::Value>& info) {
  PageNavigation* self = From(info);
  // Numbers with a fraction, strings and values outside the 32-bit range are ignored, not rounded.
  // An offset of 0 is passed on like the others, negative ones included.
  if (!self || info.Length() < 1 || !info[0]->IsInt32()) {
    return;
  }
  const int offset = info[0].As<v8::Int32>()->Value();
  // The history moves in a task of its own, after the script's other work.
  self->document_->PostToDelegate(base::BindOnce(
      [](int offset, PageDocumentDelegate* delegate) {
        delegate->RequestHistoryTraversal(offset);
      },
      offset));
}

// static
void PageNavigation::Serialize(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // An empty buffer stands for failure after the inner block, whether the argument was missing or
  // the value could not be serialised.
  std::vector<uint8_t> written;
  {
    // The serialiser's own exception gives way to the standard's. Keys,
    // blobs, files and file-system handles are kept (read back into the
    // main world); a history entry keeps no bitmap.
    v8::TryCatch try_catch(isolate);
    if (info.Length() < 1 || !SerializeValue(context, info[0], "",
                                             HostRecords::kHistory, &written)) {
      // A failed attempt may have written part of its output, which must not pass for a complete
      // state.
      written.clear();
    }
  }
  if (written.empty()) {
    // Thrown only after the inner TryCatch has gone out of scope; inside that block it would be
    // caught there and the page would never see it.
    ThrowNamed(isolate, "DataCloneError",
               "The history state could not be cloned.");
    return;
  }
  std::string bytes(written.begin(), written.end());
  // One character per byte, the form that BytesOf turns back into the same bytes in SameDocument
  // and Deserialize.
  info.GetReturnValue().Set(OneByteText(isolate, bytes));
}

// static
void PageNavigation::Deserialize(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  if (info.Length() < 1) {
    return;
  }
  const std::string bytes = BytesOf(isolate, info[0]);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Covers the rest of the method, so a state that cannot be read gives null and raises nothing in
  // the page.
  v8::TryCatch try_catch(isolate);
  // The realm has no platform objects of its own: they are the main
  // world's (another world reads them as null).
  PageNavigation* self = From(info);
  v8::Local<v8::Context> host_context =
      self && self->document_ ? self->frame_->MainWorldScriptContext()
                              : v8::Local<v8::Context>();
  // Without a live document or a main world context, the current context takes both roles.
  if (host_context.IsEmpty()) {
    host_context = context;
  }
  v8::Local<v8::Value> value;
  if (!DeserializeValue(context, host_context,
                        reinterpret_cast<const uint8_t*>(bytes.data()),
                        bytes.size())
           .ToLocal(&value)) {
    info.GetReturnValue().SetNull();
    return;
  }
  info.GetReturnValue().Set(value);
}

// static
void PageNavigation::RunJavaScriptUrl(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  PageNavigation* self = From(info);
  v8::Isolate* isolate = info.GetIsolate();
  if (!self || info.Length() < 1) {
    return;
  }
  const std::string href = TextOf(isolate, info[0]);
  constexpr std::string_view kScheme = "javascript:";
  // The match is case-sensitive and starts at the first character, so the caller must pass the
  // scheme already in lower case, as a parsed URL has it.
  if (href.compare(0, kScheme.size(), kScheme) != 0 ||
      !self->frame_->PageScriptsAllowed()) {
    return;
  }
  // As a browser does, in a task of its own and in the page's main world
  // only, whichever world set the URL.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE,
      base::BindOnce(
          [](base::WeakPtr<PageNavigation> self, std::string source) {
            // The weak pointer is dead after a Reset, so source queued by one document does not
            // run in the one that replaces it.
            if (self && self->document_) {
              v8::HandleScope handle_scope(self->document_->isolate());
              self->frame_->ExecuteScript(source);
            }
          },
          self->weak_factory_.GetWeakPtr(),
          PercentDecode(std::string_view(href).substr(kScheme.size()))));
}

// static
void PageNavigation::Open(const v8::FunctionCallbackInfo<v8::Value>& info) {
  PageNavigation* self = From(info);
  v8::Isolate* isolate = info.GetIsolate();
  if (!self || info.Length() < 3) {
    return;
  }
  // Script calls share OpenWindow with native callers. The URL must already be absolute, while the
  // target and features are handed on as text unexamined.
  GURL url(TextOf(isolate, info[0]));
  if (url.is_valid()) {
    self->OpenWindow(url, TextOf(isolate, info[1]), TextOf(isolate, info[2]));
  }
}

// static
void PageNavigation::Queue(const v8::FunctionCallbackInfo<v8::Value>& info) {
  PageNavigation* self = From(info);
  v8::Isolate* isolate = info.GetIsolate();
  if (!self || info.Length() < 1 || !info[0]->IsFunction()) {
    return;
  }
  // The function is held by a Global because local handles end with this call. If a Reset comes
  // first, the task does nothing and the handle is released with it.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE,
      base::BindOnce(
          &PageNavigation::RunQueued, self->weak_factory_.GetWeakPtr(),
          v8::Global<v8::Function>(isolate, info[0].As<v8::Function>())));
}

void PageNavigation::RunQueued(v8::Global<v8::Function> task) {
  if (!document_) {
    return;
  }
  v8::Isolate* isolate = document_->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> realm = document_->context();
  v8::Context::Scope realm_scope(realm);
  // An exception from the queued function ends here, so it neither reaches the page nor disturbs
  // later tasks.
  v8::TryCatch try_catch(isolate);
  // Called with the realm's global as receiver and no arguments. IsEmpty only consumes the result,
  // which has no use here.
  task.Get(isolate)->Call(realm, realm->Global(), 0, nullptr).IsEmpty();
}

// static
void PageNavigation::Boundary(const v8::FunctionCallbackInfo<v8::Value>& info) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // Makes 16 random letters and digits. None of them needs quoting or escaping in a header, and
  // the text needs no live document, so From is not called.
  uint8_t random[16];
  base::RandBytes(random, sizeof(random));
  std::string text;
  for (uint8_t byte : random) {
    // The size includes the literal's closing null, so one is taken off: the 62 characters give
    // indexes 0 to 61, and a byte of 200 picks index 14, the letter O.
    text += kAlphabet[byte % (sizeof(kAlphabet) - 1)];
  }
  info.GetReturnValue().Set(gin::StringToV8(info.GetIsolate(), text));
}

// static
void PageNavigation::BeforeUnloadListeners(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  PageNavigation* self = From(info);
  if (!self || info.Length() < 1) {
    return;
  }
  // Only the boolean true reports listeners; other values, even truthy ones such as 1, report
  // none.
  self->document_->PostToDelegate(base::BindOnce(
      [](bool has_listeners, PageDocumentDelegate* delegate) {
        delegate->DidChangeBeforeUnloadListeners(has_listeners);
      },
      info[0]->IsTrue()));
}

}  // namespace blink
