/*
 * Declares the two directions of the suggestion popup's traffic. The renderer uses
 * SuggestionDriverIpc to have suggestions shown or dismissed, and the browser uses
 * SuggestionAgentIpc to send back the chosen value. Each interface has a Proxy_ that sends through
 * an EndpointClient and a Stub_ that turns incoming messages into calls on an implementation. No
 * method has a reply, so a choice comes back as a separate call on the other interface.
 */
#ifndef SRC_COMMON_MOJOM_SUGGESTION_IPC_H_
#define SRC_COMMON_MOJOM_SUGGESTION_IPC_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/validation.h"
#include "src/common/mojom/interface_names.h"

namespace vireo::mojom {

// A rectangle in the coordinates the renderer reports for an input.
struct SuggestionBounds {
  float x = 0;
  float y = 0;
  // Neither size may be negative or NaN on the wire: the receiving stub refuses such a message.
  float width = 0;
  float height = 0;
};

// From the renderer's suggestion agent to the browser; channel-associated.
//
//   0 PresentSuggestions(RectF bounds, array<string> values,
//                        array<string> labels)
//   1 DismissSuggestions()
class SuggestionDriverIpc {
 public:
  static constexpr const char* Name_ = kSuggestionDriverIpcName;
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  // The hash covers the full dotted name, so renaming the string gives the method a new id that an
  // older peer does not know.
  static constexpr uint32_t kPresentSuggestionsId =
      mojo::HashMethodId("vireo.mojom.SuggestionDriverIpc.PresentSuggestions");
  static constexpr uint32_t kDismissSuggestionsId =
      mojo::HashMethodId("vireo.mojom.SuggestionDriverIpc.DismissSuggestions");
  // Accept tells the two messages apart by id alone, so equal hashes must stop the build.
  static_assert(kPresentSuggestionsId != kDismissSuggestionsId);

  virtual ~SuggestionDriverIpc() = default;
  // `values` and `labels` are parallel lists.
  virtual void PresentSuggestions(const SuggestionBounds& bounds,
                                  const std::vector<std::string>& values,
                                  const std::vector<std::string>& labels) = 0;
  // Carries no arguments, so it cannot say which earlier PresentSuggestions it refers to.
  virtual void DismissSuggestions() = 0;
};

// Implements the interface by writing each call into a message, so callers need not know that the
// receiver is in another process.
class SuggestionDriverIpc::Proxy_ : public SuggestionDriverIpc {
 public:
  // Keeps the raw pointer without taking ownership; the client must stay alive as long as calls
  // are made.
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}
  void PresentSuggestions(const SuggestionBounds& bounds,
                          const std::vector<std::string>& values,
                          const std::vector<std::string>& labels) override;
  void DismissSuggestions() override;

 private:
  mojo::EndpointClient* const client_;  // Outlives the proxy.
};

// The receiving half: it decodes and checks a message, then makes the matching call on `impl_`
// before Accept returns.
class SuggestionDriverIpc::Stub_ : public mojo::EndpointClient::Stub {
 public:
  explicit Stub_(SuggestionDriverIpc* impl) : impl_(impl) {}
  SuggestionDriverIpc* impl() const { return impl_; }
  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  SuggestionDriverIpc* const impl_;  // Outlives the stub's bindings.
};

// From the browser's suggestion popup to the renderer's agent.
//
//   0 ChooseSuggestion(string16 value)
class SuggestionAgentIpc {
 public:
  static constexpr const char* Name_ = kSuggestionAgentIpcName;
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  // With a single method there is no second id to collide with, so no static_assert is needed.
  static constexpr uint32_t kChooseSuggestionId =
      mojo::HashMethodId("vireo.mojom.SuggestionAgentIpc.ChooseSuggestion");

  virtual ~SuggestionAgentIpc() = default;
  // Takes UTF-16 text, whereas the values offered through PresentSuggestions are std::string;
  // whoever passes one on as the other has to convert it.
  virtual void ChooseSuggestion(const std::u16string& value) = 0;
};

class SuggestionAgentIpc::Proxy_ : public SuggestionAgentIpc {
 public:
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}
  void ChooseSuggestion(const std::u16string& value) override;

 private:
  mojo::EndpointClient* const client_;  // Outlives the proxy.
};

// Accept returns false, without calling `impl_`, when the id is not ChooseSuggestion's or the text
// cannot be read.
class SuggestionAgentIpc::Stub_ : public mojo::EndpointClient::Stub {
 public:
  explicit Stub_(SuggestionAgentIpc* impl) : impl_(impl) {}
  SuggestionAgentIpc* impl() const { return impl_; }
  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  SuggestionAgentIpc* const impl_;  // Outlives the stub's bindings.
};

}  // namespace vireo::mojom

#endif  // SRC_COMMON_MOJOM_SUGGESTION_IPC_H_
