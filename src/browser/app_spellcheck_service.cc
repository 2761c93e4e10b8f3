/*
 * Builds the spell checker that a browser context keeps as a keyed service.
 * SpellcheckServiceForContext gives the context a key and a maker; when the maker runs,
 * MakeService fills the parameters from the context's preferences, paths and loader factory. A
 * null context gets a null service.
 */
#include "src/browser/app_spellcheck_service.h"

#include <memory>

#include "platform/base/functional/bind.h"
#include "platform/base/path_service.h"
#include "platform/content/public/common/content_paths.h"
#include "platform/spellcheck/browser/spellcheck_service.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/browser_context_names.h"

namespace vireo {

namespace {

// The address is the key, not the value, so the 0 carries no meaning.
const char kServiceKey = 0;

// The custom words' file in the context's directory, and the folder of
// downloaded dictionaries in the user-data directory.
constexpr char kCustomDictionaryFile[] = "Custom Dictionary.txt";
constexpr char kDictionariesFolder[] = "Dictionaries";

std::unique_ptr<content::KeyedService> MakeService(AppBrowserContext* context) {
  namespace names = browser_context_names;
  spellcheck::SpellcheckServiceParams params;
  params.prefs = context->prefs();
  params.languages_key = names::kSpellcheckDictionaries;
  params.enabled_key = names::kSpellcheckEnabled;
  // An off-the-record context leaves this path unset, so no file is named for its words.
  if (!context->IsOffTheRecord()) {
    params.custom_dictionary_path =
        context->GetPath().Append(kCustomDictionaryFile);
  }
  base::FilePath user_data;
  // If the lookup fails, the download folder stays unset and the service is still made.
  if (base::PathService::Get(content::DIR_USER_DATA, &user_data)) {
    params.download_dir = user_data.Append(kDictionariesFolder);
  }
  // The context owns the service, so it outlives every call.
  params.loader_factory = base::BindRepeating(
      [](AppBrowserContext* context) {
        return context->GetSharedLoaderFactory();
      },
      context);
  return std::make_unique<spellcheck::SpellcheckService>(std::move(params));
}

}  // namespace

spellcheck::SpellcheckService* SpellcheckServiceForContext(
    AppBrowserContext* context) {
  if (!context) {
    return nullptr;
  }
  return static_cast<spellcheck::SpellcheckService*>(context->GetKeyedService(
      &kServiceKey, base::BindOnce(&MakeService, context)));
}

}  // namespace vireo
