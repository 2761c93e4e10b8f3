/*
 * Checks words against Hunspell dictionaries and hands renderers the dictionary files, custom
 * words and enabled state. For each language in the preferences, LoadDictionaries looks on a
 * blocking thread for a system or downloaded file pair, and OnHunspellLoaded stores it or falls
 * back to StartDownload. OnDownloaded then fetches the two files in turn, and the stored result
 * comes back through OnHunspellLoaded. A language sits in pending_ from the first search until it
 * succeeds or fails, which keeps the work from being started twice. Changes to preferences, words
 * or dictionaries go out to renderers and observers.
 */
#include "platform/spellcheck/browser/spellcheck_service.h"

#include <hunspell.hxx>
#include <unistd.h>

#include <utility>

#include "platform/base/files/file_util.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/logging.h"
#include "platform/base/no_destructor.h"
#include "platform/base/prefs/pref_service.h"
#include "platform/base/task/thread_pool.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/mojo/bindings/associated.h"
#include "platform/network/net/http/http_response_headers.h"
#include "platform/network/public/cpp/simple_url_loader.h"
#include "platform/network/public/mojom/url_loader.h"
#include "platform/spellcheck/common/spellcheck_languages.h"

namespace spellcheck {

// The engine is built from the file paths, not from these descriptors, which serve for the copies
// sent to renderers.
struct LoadedDictionary {
  std::unique_ptr<Hunspell> hunspell;
  // Kept open: each renderer gets copies of the descriptors.
  base::File aff;
  base::File dic;
};

namespace {

// Arbitrary; the downloads are the engine's own, not a page's.
constexpr int32_t kDictionaryTrafficAnnotation = 0x5be11;
// Larger bodies are refused: no dictionary of the table comes near it.
constexpr size_t kMaxDictionaryBytes = 64u << 20;

// Shared by all services in the process and default-constructed until SetDownloadBaseUrl is
// called; StartDownload gives up on a URL that is not valid.
GURL& DownloadBaseUrl() {
  static base::NoDestructor<GURL> url;
  return *url;
}

struct DictionaryFiles {
  base::FilePath aff;
  base::FilePath dic;
};

// The system's dictionary first, then a downloaded one.
std::optional<DictionaryFiles> FindDictionary(
    const base::FilePath& download_dir,
    const std::string& language) {
  const std::string stem = DictionaryFileStem(language);
  for (const base::FilePath& dir : {SystemDictionaryDir(), download_dir}) {
    if (dir.empty()) {
      continue;
    }
    DictionaryFiles files{dir.Append(stem + ".aff"), dir.Append(stem + ".dic")};
    // Both files must be there in the same directory; a lone .aff or .dic does not count, and the
    // search goes on.
    if (base::PathExists(files.aff) && base::PathExists(files.dic)) {
      return files;
    }
  }
  return std::nullopt;
}

// Null when the files cannot be opened.
std::unique_ptr<LoadedDictionary> OpenDictionary(const DictionaryFiles& files) {
  auto loaded = std::make_unique<LoadedDictionary>();
  loaded->aff =
      base::File(files.aff, base::File::FLAG_OPEN | base::File::FLAG_READ);
  loaded->dic =
      base::File(files.dic, base::File::FLAG_OPEN | base::File::FLAG_READ);
  if (!loaded->aff.IsValid() || !loaded->dic.IsValid()) {
    return nullptr;
  }
  loaded->hunspell = std::make_unique<Hunspell>(files.aff.value().c_str(),
                                                files.dic.value().c_str());
  return loaded;
}

// Null when the files are not there.
std::unique_ptr<LoadedDictionary> ReadDictionary(
    const base::FilePath& download_dir,
    const std::string& language) {
  std::optional<DictionaryFiles> files = FindDictionary(download_dir, language);
  if (!files) {
    return nullptr;
  }
  return OpenDictionary(*files);
}

// A copy of `file`'s descriptor; invalid when none can be made.
base::File Duplicate(const base::File& file) {
  // dup gives the receiver a descriptor of its own to close, so ours stays open. The copies still
  // share one file offset.
  return base::File(file.IsValid() ? dup(file.GetPlatformFile()) : -1);
}

// Writes both files through temporary names, then reads them as a
// dictionary; null when that fails (and nothing is left behind).
std::unique_ptr<LoadedDictionary> StoreDownloadedDictionary(
    const base::FilePath& download_dir,
    const std::string& language,
    const std::string& aff,
    const std::string& dic) {
  const std::string stem = DictionaryFileStem(language);
  const base::FilePath aff_path = download_dir.Append(stem + ".aff");
  const base::FilePath dic_path = download_dir.Append(stem + ".dic");
  const base::FilePath aff_tmp(aff_path.value() + ".tmp");
  const base::FilePath dic_tmp(dic_path.value() + ".tmp");
  // Both files are written in full before either is moved, and a failure at any step removes the
  // final names too, so that FindDictionary does not pick up half a pair.
  if (!base::CreateDirectory(download_dir) || !base::WriteFile(aff_tmp, aff) ||
      !base::WriteFile(dic_tmp, dic) || !base::Move(aff_tmp, aff_path) ||
      !base::Move(dic_tmp, dic_path)) {
    base::DeleteFile(aff_tmp);
    base::DeleteFile(dic_tmp);
    base::DeleteFile(aff_path);
    base::DeleteFile(dic_path);
    return nullptr;
  }
  return OpenDictionary({aff_path, dic_path});
}

}  // namespace

// One language's two files, fetched one after the other.
struct SpellcheckService::Download {
  std::string language;
  std::unique_ptr<network::SimpleURLLoader> loader;
  // The first body waits here until the second has arrived, since both are stored together.
  std::string aff;
  bool fetching_dic = false;
};

// Passes the custom dictionary's changes on as settings changes.
class SpellcheckService::DictionaryObserver
    : public SpellcheckCustomDictionary::Observer {
 public:
  explicit DictionaryObserver(SpellcheckService* service) : service_(service) {}
  void OnCustomDictionaryLoaded() override {
    service_->NotifySettingsChanged();
  }
  void OnCustomDictionaryChanged(const std::string& added,
                                 const std::string& removed) override {
    // The change alone is sent, so the renderers do not get every dictionary again as they would
    // through NotifySettingsChanged.
    service_->SendWordChangeToRenderers(added, removed);
    for (SpellcheckService::Observer& observer : service_->observers_) {
      observer.OnSpellcheckSettingsChanged();
    }
  }

 private:
  SpellcheckService* const service_;  // Owns this.
};

// static
void SpellcheckService::SetDownloadBaseUrl(const GURL& url) {
  DownloadBaseUrl() = url;
}

// static
const GURL& SpellcheckService::GetDownloadBaseUrl() {
  return DownloadBaseUrl();
}

SpellcheckService::SpellcheckService(SpellcheckServiceParams params)
    : params_(std::move(params)),
      custom_dictionary_(params_.custom_dictionary_path),
      dictionary_observer_(std::make_unique<DictionaryObserver>(this)) {
  custom_dictionary_.AddObserver(dictionary_observer_.get());
  if (params_.prefs) {
    pref_subscription_ = params_.prefs->AddChangeObserver(base::BindRepeating(
        &SpellcheckService::OnPrefChanged, weak_factory_.GetWeakPtr()));
  }
  // Checked words need the custom ones from the start.
  custom_dictionary_.Load();
  LoadDictionaries();
}

SpellcheckService::~SpellcheckService() {
  // Needed because the dictionary's own destructor notifies its observers if a load is still
  // running, and that would call into a service being destroyed.
  custom_dictionary_.RemoveObserver(dictionary_observer_.get());
}

void SpellcheckService::Shutdown() {
  renderers_.clear();
  pref_subscription_ = {};
  downloads_.clear();
  // Replies bound to this service's weak pointer, from dictionary reads, stores and downloads, are
  // dropped from here on.
  weak_factory_.InvalidateWeakPtrs();
}

bool SpellcheckService::IsEnabled() const {
  return params_.prefs && params_.prefs->GetBoolean(params_.enabled_key);
}

std::vector<std::string> SpellcheckService::GetLoadedLanguages() const {
  std::vector<std::string> languages;
  if (!params_.prefs) {
    return languages;
  }
  // The preference list sets the order, and a language taken out of it stops counting here even
  // though its dictionary stays in hunspells_.
  for (const base::Value& value :
       params_.prefs->GetList(params_.languages_key)) {
    if (value.is_string() && hunspells_.count(value.GetString())) {
      languages.push_back(value.GetString());
    }
  }
  return languages;
}

// True means no complaint: a word passes when checking is off, when it is empty or a custom word,
// when no dictionary is loaded, or when one of the languages accepts it.
bool SpellcheckService::CheckWord(const std::string& word,
                                  std::vector<std::string>* suggestions) {
  if (!IsEnabled() || word.empty() || custom_dictionary_.HasWord(word)) {
    return true;
  }
  const std::vector<std::string> languages = GetLoadedLanguages();
  if (languages.empty()) {
    return true;
  }
  for (const std::string& language : languages) {
    // GetLoadedLanguages returns only keys of hunspells_, so the subscript does not insert a null
    // entry.
    if (hunspells_[language]->hunspell->spell(word)) {
      return true;
    }
  }
  // Only the first language in preference order makes suggestions; when the word passes, the
  // vector is left as it was.
  if (suggestions) {
    *suggestions = hunspells_[languages.front()]->hunspell->suggest(word);
  }
  return false;
}

std::vector<std::string> SpellcheckService::CheckWords(
    const std::vector<std::string>& words) {
  std::vector<std::string> misspelled;
  // Words past the limit are not checked and so are not reported as misspelled.
  const size_t count = std::min(words.size(), kMaxWordsPerCheckRequest);
  for (size_t i = 0; i < count; ++i) {
    if (!CheckWord(words[i], nullptr)) {
      misspelled.push_back(words[i]);
    }
  }
  return misspelled;
}

void SpellcheckService::InitForRenderer(content::RenderProcessHost* host) {
  mojo::AssociatedInterfaceChannel* channel = host->GetChannel();
  if (!channel) {
    return;
  }
  // A relaunched host's renderer gets an end of its own.
  auto remote = std::make_unique<mojo::AssociatedRemote<mojom::SpellChecker>>();
  channel->GetAssociatedInterface(remote.get());
  std::vector<std::string> words(custom_dictionary_.GetWords().begin(),
                                 custom_dictionary_.GetWords().end());
  (*remote)->Initialize(DictionaryFilesForRenderer(), words, IsEnabled());
  renderers_[host->GetID()] = std::move(remote);
}

std::vector<SpellCheckDictionaryFiles>
SpellcheckService::DictionaryFilesForRenderer() const {
  std::vector<SpellCheckDictionaryFiles> files;
  for (const std::string& language : GetLoadedLanguages()) {
    const LoadedDictionary& loaded = *hunspells_.at(language);
    files.push_back({language, Duplicate(loaded.aff), Duplicate(loaded.dic)});
  }
  return files;
}

// Prunes as it goes: an entry is dropped when its host is gone or its remote is disconnected. The
// returned pointers come from the entries of renderers_, so they are for use at once, not for
// keeping.
std::vector<mojom::SpellChecker*> SpellcheckService::LiveRenderers() {
  std::vector<mojom::SpellChecker*> live;
  for (auto it = renderers_.begin(); it != renderers_.end();) {
    if (!content::RenderProcessHost::FromID(it->first) ||
        !it->second->is_connected()) {
      it = renderers_.erase(it);
      continue;
    }
    live.push_back(it->second->get());
    ++it;
  }
  return live;
}

void SpellcheckService::SendToRenderers() {
  std::vector<std::string> words(custom_dictionary_.GetWords().begin(),
                                 custom_dictionary_.GetWords().end());
  for (mojom::SpellChecker* renderer : LiveRenderers()) {
    // The files are duplicated anew for each renderer, while the word list is built once for all.
    renderer->Initialize(DictionaryFilesForRenderer(), words, IsEnabled());
  }
}

void SpellcheckService::SendWordChangeToRenderers(const std::string& added,
                                                  const std::string& removed) {
  std::vector<std::string> added_words;
  std::vector<std::string> removed_words;
  if (!added.empty()) {
    added_words.push_back(added);
  }
  if (!removed.empty()) {
    removed_words.push_back(removed);
  }
  for (mojom::SpellChecker* renderer : LiveRenderers()) {
    renderer->CustomDictionaryChanged(added_words, removed_words);
  }
}

void SpellcheckService::OnPrefChanged(const std::string& key) {
  if (key == params_.languages_key) {
    LoadDictionaries();
    // Taking a language out loads nothing, but the renderers still need the shorter list, so the
    // notice goes out either way.
    NotifySettingsChanged();
  } else if (key == params_.enabled_key) {
    // The renderers keep their dictionaries and words.
    for (mojom::SpellChecker* renderer : LiveRenderers()) {
      renderer->EnableSpellCheck(IsEnabled());
    }
    for (Observer& observer : observers_) {
      observer.OnSpellcheckSettingsChanged();
    }
  }
}

void SpellcheckService::LoadDictionaries() {
  if (!params_.prefs) {
    return;
  }
  for (const base::Value& value :
       params_.prefs->GetList(params_.languages_key)) {
    if (!value.is_string()) {
      continue;
    }
    const std::string language = value.GetString();
    // A language already loaded, or still being searched for or fetched, is skipped, so repeated
    // preference changes and duplicate entries start one search. After a failure it leaves
    // pending_, and the next call tries again if it is still listed.
    if (hunspells_.count(language) || pending_.count(language)) {
      continue;
    }
    pending_[language] = 1;
    base::ThreadPool::PostTaskAndReplyWithResult(
        FROM_HERE, {base::MayBlock()},
        base::BindOnce(&ReadDictionary, params_.download_dir, language),
        base::BindOnce(&SpellcheckService::OnHunspellLoaded,
                       weak_factory_.GetWeakPtr(), language));
  }
}

void SpellcheckService::OnHunspellLoaded(
    const std::string& language,
    std::unique_ptr<LoadedDictionary> dictionary) {
  // The files are missing or could not be opened. The language stays in pending_ while
  // StartDownload takes over.
  if (!dictionary) {
    StartDownload(language);
    return;
  }
  // Stored before the observers hear of it, so that a check made from their callback can use the
  // new dictionary.
  pending_.erase(language);
  hunspells_[language] = std::move(dictionary);
  for (Observer& observer : observers_) {
    observer.OnDictionaryInitialized(language);
  }
  NotifySettingsChanged();
}

void SpellcheckService::StartDownload(const std::string& language) {
  const GURL& base = DownloadBaseUrl();
  network::mojom::URLLoaderFactory* factory =
      params_.loader_factory ? params_.loader_factory.Run() : nullptr;
  // Without a valid base URL, a factory and a directory to store in, nothing can be fetched, so
  // the language is given up with a failure notice and no begin notice.
  if (!base.is_valid() || !factory || params_.download_dir.empty()) {
    pending_.erase(language);
    for (Observer& observer : observers_) {
      observer.OnDictionaryDownloadFailure(language);
    }
    return;
  }
  for (Observer& observer : observers_) {
    observer.OnDictionaryDownloadBegin(language);
  }
  auto download = std::make_unique<Download>();
  download->language = language;
  downloads_.push_back(std::move(download));
  // With no loader yet, OnDownloaded skips the result check and asks for the .aff file. The raw
  // pointer survives growth of the vector, which holds unique_ptrs.
  OnDownloaded(downloads_.back().get(), nullptr);
}

// Also starts each fetch: with no body yet, the next file is asked for.
void SpellcheckService::OnDownloaded(Download* download,
                                     std::unique_ptr<std::string> body) {
  const std::string stem = DictionaryFileStem(download->language);
  auto finish = [this, download](bool success) {
    // Copied first, since erasing the entry destroys the download that owns the string.
    const std::string language = download->language;
    std::erase_if(downloads_, [download](const std::unique_ptr<Download>& d) {
      return d.get() == download;
    });
    if (!success) {
      pending_.erase(language);
    }
    for (Observer& observer : observers_) {
      if (success) {
        observer.OnDictionaryDownloadSuccess(language);
      } else {
        observer.OnDictionaryDownloadFailure(language);
      }
    }
  };
  // A loader means that this call brings a result; the first call of a download has none and goes
  // straight to the request.
  if (download->loader) {
    const network::mojom::URLResponseHead* head =
        download->loader->ResponseInfo();
    // Dividing by 100 accepts the whole 2xx range: 206 / 100 is 2, while 304 / 100 is 3 and 404 /
    // 100 is 4.
    const bool ok = body && download->loader->NetError() == 0 && head &&
                    head->headers &&
                    head->headers->response_code() / 100 == 2 &&
                    !body->empty() && body->size() <= kMaxDictionaryBytes;
    if (!ok) {
      finish(false);
      return;
    }
    // The .aff body is kept and the flag set, so control falls through to the request below, now
    // for the .dic file.
    if (!download->fetching_dic) {
      download->aff = std::move(*body);
      download->fetching_dic = true;
    } else {
      const std::string language = download->language;
      std::string aff = std::move(download->aff);
      download->loader.reset();
      base::ThreadPool::PostTaskAndReplyWithResult(
          FROM_HERE, {base::MayBlock()},
          base::BindOnce(&StoreDownloadedDictionary, params_.download_dir,
                         language, std::move(aff), std::move(*body)),
          base::BindOnce(
              [](base::WeakPtr<SpellcheckService> service, Download* download,
                 std::string language,
                 std::unique_ptr<LoadedDictionary> hunspell) {
                if (!service) {
                  return;
                }
                // The pointer is only compared here, not dereferenced; the language comes with the
                // reply as a string of its own.
                std::erase_if(service->downloads_,
                              [download](const std::unique_ptr<Download>& d) {
                                return d.get() == download;
                              });
                if (!hunspell) {
                  service->pending_.erase(language);
                  for (Observer& observer : service->observers_) {
                    observer.OnDictionaryDownloadFailure(language);
                  }
                  return;
                }
                for (Observer& observer : service->observers_) {
                  observer.OnDictionaryDownloadSuccess(language);
                }
                // Joins the path of a dictionary found on disk, which clears pending_ and informs
                // the renderers.
                service->OnHunspellLoaded(language, std::move(hunspell));
              },
              weak_factory_.GetWeakPtr(), download, language));
      return;
    }
  }
  network::mojom::URLLoaderFactory* factory =
      params_.loader_factory ? params_.loader_factory.Run() : nullptr;
  if (!factory) {
    finish(false);
    return;
  }
  auto request = std::make_unique<network::ResourceRequest>();
  // The same stem names the files on disk, so the server's names match the local ones: the stem
  // with .aff first, then with .dic.
  request->url = DownloadBaseUrl().Resolve(
      stem + (download->fetching_dic ? ".dic" : ".aff"));
  download->loader = network::SimpleURLLoader::Create(
      std::move(request), kDictionaryTrafficAnnotation);
  // HTTP errors are let through to OnDownloaded, which judges the status code itself.
  download->loader->SetAllowHttpErrorResults(true);
  download->loader->DownloadToString(
      factory, base::BindOnce(&SpellcheckService::OnDownloaded,
                              weak_factory_.GetWeakPtr(), download));
}

// The renderers are sent the full state before the observers hear of the change.
void SpellcheckService::NotifySettingsChanged() {
  SendToRenderers();
  for (Observer& observer : observers_) {
    observer.OnSpellcheckSettingsChanged();
  }
}

}  // namespace spellcheck
