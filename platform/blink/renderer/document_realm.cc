/*
 * Runs the DOM library in a context of its own and turns the library's interfaces into V8
 * templates, from which page worlds make their wrappers. ForIsolate finds or makes an isolate's
 * realm; Start runs the library and ReadInterfaces records its interface list before the realm is
 * handed out. InterfaceTemplate then builds templates on demand, parents first, while AddMembers
 * and AddIteration fill their prototypes with forwarding callbacks. Those callbacks hold raw
 * pointers to Members the realm owns, so the realm must outlive their use. The process-wide map of
 * realms holds weak references and is guarded by a lock.
 */
#include "platform/blink/renderer/document_realm.h"

#include <v8-container.h>
#include <v8-exception.h>
#include <v8-external.h>
#include <v8-function.h>
#include <v8-primitive.h>
#include <v8-proxy.h>
#include <v8-script.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>

#include "platform/blink/renderer/dom_world.h"
#include "platform/blink/renderer/page_document_bundle.h"
#include "platform/blink/renderer/page_file_chooser.h"
#include "platform/blink/renderer/page_file_drop.h"
#include "platform/blink/renderer/page_windows.h"
#include "platform/blink/renderer/realm_host_data.h"
#include "platform/gin/converter.h"

namespace blink {
namespace {

constexpr char kLibraryName[] = "vireoPageDocument";
// The realm's context has no frame (slot 1 stays empty): it is told apart
// by a tag in the kind slot, with the realm in the global-scope slot.
constexpr int kRealmSlot = 4;
constexpr int kRealmTagSlot = 3;
// Only the address serves as the mark; the value is not read.
int realm_tag = 0;

// Utf8Value holds null when the exception itself can't be turned into a string, which is why there
// is a second fixed text.
std::string ExceptionText(v8::Isolate* isolate, const v8::TryCatch& caught) {
  if (!caught.HasCaught()) {
    return "the page document did not answer";
  }
  v8::String::Utf8Value text(isolate, caught.Exception());
  return *text ? std::string(*text, text.length()) : "exception";
}

// A read that throws comes back as undefined, so callers need only test the value's type. The
// exception is left to the TryCatch around the call.
v8::Local<v8::Value> Field(v8::Local<v8::Context> context,
                           v8::Local<v8::Object> object,
                           const char* name) {
  v8::Local<v8::Value> value;
  if (!object->Get(context, gin::StringToV8(context->GetIsolate(), name))
           .ToLocal(&value)) {
    return v8::Undefined(context->GetIsolate());
  }
  return value;
}

// Allocated once and not freed, so that a realm destroyed late in the process still finds its
// lock; the same goes for the map below.
std::mutex& RealmsLock() {
  static std::mutex* const lock = new std::mutex;
  return *lock;
}

// The entries are weak: the map alone keeps no realm alive. Hold RealmsLock() while using it.
std::map<v8::Isolate*, std::weak_ptr<DocumentRealm>>& Realms() {
  static auto* const realms =
      new std::map<v8::Isolate*, std::weak_ptr<DocumentRealm>>;
  return *realms;
}

// Names a world never reaches: the library's own (`_path`, `_getParent`)
// and the constructor link, which each world's template makes itself.
bool Forwarded(const std::string& name) {
  // toString and toJSON are refused here, but AddMembers lets them through for interfaces that
  // carry the matching flag.
  return !name.empty() && name[0] != '_' && name != "constructor" &&
         name != "toString" && name != "toJSON";
}

}  // namespace

// static
std::shared_ptr<DocumentRealm> DocumentRealm::ForIsolate(v8::Isolate* isolate,
                                                         std::string* error) {
  // A warm realm is handed over only once, so later calls go on to the map.
  if (std::shared_ptr<DocumentRealm> warm = TakeWarm(isolate)) {
    return warm;
  }
  {
    // This scope ends before a realm is made. If Start fails below, the realm's destructor takes
    // the same lock, and a std::mutex can't be locked twice by one thread.
    std::lock_guard<std::mutex> hold(RealmsLock());
    auto found = Realms().find(isolate);
    if (found != Realms().end()) {
      if (std::shared_ptr<DocumentRealm> realm = found->second.lock()) {
        return realm;
      }
    }
  }
  std::shared_ptr<DocumentRealm> realm(new DocumentRealm(isolate));
  if (!realm->Start(error)) {
    return nullptr;
  }
  std::lock_guard<std::mutex> hold(RealmsLock());
  Realms()[isolate] = realm;
  return realm;
}

// static
DocumentRealm* DocumentRealm::FromContext(v8::Local<v8::Context> context) {
  // The field count is checked before the tag slot is read. The realm's slot is read only once the
  // tag matches, since then Start has filled it.
  if (context.IsEmpty() ||
      context->GetNumberOfEmbedderDataFields() <=
          static_cast<uint32_t>(kRealmTagSlot) ||
      context->GetAlignedPointerFromEmbedderData(kRealmTagSlot) != &realm_tag) {
    return nullptr;
  }
  return static_cast<DocumentRealm*>(
      context->GetAlignedPointerFromEmbedderData(kRealmSlot));
}

DocumentRealm::DocumentRealm(v8::Isolate* isolate) : isolate_(isolate) {}

DocumentRealm::~DocumentRealm() {
  {
    std::lock_guard<std::mutex> hold(RealmsLock());
    auto found = Realms().find(isolate_);
    // When the last owner lets go, the weak entry has already expired by the time this runs. An
    // entry that is still live belongs to another realm of the isolate and has to stay.
    if (found != Realms().end() && found->second.expired()) {
      Realms().erase(found);
    }
  }
  FreeRealmHostData(this);
  if (!context_.IsEmpty()) {
    v8::HandleScope handle_scope(isolate_);
    // Something else may still hold the context. With its slots cleared, FromContext answers null
    // for it instead of returning a pointer to the destroyed realm.
    context()->SetAlignedPointerInEmbedderData(kRealmSlot, nullptr);
    context()->SetAlignedPointerInEmbedderData(kRealmTagSlot, nullptr);
    context_.Reset();
    // Tells V8 that a context was dropped, which it takes as a hint for garbage collection.
    isolate_->ContextDisposedNotification();
  }
}

bool DocumentRealm::Start(std::string* error) {
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = PageDocumentBundle::NewContext(isolate_);
  // Puts a valid null in each slot first, so that code reading one the realm doesn't use gets null
  // and not an unset value.
  for (int slot = 0; slot <= 5; ++slot) {
    context->SetAlignedPointerInEmbedderData(slot, nullptr);
  }
  context->SetAlignedPointerInEmbedderData(kRealmSlot, this);
  context->SetAlignedPointerInEmbedderData(kRealmTagSlot, &realm_tag);
  context_.Reset(isolate_, context);
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate_);

