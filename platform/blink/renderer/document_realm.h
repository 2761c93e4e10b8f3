#ifndef PLATFORM_BLINK_RENDERER_DOCUMENT_REALM_H_
#define PLATFORM_BLINK_RENDERER_DOCUMENT_REALM_H_

#include <v8-context.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>
#include <v8-template.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace blink {

// The context every page document of an isolate lives in. The DOM library
// runs there once per isolate and parses each document there; no page
// script ever runs there. Page worlds reach its objects only through
// wrappers of their own (see `DomWorld`), made from the interface
// templates kept here, so that the DOM's machinery uses this context's
// built-ins alone and no world's object reaches another world. Lives on its
// isolate's thread, shared by the documents and frames of the isolate.
class DocumentRealm {
 public:
  // What a wrapper's template calls: the hidden function a member forwards
  // to, or the interface a constructor builds.
  struct Member {
    DocumentRealm* realm;
    int interface_index;
    v8::Global<v8::String> name;
    v8::Global<v8::Function> hidden;  // A method, getter or setter.
    // The accessors found for the last receivers' classes, by prototype
    // (accessor_dispatch).
    static constexpr int kDispatchEntries = 4;
    v8::Global<v8::Object> dispatch_prototypes[kDispatchEntries];
    v8::Global<v8::Function> dispatch_functions[kDispatchEntries];
    int dispatch_next = 0;
  };

  struct Interface {
    std::string name;
    int parent = -1;
    int flags = 0;
    v8::Global<v8::Function> hidden_constructor;
    v8::Global<v8::FunctionTemplate> world_template;  // Made on first use.
    std::unique_ptr<Member> constructor;
  };

  // Interface flags, as the library lists them.
  static constexpr int kConstructible = 1;
  static constexpr int kNamed = 2;
  // The interface's own toString reaches the worlds.
  static constexpr int kStringifier = 4;
  // A form: a name its wrapper lacks reads its control of that name.
  static constexpr int kFormNamed = 8;
  // The interface's own toJSON reaches the worlds (a rectangle's fields).
  static constexpr int kJson = 16;

  // The isolate's realm, made on first use; empty (with `error` set) when
  // the library did not run. The isolate must be entered.
  static std::shared_ptr<DocumentRealm> ForIsolate(v8::Isolate* isolate,
                                                   std::string* error);
  // The realm whose context `context` is; null for any other context.
  static DocumentRealm* FromContext(v8::Local<v8::Context> context);
  // Starts the isolate's realm before any document needs it and holds it
  // until the first `ForIsolate` takes it over; false (with `error` set)
  // when the library did not run. The isolate must be entered.
  static bool Warm(v8::Isolate* isolate, std::string* error);
  // Parses a sample page once in the realm `Warm` holds, so that the
  // engine learns the tree builder's code before a page comes; false when
  // no realm is held (a document took it) or the parse threw. The sample
  // documents are dropped at once. The isolate must be entered.
  static bool TrainWarm(v8::Isolate* isolate);
  // `TrainWarm` `rounds` times, one parse a task of the current thread's
  // runner, so that a page arriving meanwhile waits for one parse at most;
  // stops once a document took the realm.
  static void TrainWarmInTasks(v8::Isolate* isolate, int rounds);
  // How many times a spare renderer trains its realm.
  static constexpr int kWarmTrainingRounds = 8;

  DocumentRealm(const DocumentRealm&) = delete;
  DocumentRealm& operator=(const DocumentRealm&) = delete;
  ~DocumentRealm();

  v8::Isolate* isolate() const { return isolate_; }
  v8::Local<v8::Context> context() const { return context_.Get(isolate_); }
  v8::Local<v8::Object> library() const { return library_.Get(isolate_); }

  // Calls the library's function `name`; empty when it threw (the caller's
  // try-catch holds the exception). Needs the realm's context entered.
  v8::MaybeLocal<v8::Value> Call(const char* name,
                                 int argc,
                                 v8::Local<v8::Value> argv[]);

  const std::vector<std::unique_ptr<Interface>>& interfaces() const {
    return interfaces_;
  }
  int window_interface() const { return window_interface_; }
  int node_interface() const { return node_interface_; }
  int element_interface() const { return element_interface_; }
  // The interface `hidden` (an object of this realm) is an instance of, or
  // -1. Needs a handle scope.
  int InterfaceOf(v8::Local<v8::Object> hidden);
  // Whether interface `index` is `ancestor` or derives from it.
  bool Derives(int index, int ancestor) const;
  // The template every world's interface object of `index` comes from.
  v8::Local<v8::FunctionTemplate> InterfaceTemplate(int index);
  // The template of a world's global object: a window.
  v8::Local<v8::ObjectTemplate> GlobalTemplate();

  // Private keys: the world function a hidden callback calls, and the
  // world object a hidden copy was made from.
  v8::Local<v8::Private> callback_key() const {
    return callback_key_.Get(isolate_);
  }
  v8::Local<v8::Private> origin_key() const {
    return origin_key_.Get(isolate_);
  }
  // On a world's interface prototypes: the interface's index.
  v8::Local<v8::Private> prototype_key() const {
    return prototype_key_.Get(isolate_);
  }
  int html_element_interface() const { return html_element_interface_; }
  // A template of holders: objects of two internal fields.
  v8::Local<v8::ObjectTemplate> holder_template() const {
    return holder_template_.Get(isolate_);
  }
  // What marks a wrapper's second internal field.
  void* wrapper_tag() { return &wrapper_tag_; }

 private:
  explicit DocumentRealm(v8::Isolate* isolate);
  // The realm `Warm` holds for `isolate`, handed over once.
  static std::shared_ptr<DocumentRealm> TakeWarm(v8::Isolate* isolate);

  bool Start(std::string* error);
  bool ReadInterfaces();
  // The members of one hidden prototype not `seen` yet.
  void AddMembers(v8::Local<v8::FunctionTemplate> world_template,
                  int index,
                  v8::Local<v8::Object> hidden_prototype,
                  std::set<std::string>* seen);
  // Iteration and forEach of an interface over the realm's arrays and
  // sets.
  void AddIteration(v8::Local<v8::FunctionTemplate> world_template,
                    int index,
                    v8::Local<v8::Object> hidden_prototype);
  Member* NewMember(int index,
                    v8::Local<v8::Name> name,
                    v8::Local<v8::Function> hidden);

  v8::Isolate* const isolate_;
  v8::Global<v8::Context> context_;
  v8::Global<v8::Object> library_;
  v8::Global<v8::Symbol> interface_key_;
  v8::Global<v8::Private> callback_key_;
  v8::Global<v8::Private> origin_key_;
  v8::Global<v8::Private> prototype_key_;
  v8::Global<v8::ObjectTemplate> holder_template_;
  v8::Global<v8::ObjectTemplate> global_template_;
  std::vector<std::unique_ptr<Interface>> interfaces_;
  std::vector<std::unique_ptr<Member>> members_;
  int window_interface_ = -1;
  int node_interface_ = -1;
  int element_interface_ = -1;
  int html_element_interface_ = -1;
  int wrapper_tag_ = 0;
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_DOCUMENT_REALM_H_
