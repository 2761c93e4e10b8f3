/*
 * Encodes and decodes the messages that show, dismiss and choose input suggestions. The tables at
 * the top describe each payload's layout, the proxies write that layout by hand, and the stubs
 * read it back and call the implementation. Offsets therefore appear three times, in table, writer
 * and reader, and must change together. No method here has a reply, so the stubs ignore their
 * responder.
 */
#include "src/common/mojom/suggestion_ipc.h"

#include <utility>

#include "platform/mojo/bindings/payload.h"

namespace vireo::mojom {
namespace {

using mojo::FieldDefinition;
using mojo::FieldKind;
using mojo::StructDefinition;

// Offsets count from the start of the struct, whose first 8 bytes are its header. Four floats of 4
// bytes follow, giving 8 + 4 * 4 = 24 bytes.
constexpr FieldDefinition kRectFields[] = {
    {8, FieldKind::kFloat},
    {12, FieldKind::kFloat},
    {16, FieldKind::kFloat},
    {20, FieldKind::kFloat},
};
constexpr StructDefinition kRect{24, kRectFields, 4};
// Structs and arrays are held as 8-byte pointers, so three fields make 8 + 3 * 8 = 32 bytes.
constexpr FieldDefinition kPresentFields[] = {
    {8, FieldKind::kStruct, false, &kRect},
    {16, FieldKind::kStringArray},
    {24, FieldKind::kStringArray},
};
constexpr StructDefinition kPresent{32, kPresentFields, 3};
// C++ has no zero-length arrays, so this one holds a filler entry; the field count of 0 in kEmpty
// keeps it from being used.
constexpr FieldDefinition kNoFields[] = {{0, FieldKind::kBool}};
constexpr StructDefinition kEmpty{8, kNoFields, 0};

// The trailing nullptr stands where a method with a reply names its response struct.
constexpr mojo::MethodDefinition kDriverMethods[] = {
    {"PresentSuggestions", SuggestionDriverIpc::kPresentSuggestionsId, 0,
     &kPresent, nullptr},
    {"DismissSuggestions", SuggestionDriverIpc::kDismissSuggestionsId, 0,
     &kEmpty, nullptr},
};
constexpr mojo::InterfaceDefinition kDriverDefinition{kSuggestionDriverIpcName,
                                                      kDriverMethods, 2};

// A UTF-16 string is a struct of its own around an array of 16-bit units, so reaching the text
// takes two pointers: parameters to kString16, then kString16 to the array.
constexpr FieldDefinition kString16Fields[] = {{8, FieldKind::kUint16Array}};
constexpr StructDefinition kString16{16, kString16Fields, 1};
constexpr FieldDefinition kChooseFields[] = {
    {8, FieldKind::kStruct, false, &kString16},
};
constexpr StructDefinition kChoose{16, kChooseFields, 1};
constexpr mojo::MethodDefinition kAgentMethods[] = {
    {"ChooseSuggestion", SuggestionAgentIpc::kChooseSuggestionId, 0, &kChoose,
     nullptr},
};
constexpr mojo::InterfaceDefinition kAgentDefinition{kSuggestionAgentIpcName,
                                                     kAgentMethods, 1};

}  // namespace

// static
const mojo::InterfaceDefinition& SuggestionDriverIpc::Definition_() {
  return kDriverDefinition;
}

// static
const mojo::InterfaceDefinition& SuggestionAgentIpc::Definition_() {
  return kAgentDefinition;
}

void SuggestionDriverIpc::Proxy_::PresentSuggestions(
    const SuggestionBounds& bounds,
    const std::vector<std::string>& values,
    const std::vector<std::string>& labels) {
  mojo::Message message = client_->MakeRequest(kPresentSuggestionsId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  // The parameter struct has to be allocated first: Accept reads its fields at plain offsets 8, 16
  // and 24, which only works if it starts the payload.
  size_t params = builder.AllocateStruct(32);
  size_t rect = builder.AllocateStruct(24);
  builder.Write<float>(rect + 8, bounds.x);
  builder.Write<float>(rect + 12, bounds.y);
  builder.Write<float>(rect + 16, bounds.width);
  builder.Write<float>(rect + 20, bounds.height);
  // The rectangle was allocated on its own, so the parameters reach it only through this pointer.
  builder.SetPointer(params + 8, rect);
  builder.SetPointer(params + 16, builder.WriteStringArray(values));
  builder.SetPointer(params + 24, builder.WriteStringArray(labels));
  client_->Send(std::move(message));
}

void SuggestionDriverIpc::Proxy_::DismissSuggestions() {
  mojo::Message message = client_->MakeRequest(kDismissSuggestionsId, 0);
  // A method without parameters still sends a struct, made up of the 8-byte header alone.
  mojo::PayloadBuilder(&message.payload()).AllocateStruct(8);
  client_->Send(std::move(message));
}

// Returns false for an unknown id or a payload that cannot be decoded, and in those cases the
// implementation is not called.
bool SuggestionDriverIpc::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> /*responder*/) {
  if (message->name() == kDismissSuggestionsId) {
    impl_->DismissSuggestions();
    return true;
  }
  if (message->name() != kPresentSuggestionsId) {
    return false;
  }
  mojo::PayloadReader reader(message->payload());
  std::optional<size_t> rect = reader.Follow(8);
  if (!rect) {
    return false;
  }
  // Fields of the nested struct are relative to where it was found, hence `*rect +`. Only the size
  // is checked below: a width of 0 passes, -1 does not, and x and y may be negative.
  SuggestionBounds bounds{
      reader.Read<float>(*rect + 8), reader.Read<float>(*rect + 12),
      reader.Read<float>(*rect + 16), reader.Read<float>(*rect + 20)};
  // The float rectangle's reader refuses a negative size (and NaN).
  if (!(bounds.width >= 0) || !(bounds.height >= 0)) {
    return false;
  }
  std::vector<std::string> values;
  std::vector<std::string> labels;
  // Both lists are decoded before the call, so the implementation sees either the complete set or
  // nothing.
  if (!reader.ReadStringArray(16, &values) ||
      !reader.ReadStringArray(24, &labels)) {
    return false;
  }
  impl_->PresentSuggestions(bounds, values, labels);
  return true;
}

void SuggestionAgentIpc::Proxy_::ChooseSuggestion(const std::u16string& value) {
  mojo::Message message = client_->MakeRequest(kChooseSuggestionId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(16);
  size_t text = builder.AllocateStruct(16);
  builder.SetPointer(params + 8, text);
  builder.SetPointer(text + 8, builder.WriteUint16Array(value));
  client_->Send(std::move(message));
}

bool SuggestionAgentIpc::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> /*responder*/) {
  mojo::PayloadReader reader(message->payload());
  std::optional<size_t> text = reader.Follow(8);
  std::u16string value;
  // The order of the tests matters: `text` must be known to hold a value before it is dereferenced
  // for the array's offset.
  if (message->name() != kChooseSuggestionId || !text ||
      !reader.ReadUint16Array(*text + 8, &value)) {
    return false;
  }
  impl_->ChooseSuggestion(value);
  return true;
}

}  // namespace vireo::mojom