  PageDocumentBundle& bundle = PageDocumentBundle::Get();
  v8::Local<v8::Script> script;
  v8::Local<v8::Value> library;
  // The script's own result is not used: the library is read from the context's global after the
  // run. If that property is simply missing, nothing was thrown and ExceptionText gives its fixed
  // text.
  if (!bundle.Compile(context).ToLocal(&script) ||
      script->Run(context).IsEmpty() ||
      !context->Global()
           ->Get(context, gin::StringToV8(isolate_, kLibraryName))
           .ToLocal(&library) ||
      !library->IsObject()) {
    if (error) {
      *error = ExceptionText(isolate_, try_catch);
    }
    return false;
  }
  library_.Reset(isolate_, library.As<v8::Object>());
  // Each New makes a distinct key, so the three never collide with each other or with another
  // realm's keys.
  callback_key_.Reset(isolate_, v8::Private::New(isolate_));
  origin_key_.Reset(isolate_, v8::Private::New(isolate_));
  prototype_key_.Reset(isolate_, v8::Private::New(isolate_));
  v8::Local<v8::ObjectTemplate> holder = v8::ObjectTemplate::New(isolate_);
  holder->SetInternalFieldCount(2);
  holder_template_.Reset(isolate_, holder);
  if (!ReadInterfaces()) {
    if (error) {
      *error = "the page document's interfaces do not read";
    }
    return false;
  }
  return true;
}

