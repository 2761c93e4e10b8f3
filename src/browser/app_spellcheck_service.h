#ifndef SRC_BROWSER_APP_SPELLCHECK_SERVICE_H_
#define SRC_BROWSER_APP_SPELLCHECK_SERVICE_H_

namespace spellcheck {
class SpellcheckService;
}

namespace vireo {

class AppBrowserContext;

// The context's spell checker, made on first use over its preferences; the
// custom words live in the context's directory, or in memory for an
// in-memory context. Null once the context's services are gone. UI thread.
spellcheck::SpellcheckService* SpellcheckServiceForContext(
    AppBrowserContext* context);

}  // namespace vireo

#endif  // SRC_BROWSER_APP_SPELLCHECK_SERVICE_H_
