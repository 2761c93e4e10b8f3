// The session's spell-checker settings, custom words and dictionary events.

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/base/prefs/pref_service.h"
#include "platform/network/url/gurl.h"
#include "platform/spellcheck/browser/spellcheck_service.h"
#include "platform/spellcheck/common/spellcheck_languages.h"
#include "src/bridge/emit_on_wrapper.h"
#include "src/bridge/js_error_raiser.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/pending_promise.h"
#include "src/bridge/prototype_template_builder.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/app_spellcheck_service.h"
#include "src/browser/browser_context_names.h"
#include "src/session/session_names.h"
#include "src/session/session_wrapper.h"

namespace vireo {

namespace names = session_names;

// The session's ear on its context's spell checker, from the session's
// construction to its destruction.
class SessionDictionaryObserver
    : public spellcheck::SpellcheckService::Observer {
 public:
  // The service is dereferenced here, so it must not be null; ObserveSpellchecker checks that
  // before it builds an observer. Registration happens in the constructor and removal in the
  // destructor, so the object's lifetime is exactly the time it listens. The weak pointer is kept
  // because the service may be destroyed before the session.
  SessionDictionaryObserver(SessionWrapper* session,
                            spellcheck::SpellcheckService* service)
      : session_(session), service_(service->GetWeakPtr()) {
    service->AddObserver(this);
  }
  // If the service went first, the weak pointer reads as null and there is no observer list left
  // to leave. Otherwise the removal is required, since the service would go on calling a deleted
  // observer.
  ~SessionDictionaryObserver() override {
    if (service_) {
      service_->RemoveObserver(this);
    }
  }

  void OnDictionaryInitialized(const std::string& language) override {
    Emit(names::kDictionaryInitializedEvent, language);
  }
  void OnDictionaryDownloadBegin(const std::string& language) override {
    Emit(names::kDictionaryDownloadBeginEvent, language);
  }
  void OnDictionaryDownloadSuccess(const std::string& language) override {
    Emit(names::kDictionaryDownloadSuccessEvent, language);
  }
  void OnDictionaryDownloadFailure(const std::string& language) override {
    Emit(names::kDictionaryDownloadFailureEvent, language);
  }

 private:
  // The four overrides differ just in the event name and meet here, so script listeners get the
  // language as the argument after the event.
  void Emit(std::string_view name, const std::string& language) {
    // Nothing to prevent: the flag is not read.
    (void)EmitOnWrapper(session_, name, language);
  }

  SessionWrapper* const session_;  // Owns this.
  base::WeakPtr<spellcheck::SpellcheckService> service_;
};

namespace {

// Settles one word-list promise once the custom dictionary has loaded.
class DictionaryLoadWaiter
    : public spellcheck::SpellcheckCustomDictionary::Observer {
 public:
  // Must be created with new, because the waiter ends its own life in OnCustomDictionaryLoaded. It
  // takes over the promise and registers at once, so the caller has to start the load after
  // construction, or a load that finishes immediately would go unnoticed.
  DictionaryLoadWaiter(PendingPromise promise,
                       spellcheck::SpellcheckService* service)
      : promise_(std::move(promise)), service_(service->GetWeakPtr()) {
    service->GetCustomDictionary()->AddObserver(this);
  }

  // Runs when the dictionary reports its load and settles the promise one way or the other. The
  // words pass through a std::set, so script receives them without duplicates and in byte order,
  // with uppercase ASCII ahead of lowercase.
  void OnCustomDictionaryLoaded() override {
    if (service_) {
      std::set<std::string> words = service_->GetCustomDictionary()->GetWords();
      promise_.ResolveWith(
          std::vector<std::string>(words.begin(), words.end()));
      // The waiter has to leave the observer list before it is deleted below, or the dictionary
      // would keep a dangling pointer.
      service_->GetCustomDictionary()->RemoveObserver(this);
    } else {
      // With the service gone there is no dictionary to read or to unregister from, so the promise
      // is rejected instead of being left pending.
      promise_.RejectWithErrorText(names::kNoSpellCheckerError);
    }
    // Must stay the last statement, as no member may be touched after it.
    delete this;
  }

 private:
  // Private, so that a waiter can't live on the stack or in a plain smart pointer and be destroyed
  // twice.
  ~DictionaryLoadWaiter() override = default;

  PendingPromise promise_;
  base::WeakPtr<spellcheck::SpellcheckService> service_;
};

}  // namespace

// static
void SessionWrapper::FillSpellcheckMethods(
    v8::Isolate* isolate,
    v8::Local<v8::ObjectTemplate> prototype) {
  const MethodBindingOptions options{true, names::kClassName};
  // These two templates are built ahead of the chain because each is used twice: once as a method,
  // and once as the getter or setter of the spell-checker-enabled accessor. Both forms therefore
  // run the same code.
  v8::Local<v8::FunctionTemplate> is_enabled = CreateMethodTemplate(
      isolate, &SessionWrapper::IsSpellCheckerEnabled, options);
  v8::Local<v8::FunctionTemplate> set_enabled = CreateMethodTemplate(
      isolate, &SessionWrapper::SetSpellCheckerEnabled, options);
  PrototypeTemplateBuilder(isolate, prototype)
      .SetValue(
          names::kGetSpellCheckerLanguages,
          CreateMethodTemplate(
              isolate, &SessionWrapper::GetSpellCheckerLanguages, options))
      .SetValue(
          names::kSetSpellCheckerLanguages,
          CreateMethodTemplate(
              isolate, &SessionWrapper::SetSpellCheckerLanguages, options))
      .SetAccessor(
          names::kAvailableSpellCheckerLanguages,
          CreateMethodTemplate(
              isolate, &SessionWrapper::GetAvailableSpellCheckerLanguages,
              options))
      .SetValue(
          names::kSetSpellCheckerDictionaryDownloadUrl,
          CreateMethodTemplate(
              isolate, &SessionWrapper::SetSpellCheckerDictionaryDownloadUrl,
              options))
      .SetValue(names::kListWordsInSpellCheckerDictionary,
                CreateMethodTemplate(
                    isolate, &SessionWrapper::ListWordsInSpellCheckerDictionary,
                    options))
      .SetValue(names::kAddWordToSpellCheckerDictionary,
                CreateMethodTemplate(
                    isolate, &SessionWrapper::AddWordToSpellCheckerDictionary,
                    options))
      .SetValue(
          names::kRemoveWordFromSpellCheckerDictionary,
          CreateMethodTemplate(
              isolate, &SessionWrapper::RemoveWordFromSpellCheckerDictionary,
              options))
      .SetValue(names::kSetSpellCheckerEnabled, set_enabled)
      .SetValue(names::kIsSpellCheckerEnabled, is_enabled)
      .SetAccessor(names::kSpellCheckerEnabled, is_enabled, set_enabled)
      .Build();
}

// The observer class is defined in this source file, so the delete is placed where the type is
// complete and its destructor, which unregisters from the service, is sure to run.
void SessionWrapper::DictionaryObserverDeleter::operator()(
    SessionDictionaryObserver* observer) const {
  delete observer;
}

// Called at the end of the session's constructor, once browser_context_ is set. A context without
// a spell-checker service leaves dictionary_observer_ empty, and the session then emits no
// dictionary events.
void SessionWrapper::ObserveSpellchecker() {
  if (spellcheck::SpellcheckService* service =
          SpellcheckServiceForContext(browser_context_)) {
    dictionary_observer_.reset(new SessionDictionaryObserver(this, service));
  }
}

// Deleting the observer is what unregisters it. The session's destructor calls this while the
// session is still whole, because the observer holds a raw pointer back to it. With no observer
// held, the call does nothing.
void SessionWrapper::StopObservingSpellchecker() {
  dictionary_observer_.reset();
}

v8::Local<v8::Value> SessionWrapper::GetSpellCheckerLanguages(
    v8::Isolate* isolate) {
  std::vector<std::string> languages;
  // The list comes from preferences, where an entry can be of any value type; entries that are not
  // strings are skipped, not converted.
  for (const base::Value& value : browser_context_->prefs()->GetList(
           browser_context_names::kSpellcheckDictionaries)) {
    if (value.is_string()) {
      languages.push_back(value.GetString());
    }
  }
  return gin::ConvertToV8(isolate, languages);
}

// Works in two phases: first every code is resolved into a local list, then the preferences are
// written. Given one known code followed by an unknown one, the loop appends the first, raises an
// error on the second and returns, so both preferences keep their former values.
void SessionWrapper::SetSpellCheckerLanguages(v8::Isolate* isolate,
                                              std::vector<std::string> codes) {
  base::Value::List languages;
  for (const std::string& code : codes) {
    std::string language = spellcheck::SpellcheckLanguageForCode(code);
    if (language.empty()) {
      JsErrorRaiser(isolate).RaiseError(names::kUnknownLanguageLead + code +
                                        names::kUnknownLanguageTail);
      return;
    }
    languages.Append(std::move(language));
  }
  PrefService* prefs = browser_context_->prefs();
  // Has to be read before the list is moved into the preference on the next statement, as a
  // moved-from list no longer tells whether there were languages.
  const bool enable = !languages.empty();
  prefs->Set(browser_context_names::kSpellcheckDictionaries,
             base::Value(std::move(languages)));
  // The language list also decides the on/off switch: an empty array turns spell checking off, and
  // a non-empty one turns it on even if SetSpellCheckerEnabled had turned it off before.
  prefs->SetBoolean(browser_context_names::kSpellcheckEnabled, enable);
}

v8::Local<v8::Value> SessionWrapper::GetAvailableSpellCheckerLanguages(
    v8::Isolate* isolate) {
  std::vector<std::string> languages;
  for (std::string_view language : spellcheck::SpellcheckLanguages()) {
    languages.emplace_back(language);
  }
  return gin::ConvertToV8(isolate, languages);
}

// An invalid URL raises a script error and leaves the current download address unchanged.
void SessionWrapper::SetSpellCheckerDictionaryDownloadUrl(
    v8::Isolate* isolate,
    const std::string& url) {
  GURL base(url);
  if (!base.is_valid()) {
    JsErrorRaiser(isolate).RaiseError(names::kBadDictionaryUrlError);
    return;
  }
  // This is a static call that takes no context, so the address is not tied to the session it was
  // set through.
  spellcheck::SpellcheckService::SetDownloadBaseUrl(base);
}

v8::Local<v8::Promise> SessionWrapper::ListWordsInSpellCheckerDictionary(
    v8::Isolate* isolate) {
  PendingPromise promise(isolate);
  // Taken before the promise may be moved into a waiter, since each path below returns this
  // handle.
  v8::Local<v8::Promise> handle = promise.PromiseObject();
  spellcheck::SpellcheckService* service =
      SpellcheckServiceForContext(browser_context_);
  if (!service) {
    promise.RejectWithErrorText(names::kNoSpellCheckerError);
    return handle;
  }
  spellcheck::SpellcheckCustomDictionary* dictionary =
      service->GetCustomDictionary();
  // When the words are already in memory the promise is resolved right away and no waiter is made.
  if (dictionary->IsLoaded()) {
    const std::set<std::string>& words = dictionary->GetWords();
    promise.ResolveWith(std::vector<std::string>(words.begin(), words.end()));
    return handle;
  }
  // Deletes itself once the words are in.
  new DictionaryLoadWaiter(std::move(promise), service);
  // Comes after the waiter has registered itself, so that the load's completion can't be missed.
  dictionary->Load();
  return handle;
}

// Returns false for an off-the-record context, for a context without a spell-checker service, and
// when the dictionary itself reports failure; script can't tell these cases apart.
bool SessionWrapper::AddWordToSpellCheckerDictionary(const std::string& word) {
  if (browser_context_->IsOffTheRecord()) {
    return false;
  }
  spellcheck::SpellcheckService* service =
      SpellcheckServiceForContext(browser_context_);
  return service && service->GetCustomDictionary()->AddWord(word);
}

// Follows the same three-way false as AddWordToSpellCheckerDictionary. The off-the-record test
// comes first, so the service is not even looked up for such a context.
bool SessionWrapper::RemoveWordFromSpellCheckerDictionary(
    const std::string& word) {
  if (browser_context_->IsOffTheRecord()) {
    return false;
  }
  spellcheck::SpellcheckService* service =
      SpellcheckServiceForContext(browser_context_);
  return service && service->GetCustomDictionary()->RemoveWord(word);
}

// Applies JavaScript truthiness, so any value is accepted: 0, null, undefined and the empty string
// turn checking off, while the string "false" turns it on. The language list is left as it is.
void SessionWrapper::SetSpellCheckerEnabled(v8::Local<v8::Value> enabled) {
  browser_context_->prefs()->SetBoolean(
      browser_context_names::kSpellcheckEnabled,
      enabled->BooleanValue(isolate_));
}

// Reads the same preference that SetSpellCheckerLanguages writes, so the answer can change without
// a call to SetSpellCheckerEnabled.
bool SessionWrapper::IsSpellCheckerEnabled() {
  return browser_context_->prefs()->GetBoolean(
      browser_context_names::kSpellcheckEnabled);
}

}  // namespace vireo