bool DocumentRealm::ReadInterfaces() {
  v8::Local<v8::Context> context = this->context();
  v8::Local<v8::Value> key = Field(context, library(), "interfaceKey");
  v8::Local<v8::Value> list = Field(context, library(), "interfaces");
  if (!key->IsSymbol() || !list->IsArray()) {
    return false;
  }
  interface_key_.Reset(isolate_, key.As<v8::Symbol>());
  v8::Local<v8::Array> entries = list.As<v8::Array>();
  for (uint32_t i = 0; i < entries->Length(); ++i) {
    v8::Local<v8::Value> entry;
    if (!entries->Get(context, i).ToLocal(&entry) || !entry->IsObject()) {
      return false;
    }
    auto record = std::make_unique<Interface>();
    v8::String::Utf8Value name(isolate_,
                               Field(context, entry.As<v8::Object>(), "name"));
    record->name = *name ? *name : "";
    // The -1 here covers only a conversion that throws. A missing `parent` is undefined, which
    // converts to 0, so the library has to list a root interface with a negative number.
    record->parent = Field(context, entry.As<v8::Object>(), "parent")
                         ->Int32Value(context)
                         .FromMaybe(-1);
    record->flags = Field(context, entry.As<v8::Object>(), "flags")
                        ->Int32Value(context)
                        .FromMaybe(0);
    v8::Local<v8::Value> constructor =
        Field(context, entry.As<v8::Object>(), "ctor");
    // A parent must come earlier in the list: entry 5 may name 0 to 4, or a negative number for
    // none. This is what makes the parent walk in Derives and the recursion in InterfaceTemplate
    // end.
    if (!constructor->IsFunction() || record->parent >= static_cast<int>(i)) {
      return false;
    }
    record->hidden_constructor.Reset(isolate_, constructor.As<v8::Function>());
    if (record->name == "Window") {
      window_interface_ = static_cast<int>(i);
    } else if (record->name == "Node") {
      node_interface_ = static_cast<int>(i);
    } else if (record->name == "Element") {
      element_interface_ = static_cast<int>(i);
    } else if (record->name == "HTMLElement") {
      html_element_interface_ = static_cast<int>(i);
    }
    interfaces_.push_back(std::move(record));
  }
  // Code elsewhere uses these four as indices without checking them, so a list lacking one of them
  // fails Start.
  return window_interface_ >= 0 && node_interface_ >= 0 &&
         element_interface_ >= 0 && html_element_interface_ >= 0;
}

v8::MaybeLocal<v8::Value> DocumentRealm::Call(const char* name,
                                              int argc,
                                              v8::Local<v8::Value> argv[]) {
  v8::Local<v8::Context> context = this->context();
  v8::Local<v8::Value> function = Field(context, library(), name);
  // A name the library doesn't have as a function also gives an empty result, with no exception
  // from the call itself. An empty result alone therefore doesn't prove a throw.
  if (!function->IsFunction()) {
    return {};
  }
  return function.As<v8::Function>()->Call(context, library(), argc, argv);
}

int DocumentRealm::InterfaceOf(v8::Local<v8::Object> hidden) {
  v8::Local<v8::Context> context = this->context();
  v8::Local<v8::Value> index;
  // Catches whatever a lookup throws, so that a failure shows only as -1.
  v8::TryCatch try_catch(isolate_);
  // The library's proxies (a dataset, a style) stand for their targets'
  // interfaces; their traps know only names.
  for (int i = 0; i < 8 && hidden->IsProxy(); ++i) {
    v8::Local<v8::Value> target = hidden.As<v8::Proxy>()->GetTarget();
    // A revoked proxy has null as its target and counts as no interface.
    if (!target->IsObject()) {
      return -1;
    }
    hidden = target.As<v8::Object>();
  }
  // The lookup goes through the prototype chain. Objects without the key give undefined, which is
  // not an Int32.
  if (!hidden->Get(context, interface_key_.Get(isolate_)).ToLocal(&index) ||
      !index->IsInt32()) {
    return -1;
  }
  const int value = index.As<v8::Int32>()->Value();
  // The range check lets callers index `interfaces_` with a result that is not -1.
  return value >= 0 && value < static_cast<int>(interfaces_.size()) ? value
                                                                    : -1;
}

