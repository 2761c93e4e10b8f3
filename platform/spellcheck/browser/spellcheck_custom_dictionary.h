#ifndef PLATFORM_SPELLCHECK_BROWSER_SPELLCHECK_CUSTOM_DICTIONARY_H_
#define PLATFORM_SPELLCHECK_BROWSER_SPELLCHECK_CUSTOM_DICTIONARY_H_

#include <set>
#include <string>
#include <string_view>

#include "platform/base/files/file_path.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/observer_list.h"
#include "platform/base/observer_list_types.h"

namespace spellcheck {

// A context's own words: one UTF-8 word a line in one file, read on the
// blocking pool on demand and written whole (through a temporary file)
// after each change. With an empty path the words live in memory only.
// UI thread.
class SpellcheckCustomDictionary {
 public:
  class Observer : public base::CheckedObserver {
   public:
    virtual void OnCustomDictionaryLoaded() {}
    // `added` or `removed` (one of them empty) changed the words.
    virtual void OnCustomDictionaryChanged(const std::string& /*added*/,
                                           const std::string& /*removed*/) {}
  };

  // Longest word, in bytes.
  static constexpr size_t kMaxWordBytes = 99;

  explicit SpellcheckCustomDictionary(base::FilePath path);
  SpellcheckCustomDictionary(const SpellcheckCustomDictionary&) = delete;
  SpellcheckCustomDictionary& operator=(const SpellcheckCustomDictionary&) =
      delete;
  ~SpellcheckCustomDictionary();

  // Non-empty, at most `kMaxWordBytes`, valid UTF-8, no space at either end.
  static bool IsValidWord(std::string_view word);

  bool IsLoaded() const { return loaded_; }
  // Starts reading the file once; observers hear `OnCustomDictionaryLoaded`.
  void Load();
  const std::set<std::string>& GetWords() const { return words_; }
  bool HasWord(std::string_view word) const;
  // False for an invalid word or one already there.
  bool AddWord(const std::string& word);
  // False for a word not there.
  bool RemoveWord(const std::string& word);

  void AddObserver(Observer* observer) { observers_.AddObserver(observer); }
  void RemoveObserver(Observer* observer) {
    observers_.RemoveObserver(observer);
  }

 private:
  void OnLoaded(std::set<std::string> words);
  // Tells the observers, then writes the file.
  void Save(const std::string& added, const std::string& removed);
  void Write();

  const base::FilePath path_;
  std::set<std::string> words_;
  bool loaded_ = false;
  bool loading_ = false;
  bool write_pending_ = false;
  base::ObserverList<Observer> observers_;
  base::WeakPtrFactory<SpellcheckCustomDictionary> weak_factory_{this};
};

}  // namespace spellcheck

#endif  // PLATFORM_SPELLCHECK_BROWSER_SPELLCHECK_CUSTOM_DICTIONARY_H_
