#ifndef SRC_BROWSER_SCHEME_HANDLER_REGISTRY_H_
#define SRC_BROWSER_SCHEME_HANDLER_REGISTRY_H_

namespace vireo {

// The protocol handlers of one browser context, owned by it. Lives on the
// UI thread.
// TODO: the registered and intercepting handler maps and the loader
// factories made from them; until then a context serves no scheme of the
// application's.
class SchemeHandlerRegistry {
 public:
  SchemeHandlerRegistry() = default;
  SchemeHandlerRegistry(const SchemeHandlerRegistry&) = delete;
  SchemeHandlerRegistry& operator=(const SchemeHandlerRegistry&) = delete;
};

}  // namespace vireo

#endif  // SRC_BROWSER_SCHEME_HANDLER_REGISTRY_H_