bool DocumentRealm::Derives(int index, int ancestor) const {
  // If 3 has parent 1 and 1 has parent 0, index 3 visits 3, 1 and 0. A negative index, such as
  // InterfaceOf's -1, derives from nothing and gives false at once.
  for (int i = index; i >= 0; i = interfaces_[i]->parent) {
    if (i == ancestor) {
      return true;
    }
  }
  return false;
}

DocumentRealm::Member* DocumentRealm::NewMember(
    int index,
    v8::Local<v8::Name> name,
    v8::Local<v8::Function> hidden) {
  auto member = std::make_unique<Member>();
  member->realm = this;
  member->interface_index = index;
  // A symbol's name is not kept, so the Member that AddIteration makes for the iterator has an
  // empty `name`.
  if (name->IsString()) {
    member->name.Reset(isolate_, name.As<v8::String>());
  }
  if (!hidden.IsEmpty()) {
    member->hidden.Reset(isolate_, hidden);
  }
  // Growing the vector moves the unique_ptrs and not the Members, so the raw pointers given to
  // callbacks stay valid.
  members_.push_back(std::move(member));
  return members_.back().get();
}

v8::Local<v8::FunctionTemplate> DocumentRealm::InterfaceTemplate(int index) {
  Interface& record = *interfaces_[index];
  // One template serves later requests too, so wrappers of different worlds share it and its
  // Members.
  if (!record.world_template.IsEmpty()) {
    return record.world_template.Get(isolate_);
  }
  v8::EscapableHandleScope scope(isolate_);
  v8::Local<v8::Context> context = this->context();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate_);
  // This Member has neither name nor hidden function: it only tells the callbacks which realm and
  // interface they serve. It is the data of the constructor and of the property handlers set
  // further down.
  record.constructor = std::make_unique<Member>();
  record.constructor->realm = this;
  record.constructor->interface_index = index;
  v8::Local<v8::FunctionTemplate> world_template = v8::FunctionTemplate::New(
      isolate_, &DomWorld::Construct,
      v8::External::New(isolate_, record.constructor.get()));
  world_template->SetClassName(gin::StringToV8(isolate_, record.name));
  // What Object.prototype.toString names its objects by, as libraries that
  // tell plain objects from host objects read it.
  world_template->PrototypeTemplate()->Set(
      v8::Symbol::GetToStringTag(isolate_),
      gin::StringToV8(isolate_, record.name),
      static_cast<v8::PropertyAttribute>(v8::ReadOnly | v8::DontEnum));
  world_template->InstanceTemplate()->SetInternalFieldCount(2);
  if (record.parent >= 0) {
    // Builds the parent's template first if it isn't there yet. The members added below are
    // therefore only those the parent lacks or this interface overrides.
    world_template->Inherit(InterfaceTemplate(record.parent));
  }
  v8::Local<v8::Function> constructor = record.hidden_constructor.Get(isolate_);
  v8::Local<v8::Value> prototype = Field(context, constructor, "prototype");
  if (prototype->IsObject()) {
    // The members of the prototype and of the unlisted ones above it (the
    // library's mixins), up to the parent interface's or a built-in one.
    v8::Local<v8::Value> stop =
        record.parent >= 0
            ? Field(
                  context,
                  interfaces_[record.parent]->hidden_constructor.Get(isolate_),
                  "prototype")
            : v8::Local<v8::Value>();
    // The prototypes of this realm's own built-ins. Without them as a stop, an interface built on
    // an Array or a Map would have the built-in's methods copied as members of its own.
    std::vector<v8::Local<v8::Value>> builtins;
    for (const char* name : {"Object", "Array", "Set", "Map", "Error"}) {
      v8::Local<v8::Value> builtin = Field(context, context->Global(), name);
      if (builtin->IsObject()) {
        builtins.push_back(
            Field(context, builtin.As<v8::Object>(), "prototype"));
      }
    }
    // Shared by the levels of the walk, which starts at the interface's own prototype: a name
    // defined there hides the same name on a mixin above.
    std::set<std::string> seen;
    for (v8::Local<v8::Value> level = prototype;
         level->IsObject() && (stop.IsEmpty() || level != stop);
         level = level.As<v8::Object>()->GetPrototype()) {
      if (std::find(builtins.begin(), builtins.end(), level) !=
          builtins.end()) {
        break;
      }
      AddMembers(world_template, index, level.As<v8::Object>(), &seen);
    }
    // Root interfaces, and those that iterate themselves (a FontFaceSet).
    if (record.parent < 0 ||
        prototype.As<v8::Object>()
            ->HasOwnProperty(context, v8::Symbol::GetIterator(isolate_))
            .FromMaybe(false)) {
      // Other interfaces get their iteration from the parent's template through Inherit.
      AddIteration(world_template, index, prototype.As<v8::Object>());
    }
  }
  if (record.name == "HTMLInputElement") {
    PageFileChooser::ExtendInputTemplate(isolate_, world_template);
  }
  if (record.name == "DragEvent") {
    ExtendDragEventTemplate(isolate_, world_template);
  }
  // Constants of the interface object (Node.ELEMENT_NODE, Event.NONE),
  // its own and inherited ones.
  v8::Local<v8::Value> function_prototype = Field(
      context, Field(context, context->Global(), "Function").As<v8::Object>(),
      "prototype");
  // Goes up from a class to its base class and ends at Function.prototype, so a derived interface
  // object carries its bases' constants as well.
  for (v8::Local<v8::Value> level = constructor;
       level->IsObject() && level != function_prototype;
       level = level.As<v8::Object>()->GetPrototype()) {
    v8::Local<v8::Array> names;
    if (!level.As<v8::Object>()->GetOwnPropertyNames(context).ToLocal(&names)) {
      break;
    }
    for (uint32_t i = 0; i < names->Length(); ++i) {
      v8::Local<v8::Value> name;
      v8::Local<v8::Value> value;
      if (!names->Get(context, i).ToLocal(&name) || !name->IsString()) {
        continue;
      }
      v8::String::Utf8Value text(isolate_, name);
      const char first = *text && text.length() > 0 ? (*text)[0] : '\0';
      // The capital letter separates constants from the rest: ELEMENT_NODE passes, `length` and
      // `prototype` don't. The value is read from `constructor` and not from `level`, so a
      // redefinition in a derived class wins over the base's.
      if (first < 'A' || first > 'Z' ||
          !constructor->Get(context, name).ToLocal(&value) ||
          !(value->IsNumber() || value->IsString())) {
        continue;
      }
      world_template->Set(
          name.As<v8::String>(), value,
          static_cast<v8::PropertyAttribute>(v8::ReadOnly | v8::DontDelete));
    }
  }
  if (index != window_interface_) {
    v8::Local<v8::External> data =
        v8::External::New(isolate_, record.constructor.get());
    // kNonMasking has V8 ask these handlers only for names not found as ordinary properties, so a
    // form control's name can't hide a real member. Symbols don't reach them.
    world_template->InstanceTemplate()->SetHandler(
        v8::NamedPropertyHandlerConfiguration(
            &DomWorld::NamedGet, &DomWorld::NamedSet, &DomWorld::NamedQuery,
            &DomWorld::NamedDelete, &DomWorld::NamedEnumerate, data,
            static_cast<v8::PropertyHandlerFlags>(
                static_cast<int>(v8::PropertyHandlerFlags::kNonMasking) |
                static_cast<int>(
                    v8::PropertyHandlerFlags::kOnlyInterceptStrings))));
    // Only a getter is given: writing, deleting and listing indices are not intercepted.
    world_template->InstanceTemplate()->SetHandler(
        v8::IndexedPropertyHandlerConfiguration(
            &DomWorld::IndexedGet, nullptr, nullptr, nullptr, nullptr, data));
  } else {
    // `window[i]` (and `frames[i]`) is the window of the document's iframe;
    // `window[name]`, asked only when nothing else has the name, its frame
    // or element of that name.
    world_template->InstanceTemplate()->SetHandler(
        v8::IndexedPropertyHandlerConfiguration(&PageWindows::IndexedFrame));
    // Unlike the handlers of the other interfaces, the window's get no Member as data.
    world_template->InstanceTemplate()->SetHandler(
        v8::NamedPropertyHandlerConfiguration(
            &PageWindows::NamedProperty, nullptr, nullptr, nullptr, nullptr,
            v8::Local<v8::Value>(),
            static_cast<v8::PropertyHandlerFlags>(
                static_cast<int>(v8::PropertyHandlerFlags::kNonMasking) |
                static_cast<int>(
                    v8::PropertyHandlerFlags::kOnlyInterceptStrings))));
  }
  // Cached only once complete. The recursion above goes to parents alone, so it never asks for
  // this unfinished template.
  record.world_template.Reset(isolate_, world_template);
  return scope.Escape(world_template);
}

