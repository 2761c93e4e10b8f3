#ifndef PLATFORM_SPELLCHECK_COMMON_SPELL_CHECKER_IPC_H_
#define PLATFORM_SPELLCHECK_COMMON_SPELL_CHECKER_IPC_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/files/file.h"
#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/validation.h"

namespace spellcheck {

// The most distinct words one check request to the browser carries; a
// renderer sends no more, and the browser judges no more of one request
// (its UI thread checks them in one task, whatever a page typed).
inline constexpr size_t kMaxWordsPerCheckRequest = 1000;

// One language's dictionary as the browser hands it to a renderer: the two
// files, already open.
struct SpellCheckDictionaryFiles {
  std::string language;
  base::File aff;
  base::File dic;
};

namespace mojom {

inline constexpr char kSpellCheckerName[] = "spellcheck.mojom.SpellChecker";
static_assert(sizeof(kSpellCheckerName) - 1 == 29);

// From the browser to a renderer process; channel-associated.
//
//   0 Initialize(array<string> languages, array<handle<platform>> files,
//                array<string> custom_words, bool enable)
//   1 CustomDictionaryChanged(array<string> words_added,
//                             array<string> words_removed)
//   2 EnableSpellCheck(bool enable)
//
// `files` holds each language's .aff and then its .dic, in the order of
// `languages`, which is the browser's preference order.
class SpellChecker {
 public:
  static constexpr const char* Name_ = kSpellCheckerName;
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  static constexpr uint32_t kInitializeId =
      mojo::HashMethodId("spellcheck.mojom.SpellChecker.Initialize");
  static constexpr uint32_t kCustomDictionaryChangedId = mojo::HashMethodId(
      "spellcheck.mojom.SpellChecker.CustomDictionaryChanged");
  static constexpr uint32_t kEnableSpellCheckId =
      mojo::HashMethodId("spellcheck.mojom.SpellChecker.EnableSpellCheck");
  static_assert(kInitializeId != kCustomDictionaryChangedId &&
                kEnableSpellCheckId != kInitializeId &&
                kEnableSpellCheckId != kCustomDictionaryChangedId);

  virtual ~SpellChecker() = default;

  virtual void Initialize(std::vector<SpellCheckDictionaryFiles> dictionaries,
                          const std::vector<std::string>& custom_words,
                          bool enable) = 0;
  virtual void CustomDictionaryChanged(
      const std::vector<std::string>& words_added,
      const std::vector<std::string>& words_removed) = 0;
  // Only the enabling changed: the dictionaries and words stay.
  virtual void EnableSpellCheck(bool enable) = 0;
};

class SpellChecker::Proxy_ : public SpellChecker {
 public:
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}

  void Initialize(std::vector<SpellCheckDictionaryFiles> dictionaries,
                  const std::vector<std::string>& custom_words,
                  bool enable) override;
  void CustomDictionaryChanged(
      const std::vector<std::string>& words_added,
      const std::vector<std::string>& words_removed) override;
  void EnableSpellCheck(bool enable) override;

 private:
  mojo::EndpointClient* const client_;  // Outlives the proxy.
};

class SpellChecker::Stub_ : public mojo::EndpointClient::Stub {
 public:
  explicit Stub_(SpellChecker* impl) : impl_(impl) {}
  SpellChecker* impl() const { return impl_; }
  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  SpellChecker* const impl_;  // Outlives the stub's bindings.
};

}  // namespace mojom
}  // namespace spellcheck

#endif  // PLATFORM_SPELLCHECK_COMMON_SPELL_CHECKER_IPC_H_
