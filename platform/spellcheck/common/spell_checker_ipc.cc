/*
 * Carries `SpellChecker` calls across the process boundary as messages. A `Proxy_` method makes a
 * request, lays out its parameter struct in the payload and sends it; `Stub_::Accept` reads the
 * same fields back and calls the implementation. Dictionary files travel beside the payload, in
 * the message's handle list, and the payload holds only their indexes. The field tables, the
 * proxy's writes and the stub's reads repeat the same offsets by hand, so they must change
 * together.
 */
#include "platform/spellcheck/common/spell_checker_ipc.h"

#include <utility>

#include "platform/mojo/bindings/payload.h"

namespace spellcheck::mojom {
namespace {

using mojo::FieldDefinition;
using mojo::FieldKind;
using mojo::StructDefinition;

// Offsets count from the start of the struct. The first field sits at 8 and each array field takes
// 8 bytes, so the bool lands at 8 + 3 * 8 = 32 and the size rounds up to 40.
constexpr FieldDefinition kInitializeFields[] = {
    {8, FieldKind::kStringArray},
    {16, FieldKind::kHandleArray},
    {24, FieldKind::kStringArray},
    {32, FieldKind::kBool},
};
constexpr StructDefinition kInitialize{40, kInitializeFields, 4};
constexpr FieldDefinition kChangedFields[] = {
    {8, FieldKind::kStringArray},
    {16, FieldKind::kStringArray},
};
constexpr StructDefinition kChanged{24, kChangedFields, 2};
// The lone bool still takes a full 8-byte slot, hence 16 and not 9.
constexpr FieldDefinition kEnableFields[] = {{8, FieldKind::kBool}};
constexpr StructDefinition kEnable{16, kEnableFields, 1};

constexpr mojo::MethodDefinition kMethods[] = {
    {"Initialize", SpellChecker::kInitializeId, 0, &kInitialize, nullptr},
    {"CustomDictionaryChanged", SpellChecker::kCustomDictionaryChangedId, 0,
     &kChanged, nullptr},
    {"EnableSpellCheck", SpellChecker::kEnableSpellCheckId, 0, &kEnable,
     nullptr},
};
// The last number is the length of `kMethods`; raise it with each method added.
constexpr mojo::InterfaceDefinition kDefinition{kSpellCheckerName, kMethods, 3};

// Moves the file into the message, which owns it from then on, and returns its place in the handle
// list. Handles are only appended, so indexes given out earlier stay right.
uint32_t AttachFile(mojo::Message* message, base::File file) {
  message->handles().emplace_back(
      mojo::PlatformHandle(file.TakePlatformFile()));
  return static_cast<uint32_t>(message->handles().size() - 1);
}

// An invalid file when `index` names no file of the message.
base::File TakeFile(mojo::Message* message, uint32_t index) {
  // The index was read from the payload, so nothing has yet tied it to the number of handles that
  // came along.
  if (index >= message->handles().size()) {
    return base::File();
  }
  mojo::AttachedHandle& handle = message->handles()[index];
  if (handle.kind != mojo::AttachedHandle::Kind::kPlatformFile ||
      !handle.platform.is_valid()) {
    return base::File();
  }
  return base::File(handle.platform.release());
}

}  // namespace

// static
const mojo::InterfaceDefinition& SpellChecker::Definition_() {
  return kDefinition;
}

void SpellChecker::Proxy_::Initialize(
    std::vector<SpellCheckDictionaryFiles> dictionaries,
    const std::vector<std::string>& custom_words,
    bool enable) {
  mojo::Message message = client_->MakeRequest(kInitializeId, 0);
  std::vector<std::string> languages;
  std::vector<uint32_t> files;
  for (SpellCheckDictionaryFiles& dictionary : dictionaries) {
    // A language goes only with both of its files.
    if (!dictionary.aff.IsValid() || !dictionary.dic.IsValid()) {
      // Skipping before anything is attached or listed keeps two file indexes per language, the
      // count `Accept` insists on.
      continue;
    }
    languages.push_back(dictionary.language);
    // The .aff goes first: language i owns entries 2 * i and 2 * i + 1, so the second language's
    // .dic is entry 3.
    files.push_back(AttachFile(&message, std::move(dictionary.aff)));
    files.push_back(AttachFile(&message, std::move(dictionary.dic)));
  }
  mojo::PayloadBuilder builder(&message.payload());
  // `params` is an offset rather than an address, so it still holds after the arrays written below
  // make the payload grow.
  size_t params = builder.AllocateStruct(40);
  builder.SetPointer(params + 8, builder.WriteStringArray(languages));
  size_t array = builder.AllocateArray(4, static_cast<uint32_t>(files.size()));
  for (size_t i = 0; i < files.size(); ++i) {
    // Elements are 4 bytes each and start 8 bytes into the array, so the third index is written at
    // `array + 16`.
    builder.Write<uint32_t>(array + 8 + 4 * i, files[i]);
  }
  builder.SetPointer(params + 16, array);
  builder.SetPointer(params + 24, builder.WriteStringArray(custom_words));
  builder.SetBool(params + 32, enable);
  client_->Send(std::move(message));
}

void SpellChecker::Proxy_::CustomDictionaryChanged(
    const std::vector<std::string>& words_added,
    const std::vector<std::string>& words_removed) {
  mojo::Message message = client_->MakeRequest(kCustomDictionaryChangedId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(24);
  builder.SetPointer(params + 8, builder.WriteStringArray(words_added));
  builder.SetPointer(params + 16, builder.WriteStringArray(words_removed));
  client_->Send(std::move(message));
}

void SpellChecker::Proxy_::EnableSpellCheck(bool enable) {
  mojo::Message message = client_->MakeRequest(kEnableSpellCheckId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(16);
  builder.SetBool(params + 8, enable);
  client_->Send(std::move(message));
}

// Returns false for an unknown method or parameters that don't decode; the implementation is
// called only once a message has been read in full. The responder goes unused because none of the
// three methods has a reply.
bool SpellChecker::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> /*responder*/) {
  mojo::PayloadReader reader(message->payload());
  switch (message->name()) {
    case kInitializeId: {
      std::vector<std::string> languages;
      std::vector<uint32_t> files;
      std::vector<std::string> words;
      // The size test must pass before the loop below, which reads `files[2 * i + 1]` for each
      // language without a further check.
      if (!reader.ReadStringArray(8, &languages) ||
          !reader.ReadUint32Array(16, &files) ||
          !reader.ReadStringArray(24, &words) ||
          files.size() != 2 * languages.size()) {
        return false;
      }
      std::vector<SpellCheckDictionaryFiles> dictionaries;
      for (size_t i = 0; i < languages.size(); ++i) {
        SpellCheckDictionaryFiles dictionary;
        dictionary.language = languages[i];
        dictionary.aff = TakeFile(message, files[2 * i]);
        dictionary.dic = TakeFile(message, files[2 * i + 1]);
        // One bad file rejects the whole message, and files already taken close with the local
        // vector. The proxy leaves out languages lacking a file, so it doesn't send such a pair.
        if (!dictionary.aff.IsValid() || !dictionary.dic.IsValid()) {
          return false;
        }
        dictionaries.push_back(std::move(dictionary));
      }
      // The files are handed over, but `words` lives only until this case returns, so the
      // implementation must copy what it keeps.
      impl_->Initialize(std::move(dictionaries), words, reader.ReadBool(32));
      return true;
    }
    case kCustomDictionaryChangedId: {
      std::vector<std::string> added;
      std::vector<std::string> removed;
      if (!reader.ReadStringArray(8, &added) ||
          !reader.ReadStringArray(16, &removed)) {
        return false;
      }
      impl_->CustomDictionaryChanged(added, removed);
      return true;
    }
    case kEnableSpellCheckId:
      impl_->EnableSpellCheck(reader.ReadBool(8));
      return true;
  }
  return false;
}

}  // namespace spellcheck::mojom