void DocumentRealm::AddMembers(v8::Local<v8::FunctionTemplate> world_template,
                               int index,
                               v8::Local<v8::Object> hidden_prototype,
                               std::set<std::string>* seen) {
  v8::Local<v8::Context> context = this->context();
  v8::Local<v8::ObjectTemplate> prototype_template =
      world_template->PrototypeTemplate();
  v8::Local<v8::Array> names;
  // The filter leaves out symbols and index keys but keeps non-enumerable names, which class
  // methods are.
  if (!hidden_prototype
           ->GetPropertyNames(context, v8::KeyCollectionMode::kOwnOnly,
                              v8::PropertyFilter::SKIP_SYMBOLS,
                              v8::IndexFilter::kSkipIndices)
           .ToLocal(&names)) {
    return;
  }
  for (uint32_t i = 0; i < names->Length(); ++i) {
    v8::Local<v8::Value> name;
    v8::Local<v8::Value> descriptor;
    if (!names->Get(context, i).ToLocal(&name) || !name->IsString()) {
      continue;
    }
    v8::String::Utf8Value text(isolate_, name);
    // The flags are those of the interface being built, even when the name sits on a mixin's
    // prototype.
    const bool stringifier = (interfaces_[index]->flags & kStringifier) &&
                             *text && std::string_view(*text) == "toString";
    const bool json = (interfaces_[index]->flags & kJson) && *text &&
                      std::string_view(*text) == "toJSON";
    // The insert both tests and records the name, and runs only for names that may be forwarded. A
    // name already recorded came from a nearer prototype and is left as it is.
    if (!*text || !(Forwarded(*text) || stringifier || json) ||
        !seen->insert(*text).second) {
      continue;
    }
    // Reads the descriptor and not the property, because a plain read would run the getter with
    // the prototype itself as receiver.
    if (!hidden_prototype
             ->GetOwnPropertyDescriptor(context, name.As<v8::Name>())
             .ToLocal(&descriptor) ||
        !descriptor->IsObject()) {
      continue;
    }
    v8::Local<v8::Object> fields = descriptor.As<v8::Object>();
    v8::Local<v8::Value> value = Field(context, fields, "value");
    v8::Local<v8::Value> getter = Field(context, fields, "get");
    v8::Local<v8::Value> setter = Field(context, fields, "set");
    // Getter and setter each get a Member, as a Member holds one hidden function. With only a
    // getter, `set` stays empty and the property has no setter.
    if (getter->IsFunction() || setter->IsFunction()) {
      v8::Local<v8::FunctionTemplate> get;
      v8::Local<v8::FunctionTemplate> set;
      if (getter->IsFunction()) {
        get = v8::FunctionTemplate::New(
            isolate_, &DomWorld::InvokeGetter,
            v8::External::New(isolate_, NewMember(index, name.As<v8::Name>(),
                                                  getter.As<v8::Function>())));
      }
      if (setter->IsFunction()) {
        set = v8::FunctionTemplate::New(
            isolate_, &DomWorld::InvokeSetter,
            v8::External::New(isolate_, NewMember(index, name.As<v8::Name>(),
                                                  setter.As<v8::Function>())));
      }
      prototype_template->SetAccessorProperty(name.As<v8::Name>(), get, set);
    } else if (value->IsFunction()) {
      prototype_template->Set(
          name.As<v8::Name>(),
          v8::FunctionTemplate::New(
              isolate_, &DomWorld::InvokeMethod,
              v8::External::New(isolate_, NewMember(index, name.As<v8::Name>(),
                                                    value.As<v8::Function>()))),
          v8::DontEnum);
    } else if (value->IsNumber() || value->IsString() || value->IsBoolean()) {
      // Primitives can be shared between contexts and are copied as they are. Values of other
      // kinds, such as objects or null, match no branch and get no property, so no object of the
      // realm is exposed here.
      prototype_template->Set(
          name.As<v8::Name>(), value,
          static_cast<v8::PropertyAttribute>(v8::ReadOnly | v8::DontDelete));
    }
  }
}

