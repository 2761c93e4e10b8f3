/*
 * Judges a renderer's words with Hunspell, using dictionary files the browser hands over.
 * Initialize() only stores the files; Prepare() posts each unread pair to the reader thread, and
 * OnLoaded() takes the result back through a weak pointer. Once IsReady() holds, IsWordCorrect()
 * and GetSuggestions() answer in this process. Whatever changes the judging keeps one order: drop
 * the cached judgements, change the state, then notify the observers, who may ask for new
 * judgements at once.
 */
#include "platform/spellcheck/renderer/spellcheck.h"

#include <hunspell.hxx>

#include <algorithm>
#include <utility>

#include "platform/base/files/file.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/base/threading/thread.h"
#include "platform/mojo/bindings/associated.h"

namespace spellcheck {

namespace {

// Past this many kept judgements, they are forgotten and kept anew.
constexpr size_t kMaxJudgements = 10000;

// Hunspell reads by path: the descriptors the browser handed over are
// opened again through the process's own descriptor table.
std::string DescriptorPath(const base::File& file) {
  // Descriptor 7 gives /proc/self/fd/7. The path works only while the file is open, so `file` must
  // stay open until Hunspell has read it.
  return "/proc/self/fd/" + std::to_string(file.GetPlatformFile());
}

// The browser read the same files before it handed them over; null
// without them.
std::unique_ptr<Hunspell> ReadDictionary(base::File aff, base::File dic) {
  if (!aff.IsValid() || !dic.IsValid()) {
    return nullptr;
  }
  // The files are held by value, which keeps both descriptors open while Hunspell's constructor
  // reads them.
  return std::make_unique<Hunspell>(DescriptorPath(aff).c_str(),
                                    DescriptorPath(dic).c_str());
}

}  // namespace

SpellCheck::SpellCheck() = default;

SpellCheck::~SpellCheck() {
  // The weak pointers go first, so a reply still on its way from the reader cannot reach
  // OnLoaded() on a dying object.
  weak_factory_.InvalidateWeakPtrs();
  if (reader_) {
    reader_->Stop();
  }
}

void SpellCheck::BindTo(mojo::AssociatedInterfaceChannel* channel) {
  channel->AddAssociatedInterface(
      mojom::SpellChecker::Name_,
      base::BindRepeating(
          [](base::WeakPtr<SpellCheck> self,
             mojo::PendingAssociatedEndpoint endpoint) {
            if (!self) {
              return;
            }
            // A relaunched browser end replaces the old one.
            self->receiver_ =
                std::make_unique<mojo::AssociatedReceiver<mojom::SpellChecker>>(
                    self.get());
            self->receiver_->Bind(
                mojo::PendingAssociatedReceiver<mojom::SpellChecker>(
                    std::move(endpoint)));
          },
          weak_factory_.GetWeakPtr()));
}

void SpellCheck::Initialize(std::vector<SpellCheckDictionaryFiles> dictionaries,
                            const std::vector<std::string>& custom_words,
                            bool enable) {
  judgements_.clear();
  initialized_ = true;
  enabled_ = enable;
  custom_words_ =
      std::set<std::string>(custom_words.begin(), custom_words.end());
  // Languages read before stay read; their new files are not needed.
  std::vector<Language> languages;
  for (SpellCheckDictionaryFiles& dictionary : dictionaries) {
    // A language named twice is taken once, with its first files. Names stay unique, so OnLoaded()
    // has at most one entry to move its dictionary into.
    if (std::any_of(languages.begin(), languages.end(), [&](const Language& l) {
          return l.name == dictionary.language;
        })) {
      continue;
    }
    auto kept = std::find_if(
        languages_.begin(), languages_.end(),
        [&](const Language& l) { return l.name == dictionary.language; });
    // The whole entry moves over, load number included, so a read already under way still finds
    // it.
    if (kept != languages_.end()) {
      languages.push_back(std::move(*kept));
      continue;
    }
    Language language;
    language.name = dictionary.language;
    // Numbers start at 1 and each is given once. If a language is dropped while load 1 is being
    // read and comes back as load 2, the late reply for 1 fits no entry; neither does the 0 of a
    // finished one.
    language.load = ++last_load_;
    language.unread =
        std::make_unique<SpellCheckDictionaryFiles>(std::move(dictionary));
    languages.push_back(std::move(language));
  }
  languages_ = std::move(languages);
  NotifyChanged();
}

bool SpellCheck::Prepare() {
  if (enabled_) {
    for (Language& language : languages_) {
      if (!language.unread) {
        continue;
      }
      // Taking the files out marks the language as asked for, so later calls do not post a second
      // read while this one runs.
      std::unique_ptr<SpellCheckDictionaryFiles> files =
          std::move(language.unread);
      if (!reader_) {
        reader_ = std::make_unique<base::Thread>("SpellCheckReader");
        reader_->Start();
      }
      reader_->task_runner()->PostTaskAndReplyWithResult(
          FROM_HERE,
          base::BindOnce(&ReadDictionary, std::move(files->aff),
                         std::move(files->dic)),
          base::BindOnce(&SpellCheck::OnLoaded, weak_factory_.GetWeakPtr(),
                         language.name, language.load));
    }
  }
  return IsReady();
}

void SpellCheck::CustomDictionaryChanged(
    const std::vector<std::string>& words_added,
    const std::vector<std::string>& words_removed) {
  judgements_.clear();
  // Removals come first: a word in both lists ends up a custom word.
  for (const std::string& word : words_removed) {
    custom_words_.erase(word);
  }
  custom_words_.insert(words_added.begin(), words_added.end());
  NotifyChanged();
}

void SpellCheck::EnableSpellCheck(bool enable) {
  judgements_.clear();
  enabled_ = enable;
  NotifyChanged();
}

void SpellCheck::OnLoaded(std::string language,
                          uint64_t load,
                          std::unique_ptr<Hunspell> hunspell) {
  judgements_.clear();
  for (Language& entry : languages_) {
    if (entry.name == language && entry.load == load) {
      entry.hunspell = std::move(hunspell);
      // A language that cannot be read leaves the judging to the browser.
      entry.load = entry.hunspell ? 0 : load;
    }
  }
  NotifyChanged();
}

void SpellCheck::NotifyChanged() {
  for (Observer& observer : observers_) {
    observer.OnSpellCheckChanged();
  }
}

bool SpellCheck::IsReady() const {
  if (!initialized_) {
    return false;
  }
  // Switched off counts as ready, so users take the plain true of IsWordCorrect() and do not turn
  // to the browser.
  if (!enabled_) {
    return true;
  }
  return !languages_.empty() &&
         std::all_of(languages_.begin(), languages_.end(),
                     [](const Language& l) { return l.hunspell != nullptr; });
}

bool SpellCheck::IsWordCorrect(const std::u16string& word) const {
  if (!IsReady() || !enabled_ || word.empty()) {
    return true;
  }
  auto known = judgements_.find(word);
  if (known != judgements_.end()) {
    return known->second;
  }
  const std::string utf8 = base::UTF16ToUTF8(word);
  bool correct = custom_words_.count(utf8) > 0;
  for (const Language& language : languages_) {
    // Once the custom words or one language accept the word, the rest are not asked. IsReady()
    // above guarantees that `hunspell` is not null.
    correct = correct || language.hunspell->spell(utf8);
  }
  if (judgements_.size() >= kMaxJudgements) {
    judgements_.clear();
  }
  judgements_.emplace(word, correct);
  return correct;
}

std::vector<std::u16string> SpellCheck::GetSuggestions(
    const std::u16string& word) const {
  std::vector<std::u16string> suggestions;
  // A false judgement means the checker is ready and switched on, so the first language's
  // dictionary is there to be asked below.
  if (IsWordCorrect(word) || languages_.empty()) {
    return suggestions;
  }
  for (const std::string& suggestion :
       languages_.front().hunspell->suggest(base::UTF16ToUTF8(word))) {
    suggestions.push_back(base::UTF8ToUTF16(suggestion));
  }
  return suggestions;
}

}  // namespace spellcheck
