#ifndef PLATFORM_SPELLCHECK_RENDERER_SPELLCHECK_H_
#define PLATFORM_SPELLCHECK_RENDERER_SPELLCHECK_H_

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/base/observer_list.h"
#include "platform/spellcheck/common/spell_checker_ipc.h"

class Hunspell;

namespace base {
class Thread;
}

namespace mojo {
class AssociatedInterfaceChannel;
template <typename Interface>
class AssociatedReceiver;
}  // namespace mojo

namespace spellcheck {

// A renderer process's own spell checker, fed by the browser with the
// session's dictionaries (as open files) and custom words: a word is
// correct in any of the languages or when it is a custom word; suggestions
// come from the first language. The files are read on a thread of its
// own, once a page first needs a word judged (most pages never do, and a
// dictionary costs every process its memory); until every language handed
// over is read (or before the browser spoke) it is not ready, and its users
// ask the browser instead. One per process; renderer main thread.
class SpellCheck : public mojom::SpellChecker {
 public:
  SpellCheck();
  SpellCheck(const SpellCheck&) = delete;
  SpellCheck& operator=(const SpellCheck&) = delete;
  ~SpellCheck() override;

  // Told after every change to how words are judged (languages, custom
  // words, checking on or off, a dictionary read), so marks made before
  // can be made again.
  class Observer {
   public:
    virtual void OnSpellCheckChanged() = 0;

   protected:
    virtual ~Observer() = default;
  };
  void AddObserver(Observer* observer) { observers_.AddObserver(observer); }
  void RemoveObserver(Observer* observer) {
    observers_.RemoveObserver(observer);
  }

  // Serves the browser's messages that arrive through `channel`.
  void BindTo(mojo::AssociatedInterfaceChannel* channel);

  // mojom::SpellChecker:
  void Initialize(std::vector<SpellCheckDictionaryFiles> dictionaries,
                  const std::vector<std::string>& custom_words,
                  bool enable) override;
  void CustomDictionaryChanged(
      const std::vector<std::string>& words_added,
      const std::vector<std::string>& words_removed) override;
  void EnableSpellCheck(bool enable) override;

  // Whether this process judges words itself: checking is off, or at least
  // one dictionary came and every one that came has been read.
  bool IsReady() const;
  // As IsReady(), for a user about to judge words: starts reading the
  // languages handed over that are not read yet.
  bool Prepare();
  // The judgement of a ready checker; an unready one calls every word
  // correct.
  bool IsWordCorrect(const std::u16string& word) const;
  // A misspelled word's corrections from the first language; none from an
  // unready checker.
  std::vector<std::u16string> GetSuggestions(const std::u16string& word) const;

 private:
  struct Language {
    std::string name;
    // Null while the files are read, and when they could not be.
    std::unique_ptr<Hunspell> hunspell;
    // The files handed over, until they are first needed.
    std::unique_ptr<SpellCheckDictionaryFiles> unread;
    uint64_t load = 0;
  };

  void OnLoaded(std::string language,
                uint64_t load,
                std::unique_ptr<Hunspell> hunspell);

  void NotifyChanged();

  base::ObserverList<Observer> observers_;
  std::unique_ptr<mojo::AssociatedReceiver<mojom::SpellChecker>> receiver_;
  std::unique_ptr<base::Thread> reader_;
  bool initialized_ = false;
  bool enabled_ = false;
  std::vector<Language> languages_;
  std::set<std::string> custom_words_;
  // Words judged since the last change, as pages ask for the same words
  // again and again; bounded.
  mutable std::unordered_map<std::u16string, bool> judgements_;
  uint64_t last_load_ = 0;
  base::WeakPtrFactory<SpellCheck> weak_factory_{this};
};

}  // namespace spellcheck

#endif  // PLATFORM_SPELLCHECK_RENDERER_SPELLCHECK_H_