void DocumentRealm::AddIteration(v8::Local<v8::FunctionTemplate> world_template,
                                 int index,
                                 v8::Local<v8::Object> hidden_prototype) {
  v8::Local<v8::Context> context = this->context();
  v8::Local<v8::ObjectTemplate> prototype_template =
      world_template->PrototypeTemplate();
  // Interfaces over the realm's arrays, sets and maps (NodeList,
  // DOMTokenList) iterate and count as those do.
  v8::Local<v8::Value> iterator;
  // The lookup includes inherited properties, so it finds the iterator of a built-in Array, Set or
  // Map prototype, where the member walk stopped. An interface without one gets nothing here.
  if (hidden_prototype->Get(context, v8::Symbol::GetIterator(isolate_))
          .ToLocal(&iterator) &&
      iterator->IsFunction()) {
    prototype_template->Set(
        v8::Symbol::GetIterator(isolate_),
        v8::FunctionTemplate::New(
            isolate_, &DomWorld::Iterate,
            v8::External::New(
                isolate_, NewMember(index, v8::Symbol::GetIterator(isolate_),
                                    iterator.As<v8::Function>()))),
        v8::DontEnum);
    for (const char* inherited : {"forEach"}) {
      v8::Local<v8::String> name = gin::StringToV8(isolate_, inherited);
      // An own forEach was already added by AddMembers. If the check throws, the name is skipped
      // as well.
      if (hidden_prototype->HasOwnProperty(context, name).FromMaybe(true)) {
        continue;
      }
      v8::Local<v8::Value> found;
      if (!hidden_prototype->Get(context, name).ToLocal(&found)) {
        continue;
      }
      if (found->IsFunction()) {
        prototype_template->Set(
            name,
            v8::FunctionTemplate::New(
                isolate_, &DomWorld::InvokeMethod,
                v8::External::New(
                    isolate_,
                    NewMember(index, name, found.As<v8::Function>()))),
            v8::DontEnum);
      }
    }
  }
}

v8::Local<v8::ObjectTemplate> DocumentRealm::GlobalTemplate() {
  if (global_template_.IsEmpty()) {
    // Going through the Window interface gives a world's global object the window's internal
    // fields and property handlers. The index is valid because Start fails without a Window
    // interface.
    v8::Local<v8::FunctionTemplate> window =
        InterfaceTemplate(window_interface_);
    global_template_.Reset(isolate_, window->InstanceTemplate());
  }
  return global_template_.Get(isolate_);
}

}  // namespace blink
