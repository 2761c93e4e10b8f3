#ifndef PLATFORM_SPELLCHECK_BROWSER_SPELLCHECK_SERVICE_H_
#define PLATFORM_SPELLCHECK_BROWSER_SPELLCHECK_SERVICE_H_

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/callback_list.h"
#include "platform/base/files/file_path.h"
#include "platform/base/functional/callback.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/observer_list.h"
#include "platform/base/observer_list_types.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/network/url/gurl.h"
#include "platform/spellcheck/browser/spellcheck_custom_dictionary.h"
#include "platform/spellcheck/common/spell_checker_ipc.h"

class Hunspell;
class PrefService;

namespace content {
class RenderProcessHost;
}

namespace mojo {
template <typename Interface>
class AssociatedRemote;
}

namespace network {
class SimpleURLLoader;
namespace mojom {
class URLLoaderFactory;
}
}  // namespace network

namespace spellcheck {

// A language's checker and its files (defined with the service).
struct LoadedDictionary;

// What a context's service is made from.
struct SpellcheckServiceParams {
  // Holds the dictionary-languages list and the enabled boolean under
  // these keys; outlives the service.
  PrefService* prefs = nullptr;
  std::string languages_key;
  std::string enabled_key;
  // The custom dictionary's file; empty keeps the words in memory.
  base::FilePath custom_dictionary_path;
  // Where downloaded dictionaries go.
  base::FilePath download_dir;
  // The network the downloads go through; may answer null.
  base::RepeatingCallback<network::mojom::URLLoaderFactory*()> loader_factory;
};

// A context's spell checker: one Hunspell per enabled language (from the
// system's folder, else downloaded), the custom dictionary and its
// observers. A word is correct in any enabled language or when it is a
// custom word. The context's renderers get the loaded dictionaries' files
// and the custom words, again on each change, and judge words themselves.
// UI thread.
class SpellcheckService : public content::KeyedService {
 public:
  class Observer : public base::CheckedObserver {
   public:
    virtual void OnDictionaryInitialized(const std::string& language) {}
    virtual void OnDictionaryDownloadBegin(const std::string& language) {}
    virtual void OnDictionaryDownloadSuccess(const std::string& language) {}
    virtual void OnDictionaryDownloadFailure(const std::string& language) {}
    // Languages, enabling or custom words changed.
    virtual void OnSpellcheckSettingsChanged() {}
  };

  // The process-wide base of dictionary downloads (all contexts): the
  // files are `<base><language file stem>.aff` and `.dic`. Unset, a
  // missing dictionary fails at once.
  static void SetDownloadBaseUrl(const GURL& url);
  static const GURL& GetDownloadBaseUrl();

  explicit SpellcheckService(SpellcheckServiceParams params);
  SpellcheckService(const SpellcheckService&) = delete;
  SpellcheckService& operator=(const SpellcheckService&) = delete;
  ~SpellcheckService() override;

  // content::KeyedService:
  void Shutdown() override;

  void AddObserver(Observer* observer) { observers_.AddObserver(observer); }
  void RemoveObserver(Observer* observer) {
    observers_.RemoveObserver(observer);
  }

  SpellcheckCustomDictionary* GetCustomDictionary() {
    return &custom_dictionary_;
  }
  bool IsEnabled() const;
  // The languages whose dictionaries are loaded, in preference order.
  std::vector<std::string> GetLoadedLanguages() const;

  // Whether `word` (UTF-8) is correct; fills `suggestions`, when given,
  // from the first language. Disabled or with no dictionary loaded, every
  // word is correct.
  bool CheckWord(const std::string& word,
                 std::vector<std::string>* suggestions);
  // The misspelled words among the first `kMaxWordsPerCheckRequest` of
  // `words`, in order; the rest go unjudged.
  std::vector<std::string> CheckWords(const std::vector<std::string>& words);

  // Feeds `host`'s renderer (serving this service's context) now and on
  // each change, until the host goes or starts another renderer.
  void InitForRenderer(content::RenderProcessHost* host);

  base::WeakPtr<SpellcheckService> GetWeakPtr() {
    return weak_factory_.GetWeakPtr();
  }

 private:
  struct Download;
  class DictionaryObserver;

  void OnPrefChanged(const std::string& key);
  void LoadDictionaries();
  void StartDownload(const std::string& language);
  void OnDownloaded(Download* download, std::unique_ptr<std::string> body);
  void OnHunspellLoaded(const std::string& language,
                        std::unique_ptr<LoadedDictionary> dictionary);
  void NotifySettingsChanged();
  // Copies of the loaded languages' files, in preference order.
  std::vector<SpellCheckDictionaryFiles> DictionaryFilesForRenderer() const;
  void SendToRenderers();
  void SendWordChangeToRenderers(const std::string& added,
                                 const std::string& removed);
  // The live renderers' ends; a gone host's end is dropped.
  std::vector<mojom::SpellChecker*> LiveRenderers();

  SpellcheckServiceParams params_;
  SpellcheckCustomDictionary custom_dictionary_;
  std::unique_ptr<DictionaryObserver> dictionary_observer_;
  std::map<std::string, std::unique_ptr<LoadedDictionary>> hunspells_;
  // The renderers fed, by process id.
  std::map<int, std::unique_ptr<mojo::AssociatedRemote<mojom::SpellChecker>>>
      renderers_;
  // Languages being read or downloaded.
  std::map<std::string, int> pending_;
  std::vector<std::unique_ptr<Download>> downloads_;
  base::CallbackListSubscription pref_subscription_;
  base::ObserverList<Observer> observers_;
  base::WeakPtrFactory<SpellcheckService> weak_factory_{this};
};

}  // namespace spellcheck

#endif  // PLATFORM_SPELLCHECK_BROWSER_SPELLCHECK_SERVICE_H_
