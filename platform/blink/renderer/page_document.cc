/*
 * Parses a page's HTML through a script library in the isolate's document realm and reports what
 * it finds to a delegate. Create runs Parse, which keeps the library's document and window
 * objects, copies its JSON facts into members and hands the library callbacks for later changes.
 * PostDocumentEvents then queues the frames, title, theme colour, DOMContentLoaded and icons in
 * that order, and the load event follows once no delay holds it. Queued tasks carry weak pointers,
 * so they lapse when the document is destroyed. Everything runs on one thread, and calls into the
 * library enter the realm's context first.
 */
#include "platform/blink/renderer/page_document.h"

#include <nlohmann/json.hpp>
#include <v8-exception.h>
#include <v8-function.h>
#include <v8-json.h>
#include <v8-primitive.h>
#include <v8-script.h>
#include <v8-template.h>

#include <charconv>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/blink/public/common/frame/sandbox_flags.h"
#include "platform/blink/renderer/document_realm.h"

namespace blink {
namespace {

v8::Local<v8::String> V8Text(v8::Isolate* isolate, std::string_view text) {
  return v8::String::NewFromUtf8(isolate, text.data(),
                                 v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}

// A library call can fail without an exception, when the function is missing or the result has the
// wrong shape; the fixed sentence covers that. "exception" stands in when the thrown value itself
// has no string form.
std::string ExceptionText(v8::Isolate* isolate, const v8::TryCatch& caught) {
  if (!caught.HasCaught()) {
    return "the page document did not answer";
  }
  v8::String::Utf8Value text(isolate, caught.Exception());
  return *text ? std::string(*text, text.length()) : "exception";
}

// Calls the library's function `name` with the library as `this`. The result is empty both when
// there is no such function and when it threw, so a caller that must tell them apart needs its own
// TryCatch around the call.
v8::MaybeLocal<v8::Value> CallLibrary(v8::Local<v8::Context> context,
                                      v8::Local<v8::Object> library,
                                      const char* name,
                                      int argc,
                                      v8::Local<v8::Value> argv[]) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Value> function;
  if (!library->Get(context, V8Text(isolate, name)).ToLocal(&function) ||
      !function->IsFunction()) {
    return {};
  }
  return function.As<v8::Function>()->Call(context, library, argc, argv);
}

// Frame targets such as "_top" and "_parent" count as the current tab; any other non-empty value,
// "_blank" or a frame's name, means a new one.
NavigationPolicy PolicyForTarget(std::string_view target) {
  if (target.empty() || target == "_self" || target == "_top" ||
      target == "_parent") {
    return NavigationPolicy::kCurrentTab;
  }
  return NavigationPolicy::kNewForegroundTab;
}

bool IsAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The result is a view into the caller's text, so it is valid only as long as that text.
std::string_view TrimSpace(std::string_view text) {
  while (!text.empty() && IsAsciiSpace(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && IsAsciiSpace(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// Takes the digits after '#', in 3, 4, 6 or 8 places, and gives 0xAARRGGBB with full alpha. "f80"
// reads as 0xf80, splits into f, 8 and 0, and doubles to ff, 88 and 00: 0xffff8800.
std::optional<uint32_t> ParseHexColor(std::string_view hex) {
  uint32_t value = 0;
  auto [end, status] =
      std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
  // The whole text must be hex digits: "12x" stops early, an empty text has no number, and a value
  // beyond 32 bits is out of range.
  if (status != std::errc() || end != hex.data() + hex.size()) {
    return std::nullopt;
  }
  uint32_t r, g, b;
  switch (hex.size()) {
    case 3:
    case 4: {
      // With four digits the last is alpha; the extra shift of 4 skips it, so "f80c" gives the
      // same colour as "f80".
      const int shift = hex.size() == 4 ? 4 : 0;
      r = (value >> (8 + shift)) & 0xf;
      g = (value >> (4 + shift)) & 0xf;
      b = (value >> shift) & 0xf;
      // Repeats the digit, so 0xf becomes 0xff and 0x8 becomes 0x88.
      r |= r << 4;
      g |= g << 4;
      b |= b << 4;
      break;
    }
    case 6:
    case 8: {
      const int shift = hex.size() == 8 ? 8 : 0;
      r = (value >> (16 + shift)) & 0xff;
      g = (value >> (8 + shift)) & 0xff;
      b = (value >> shift) & 0xff;
      break;
    }
    default:
      return std::nullopt;
  }
  return 0xff000000u | (r << 16) | (g << 8) | b;
}

// Takes the text between the parentheses. "0, 128, 255" splits into three parts and gives
// 0xff0080ff.
std::optional<uint32_t> ParseRgbColor(std::string_view args) {
  // Three channels of 0 to 255, apart by commas or spaces; an alpha part
  // may follow and is ignored: a theme colour is opaque.
  std::vector<std::string_view> parts;
  size_t start = 0;
  // Runs one step past the end so that the last part is closed like the others.
  for (size_t i = 0; i <= args.size(); ++i) {
    if (i == args.size() || args[i] == ',' || args[i] == '/' ||
        IsAsciiSpace(args[i])) {
      // Separators in a row, as in ", ", leave nothing between them and add no part.
      if (i > start) {
        parts.push_back(args.substr(start, i - start));
      }
      start = i + 1;
    }
  }
  if (parts.size() != 3 && parts.size() != 4) {
    return std::nullopt;
  }
  uint32_t color = 0xff000000u;
  for (int i = 0; i < 3; ++i) {
    int value = -1;
    auto [end, status] = std::from_chars(
        parts[i].data(), parts[i].data() + parts[i].size(), value);
    // A channel must be a whole number to its last character, so "50%" or "1.5" refuses the entire
    // colour.
    if (status != std::errc() || end != parts[i].data() + parts[i].size() ||
        value < 0 || value > 255) {
      return std::nullopt;
    }
    // Shifts by 16, 8 and 0 for red, green and blue.
    color |= static_cast<uint32_t>(value) << (16 - 8 * i);
  }
  return color;
}

// The preconnect and dns-prefetch links of a document's facts, resolved
// against `base_url`.
std::vector<NetworkHint> ReadNetworkHints(const nlohmann::json& facts,
                                          const GURL& base_url) {
  std::vector<NetworkHint> hints;
  // A missing "hints" reads as JSON null, which iterates as an empty list.
  for (const nlohmann::json& hint : facts.value("hints", nlohmann::json())) {
    if (!hint.is_object()) {
      continue;
    }
    GURL url = ResolvePageUrl(base_url, hint.value("href", std::string()));
    if (!url.is_valid()) {
      continue;
    }
    // Any kind other than "preconnect" is taken as dns-prefetch.
    const bool preconnect = hint.value("kind", std::string()) == "preconnect";
    hints.push_back({preconnect ? NetworkHint::Kind::kPreconnect
                                : NetworkHint::Kind::kDnsPrefetch,
                     url, hint.value("credentials", false)});
  }
  return hints;
}

}  // namespace

// An invalid result is swapped for the empty GURL, so its leftover text does not travel on.
GURL ResolvePageUrl(const GURL& base, std::string_view reference) {
  GURL resolved = base.Resolve(reference);
  return resolved.is_valid() ? resolved : GURL();
}

// Reads '#' colours and rgb() or rgba() in any letter case. A colour's name gives nothing here;
// ReadFacts then falls back on the channels the library worked out.
std::optional<uint32_t> ParseThemeColor(std::string_view text) {
  text = TrimSpace(text);
  if (!text.empty() && text.front() == '#') {
    return ParseHexColor(text.substr(1));
  }
  std::string lower(text);
  for (char& c : lower) {
    c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  std::string_view view(lower);
  for (std::string_view prefix : {"rgba(", "rgb("}) {
    // "rgb(1,2,3)" has 10 characters and a prefix of 4, so 5 remain: "1,2,3". Requiring the final
    // ')' also keeps the subtraction from going below zero for a bare "rgb(".
    if (view.substr(0, prefix.size()) == prefix && view.back() == ')') {
      return ParseRgbColor(
          view.substr(prefix.size(), view.size() - prefix.size() - 1));
    }
  }
  return std::nullopt;
}

// Returns null when parsing fails, with the reason in `error` if the caller passed one. With
// `post_events` false the caller has to call PostDocumentEvents itself, or neither
// DOMContentLoaded nor load will come.
std::unique_ptr<PageDocument> PageDocument::Create(
    v8::Isolate* isolate,
    const GURL& url,
    std::string_view html,
    PageDocumentDelegate* delegate,
    std::string* error,
    bool post_events) {
  std::unique_ptr<PageDocument> document(
      new PageDocument(isolate, url, delegate));
  std::string message;
  if (!document->Parse(html, &message)) {
    if (error) {
      *error = std::move(message);
    }
    return nullptr;
  }
  if (post_events) {
    document->PostDocumentEvents();
  }
  return document;
}

// The base URL starts as the document's own; ReadFacts replaces it when the page names a valid
// base. `delegate` may be null, in which case reports are dropped.
PageDocument::PageDocument(v8::Isolate* isolate,
                           const GURL& url,
                           PageDocumentDelegate* delegate)
    : isolate_(isolate), url_(url), delegate_(delegate), base_url_(url) {}

PageDocument::~PageDocument() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (!hint_cell_.IsEmpty()) {
    v8::HandleScope handle_scope(isolate_);
    // The library's callbacks are bound to this cell and can outlive the document; a null pointer
    // tells them to do nothing.
    hint_cell_.Get(isolate_)->SetAlignedPointerInInternalField(0, nullptr);
    hint_cell_.Reset();
  }
  document_.Reset();
  window_.Reset();
  library_.Reset();
}

// Fills the members from the library's answer. The document handle is stored before the Watch
// calls, since they pass it back to the library.
bool PageDocument::Parse(std::string_view html, std::string* error) {
  v8::HandleScope handle_scope(isolate_);
  realm_ = DocumentRealm::ForIsolate(isolate_, error);
  if (!realm_) {
    return false;
  }
  v8::Local<v8::Context> context = realm_->context();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::Object> library = realm_->library();
  library_.Reset(isolate_, library.As<v8::Object>());

  v8::Local<v8::Value> argv[] = {V8Text(isolate_, html)};
  v8::Local<v8::Value> parsed;
  v8::Local<v8::Value> document;
  v8::Local<v8::Value> window;
  v8::Local<v8::Value> facts;
  v8::Local<v8::String> json;
  // Each step runs only if the one before it succeeded, so the first failure ends the chain and
  // its exception, if any, is still in `try_catch` for the message.
  if (!CallLibrary(context, library.As<v8::Object>(), "parse", 1, argv)
           .ToLocal(&parsed) ||
      !parsed->IsObject() ||
      !parsed.As<v8::Object>()
           ->Get(context, V8Text(isolate_, "document"))
           .ToLocal(&document) ||
      !document->IsObject() ||
      !parsed.As<v8::Object>()
           ->Get(context, V8Text(isolate_, "window"))
           .ToLocal(&window) ||
      !window->IsObject() ||
      !parsed.As<v8::Object>()
           ->Get(context, V8Text(isolate_, "facts"))
           .ToLocal(&facts) ||
      !v8::JSON::Stringify(context, facts).ToLocal(&json)) {
    *error = ExceptionText(isolate_, try_catch);
    return false;
  }
  document_.Reset(isolate_, document.As<v8::Object>());
  window_.Reset(isolate_, window.As<v8::Object>());
  v8::String::Utf8Value text(isolate_, json);
  if (!ReadFacts(std::string(*text, text.length()))) {
    *error = "the page document's facts do not read";
    return false;
  }
  // WatchHints has to come first: it makes the cell that WatchTitle binds its own callback to.
  if (!WatchHints(context) || !WatchTitle(context) || !WatchFrames(context)) {
    *error = ExceptionText(isolate_, try_catch);
    return false;
  }
  return true;
}

// Success means the library call returned at all; the value it returned, even undefined, does not
// matter.
bool PageDocument::WatchTitle(v8::Local<v8::Context> context) {
  v8::Local<v8::Function> sink;
  if (!v8::Function::New(context, &PageDocument::OnTitleTouched,
                         hint_cell_.Get(isolate_))
           .ToLocal(&sink)) {
    return false;
  }
  v8::Local<v8::Value> argv[] = {document(), sink};
  return !CallLibrary(context, library_.Get(isolate_), "watchTitle", 2, argv)
              .IsEmpty();
}

// static
void PageDocument::OnTitleTouched(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* document = static_cast<PageDocument*>(
      info.Data().As<v8::Object>()->GetAlignedPointerFromInternalField(0));
  // The flag means a check is already queued, and that check will read the newest title anyway.
  if (!document || document->title_check_posted_) {
    return;
  }
  // Once the page's task is over: several changes make one report.
  document->title_check_posted_ = true;
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(&PageDocument::CheckTitle,
                                document->weak_factory_.GetWeakPtr()));
}

void PageDocument::CheckTitle() {
  // Cleared before reading, so that a later change can queue the next check.
  title_check_posted_ = false;
  // Before the events are posted a change is only stored, as PostDocumentEvents reports the title
  // itself. This already runs as its own task, so the delegate is called without posting again.
  if (ReadTitle() && events_posted_) {
    RunDelegateTask(base::BindOnce(
        [](std::string title, PageDocumentDelegate* delegate) {
          delegate->DidReceiveTitle(title);
        },
        title_));
  }
}

// Returns whether the text changed, while `has_title_` is updated either way. An empty title added
// to a page without one sets the flag but returns false, since "" equals "".
bool PageDocument::ReadTitle() {
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = this->context();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::Value> argv[] = {document()};
  v8::Local<v8::Value> title;
  if (!CallLibrary(context, library_.Get(isolate_), "titleOf", 1, argv)
           .ToLocal(&title)) {
    return false;
  }
  has_title_ = title->IsString();
  std::string text;
  if (has_title_) {
    v8::String::Utf8Value utf8(isolate_, title);
    text.assign(*utf8, utf8.length());
  }
  if (text == title_) {
    return false;
  }
  title_ = std::move(text);
  return true;
}

// Makes the cell that leads the library's callbacks back to this object, then registers the one
// for links connected later.
bool PageDocument::WatchHints(v8::Local<v8::Context> context) {
  v8::Local<v8::ObjectTemplate> cell_template =
      v8::ObjectTemplate::New(isolate_);
  cell_template->SetInternalFieldCount(1);
  v8::Local<v8::Object> cell;
  v8::Local<v8::Function> sink;
  if (!cell_template->NewInstance(context).ToLocal(&cell) ||
      !v8::Function::New(context, &PageDocument::OnLinksConnected, cell)
           .ToLocal(&sink)) {
    return false;
  }
  // Set before the library receives the sink, because a call to the sink reads this field.
  cell->SetAlignedPointerInInternalField(0, this);
  hint_cell_.Reset(isolate_, cell);
  v8::Local<v8::Value> argv[] = {document(), sink};
  return !CallLibrary(context, library_.Get(isolate_), "watchHints", 2, argv)
              .IsEmpty();
}

// static
void PageDocument::OnLinksConnected(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* document = static_cast<PageDocument*>(
      info.Data().As<v8::Object>()->GetAlignedPointerFromInternalField(0));
  if (!document || info.Length() < 1) {
    return;
  }
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::String> json;
  // The script value crosses over as JSON text, so the links go through the same reader as those
  // found in parsing.
  if (!v8::JSON::Stringify(context, info[0]).ToLocal(&json)) {
    return;
  }
  v8::String::Utf8Value text(isolate, json);
  nlohmann::json hints =
      nlohmann::json::parse(std::string(*text, text.length()), nullptr, false);
  // With exceptions off, a parse failure gives a discarded value, which is no array either.
  if (!hints.is_array()) {
    return;
  }
  // Wraps the bare array as {"hints": [...]}, the shape ReadNetworkHints expects of the facts.
  std::vector<NetworkHint> read =
      ReadNetworkHints({{"hints", std::move(hints)}}, document->base_url_);
  if (read.empty()) {
    return;
  }
  // Posted, so the delegate does not run in the middle of the page script that added the links.
  document->PostToDelegate(base::BindOnce(
      [](std::vector<NetworkHint> hints, PageDocumentDelegate* delegate) {
        delegate->DidAddNetworkHints(hints);
      },
      std::move(read)));
}

// Fails only when the JSON is no object; absent facts leave their members empty. The base URL must
// be settled before the frames, icons, scripts and hints, which all resolve against it.
bool PageDocument::ReadFacts(const std::string& json) {
  nlohmann::json facts = nlohmann::json::parse(json, nullptr, false);
  if (facts.is_discarded() || !facts.is_object()) {
    return false;
  }
  // Gives "" for a missing key and for a value of another type, such as null.
  auto text = [](const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>()
                                                 : std::string();
  };
  has_title_ = facts.value("hasTitle", false);
  title_ = text(facts, "title");
  std::string base_href = text(facts, "baseHref");
  if (!base_href.empty()) {
    // The base may itself be relative, so it resolves against the document's URL; if that fails,
    // the document's URL stays the base.
    GURL base = ResolvePageUrl(url_, base_href);
    if (base.is_valid()) {
      base_url_ = base;
    }
  }
  theme_color_text_ = text(facts, "themeColor");
  theme_color_ = ParseThemeColor(theme_color_text_);
  auto named = facts.find("themeColorNamed");
  // Used only when the text did not parse as a colour. The channels [255, 165, 0] give 0xffffa500;
  // one that is no unsigned number counts as 0, and larger ones keep their low byte.
  if (!theme_color_ && named != facts.end() && named->is_array() &&
      named->size() == 3) {
    uint32_t color = 0xff000000u;
    for (int i = 0; i < 3; ++i) {
      color |= ((*named)[i].is_number_unsigned()
                    ? ((*named)[i].get<uint32_t>() & 0xff)
                    : 0u)
               << (16 - 8 * i);
    }
    theme_color_ = color;
  }
  for (const nlohmann::json& frame : facts.value("iframes", nlohmann::json())) {
    std::string src = text(frame, "src");
    const auto srcdoc = frame.find("srcdoc");
    // A srcdoc, even an empty one, wins over src.
    if (srcdoc != frame.end() && srcdoc->is_string()) {
      child_frames_.push_back({text(frame, "name"), GURL("about:srcdoc"),
                               srcdoc->get<std::string>()});
    } else {
      child_frames_.push_back(
          {text(frame, "name"),
           src.empty() ? GURL("about:blank") : ResolvePageUrl(base_url_, src),
           std::nullopt});
    }
    // A parsed frame is sandboxed from its first document, as a connected
    // one is.
    const auto sandbox = frame.find("sandbox");
    if (sandbox != frame.end() && sandbox->is_string()) {
      ChildFrame& made = child_frames_.back();
      made.sandbox = sandbox->get<std::string>();
      made.opaque_origin = IsSandboxed(ParseWebSandboxPolicy(*made.sandbox),
                                       WebSandboxFlags::kOrigin);
    }
  }
  for (const nlohmann::json& icon : facts.value("icons", nlohmann::json())) {
    GURL icon_url = ResolvePageUrl(base_url_, text(icon, "href"));
    if (!icon_url.is_valid()) {
      continue;
    }
    favicon_urls_.push_back(
        {icon_url, static_cast<FaviconUrl::IconType>(icon.value("kind", 0)),
         text(icon, "sizes")});
  }
  for (const nlohmann::json& script :
       facts.value("scripts", nlohmann::json())) {
    std::string src = text(script, "src");
    // An inline script has an empty URL and is carried by its text.
    scripts_.push_back({src.empty() ? GURL() : ResolvePageUrl(base_url_, src),
                        text(script, "text")});
  }
  network_hints_ = ReadNetworkHints(facts, base_url_);
  // Each referrer meta element in turn; the frame keeps the last it knows.
  for (const nlohmann::json& policy :
       facts.value("referrerPolicies", nlohmann::json())) {
    // Called directly and not posted, so the delegate hears this while Create is still running,
    // before the caller holds the document.
    if (delegate_ && policy.is_string()) {
      delegate_->DidSetReferrerPolicy(policy.get<std::string>());
    }
  }
  return true;
}

// Works once; later calls return at the flag. The order of the posts is the order in which the
// delegate hears of them, as they share one task queue.
void PageDocument::PostDocumentEvents() {
  if (events_posted_) {
    return;
  }
  events_posted_ = true;
  // The page's scripts may have set it since parsing.
  ReadTitle();
  for (size_t index = 0; index < child_frames_.size(); ++index) {
    PostChildFrame(index);
  }
  // Tests for a title element, not for text, so an empty title is still reported.
  if (has_title_) {
    PostToDelegate(base::BindOnce(
        [](std::string title, PageDocumentDelegate* delegate) {
          delegate->DidReceiveTitle(title);
        },
        title_));
  }
  // Tests the page's text, not the parsed colour: a value that could not be read is reported as no
  // colour.
  if (!theme_color_text_.empty()) {
    PostToDelegate(base::BindOnce(
        [](std::optional<uint32_t> color, PageDocumentDelegate* delegate) {
          delegate->DidChangeThemeColor(color);
        },
        theme_color_));
  }
  PostDomEvent("DOMContentLoaded",
               base::BindOnce([](PageDocumentDelegate* delegate) {
                 delegate->DidFinishDocumentLoad();
               }));
  if (!favicon_urls_.empty()) {
    PostToDelegate(base::BindOnce(
        [](std::vector<FaviconUrl> icons, PageDocumentDelegate* delegate) {
          delegate->DidUpdateFaviconUrls(icons);
        },
        favicon_urls_));
  }
  // Until this is set, ending a delay cannot fire load, even when the count falls to zero.
  load_waiting_ = true;
  // With no delay open the call lowers nothing and serves only as the check that may fire the
  // event.
  if (load_delays_ == 0) {
    ResumeLoadEvent();
  }
}

// Each call needs one ResumeLoadEvent to match it, or load never fires.
void PageDocument::DelayLoadEvent() {
  ++load_delays_;
}

// Ends one delay and fires load when none is left. If the look starts one delay, the count goes
// from 1 to 2 and back to 1, and the event waits; the Resume that ends that delay brings it to 0
// and looks again. Load fires only after a look that leaves nothing pending.
void PageDocument::ResumeLoadEvent() {
  if (load_delays_ > 0) {
    --load_delays_;
  }
  // A Resume made from inside the look lowers the count and stops here, leaving the decision to
  // the outer call.
  if (load_delays_ > 0 || !load_waiting_ || looking_before_load_) {
    return;
  }
  if (before_load_) {
    // What the look starts holds the event back; held meanwhile, it
    // cannot fire from inside the look.
    looking_before_load_ = true;
    ++load_delays_;
    // The look may destroy this document, so no member is touched afterwards until the weak
    // pointer has been checked.
    base::WeakPtr<PageDocument> self = weak_factory_.GetWeakPtr();
    // Run from a copy, so the callback outlasts a change to the member while it runs.
    base::RepeatingClosure look = before_load_;
    look.Run();
    if (!self) {
      return;
    }
    looking_before_load_ = false;
    if (--load_delays_ > 0 || !load_waiting_) {
      return;
    }
  }
  FireLoadEvent();
}

void PageDocument::FireLoadEvent() {
  // Cleared first, so that a later Resume finds nothing waiting and load fires only once.
  load_waiting_ = false;
  load_fired_ = true;
  PostDomEvent("load", base::BindOnce([](PageDocumentDelegate* delegate) {
                 delegate->DidFinishLoad();
               }));
}

void PageDocument::PostToDelegate(
    base::OnceCallback<void(PageDocumentDelegate*)> task) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(&PageDocument::RunDelegateTask,
                                weak_factory_.GetWeakPtr(), std::move(task)));
}

// Binds `type` as a bare pointer without copying the text, so it must outlive the task; the
// callers pass string literals.
void PageDocument::PostDomEvent(
    const char* type,
    base::OnceCallback<void(PageDocumentDelegate*)> task) {
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE,
      base::BindOnce(&PageDocument::FireDomEvent, weak_factory_.GetWeakPtr(),
                     type, std::move(task)));
}

void PageDocument::RunDelegateTask(
    base::OnceCallback<void(PageDocumentDelegate*)> task) {
  if (delegate_) {
    std::move(task).Run(delegate_);
  }
}

// The page's listeners run before the delegate is told, so the delegate sees the document as they
// left it.
void PageDocument::FireDomEvent(
    const char* type,
    base::OnceCallback<void(PageDocumentDelegate*)> task) {
  FireDomEventInContext(type);
  RunDelegateTask(std::move(task));
}

void PageDocument::FireDomEventInContext(const char* type) {
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = this->context();
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Object> library = library_.Get(isolate_);
  // The ready state moves on first: "interactive" as parsing ends,
  // "complete" before load; pageshow follows load. A listener that throws
  // is the page's own failure, not the engine's.
  const std::string_view event(type);
  // Every call has its own TryCatch, so an exception in one step does not keep the next from
  // running.
  auto call = [&](const char* name, v8::Local<v8::Value> argument) {
    v8::TryCatch try_catch(isolate_);
    v8::Local<v8::Value> argv[] = {document(), argument};
    (void)CallLibrary(context, library, name, 2, argv);
  };
  if (event == "DOMContentLoaded") {
    call("setReadyState", V8Text(isolate_, "interactive"));
  } else if (event == "load") {
    call("setReadyState", V8Text(isolate_, "complete"));
  }
  call("dispatch", V8Text(isolate_, type));
  if (event == "load") {
    call("dispatch", V8Text(isolate_, "pageshow"));
  }
}

v8::Local<v8::Context> PageDocument::context() const {
  return realm_->context();
}

// The handle belongs to the caller's HandleScope, so one must be open; the same holds for
// document().
v8::Local<v8::Object> PageDocument::window() const {
  return window_.Get(isolate_);
}

v8::Local<v8::Object> PageDocument::document() const {
  return document_.Get(isolate_);
}

// Asks the library for the link `selector` finds and resolves its href against the base URL. No
// link, an exception in the library or an href that does not resolve all give nothing; the
// exception ends here and does not reach the caller.
std::optional<std::pair<GURL, NavigationPolicy>> PageDocument::FindLink(
    std::string_view selector) const {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = this->context();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::Value> argv[] = {document(), V8Text(isolate_, selector)};
  v8::Local<v8::Value> link;
  v8::Local<v8::String> json;
  if (!CallLibrary(context, library_.Get(isolate_), "linkOf", 2, argv)
           .ToLocal(&link) ||
      !link->IsObject() || !v8::JSON::Stringify(context, link).ToLocal(&json)) {
    return std::nullopt;
  }
  v8::String::Utf8Value text(isolate_, json);
  nlohmann::json parsed =
      nlohmann::json::parse(std::string(*text, text.length()), nullptr, false);
  if (!parsed.is_object()) {
    return std::nullopt;
  }
  GURL url = ResolvePageUrl(base_url_, parsed.value("href", std::string()));
  if (!url.is_valid()) {
    return std::nullopt;
  }
  return std::make_pair(url,
                        PolicyForTarget(parsed.value("target", std::string())));
}

}  // namespace blink
