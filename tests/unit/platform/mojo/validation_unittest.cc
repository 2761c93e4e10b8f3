/*
 * Checks the validation of incoming payloads and message headers against tables of definitions.
 * The structure test builds one valid payload, damages a single thing in it for each case, and
 * compares the error and the field blamed. Two further tests cover a chain nested too deeply and
 * message names and flags that do not suit the method.
 */
#include "platform/mojo/bindings/validation.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/mojo/bindings/payload.h"

namespace mojo {
namespace {

// 32 bytes: offset 8 kind (enum of 2), offset 16 name (string), offset 24
// list (array of strings, nullable).
constexpr FieldDefinition kFields[] = {
    {8, FieldKind::kEnum, false, nullptr, 2},
    {16, FieldKind::kString},
    {24, FieldKind::kStringArray, true},
};
// Total size with header, the field table and its length; the last number must follow kFields when
// a field is added.
constexpr StructDefinition kDefinition{32, kFields, 3};

// The struct fills bytes 0 to 31 and the name's string starts at 32, with its own size at 32, its
// character count at 36 and the text from 40. The cases below write at these fixed offsets, so the
// order of the writes here must not change.
std::vector<uint8_t> Valid() {
  std::vector<uint8_t> payload;
  PayloadBuilder builder(&payload);
  size_t params = builder.AllocateStruct(32);
  builder.Write<uint32_t>(params + 8, 1);
  builder.SetPointer(params + 16, builder.WriteString("name"));
  builder.SetPointer(params + 24, builder.WriteStringArray({"a", ""}));
  return payload;
}

TEST(ValidationTest, StructureChecks) {
  struct Case {
    const char* what;
    void (*mutate)(std::vector<uint8_t>*);
    ValidationError error;
    // Position in kFields counted from 1: kind is 1, name 2, list 3. It is 0 when no field is
    // blamed, also when a pointer resolves but the object it leads to is bad.
    size_t field;
  };
  // Pointers are relative to their own position. The name's pointer at 16 normally holds 16 and
  // leads to 32, so 17 leads to the misaligned 33. The list's pointer at 24 with
  // 0xFFFFFFFFFFFFFFF0, which is -16, would lead back to 8, inside the struct. The enum has the
  // values 0 and 1, so 2 is the first unknown one.
  const Case kCases[] = {
      {"valid", [](std::vector<uint8_t>*) {}, ValidationError::kNone, 0},
      {"null nullable list",
       [](std::vector<uint8_t>* p) {
         PayloadBuilder(p).Write<uint64_t>(24, 0);
       },
       ValidationError::kNone, 0},
      {"wrong size header",
       [](std::vector<uint8_t>* p) {
         PayloadBuilder(p).Write<uint32_t>(0, 24);
       },
       ValidationError::kUnexpectedStructHeader, 0},
      {"nonzero version",
       [](std::vector<uint8_t>* p) { PayloadBuilder(p).Write<uint32_t>(4, 1); },
       ValidationError::kUnexpectedStructHeader, 0},
      {"unknown enum value",
       [](std::vector<uint8_t>* p) { PayloadBuilder(p).Write<uint32_t>(8, 2); },
       ValidationError::kUnknownEnumValue, 1},
      {"null name",
       [](std::vector<uint8_t>* p) {
         PayloadBuilder(p).Write<uint64_t>(16, 0);
       },
       ValidationError::kUnexpectedNullPointer, 2},
      {"pointer out of the message",
       [](std::vector<uint8_t>* p) {
         PayloadBuilder(p).Write<uint64_t>(16, 1u << 20);
       },
       ValidationError::kIllegalPointer, 2},
      {"misaligned string",
       [](std::vector<uint8_t>* p) {
         PayloadBuilder(p).Write<uint64_t>(16, 17);
       },
       ValidationError::kMisalignedObject, 0},
      {"pointer back into the header",
       [](std::vector<uint8_t>* p) {
         PayloadBuilder(p).Write<uint64_t>(24, 0xFFFFFFFFFFFFFFF0ull);
       },
       ValidationError::kIllegalPointer, 3},
      {"string longer than the message",
       [](std::vector<uint8_t>* p) {
         PayloadBuilder(p).Write<uint32_t>(36, 1000);
       },
       ValidationError::kUnexpectedArrayHeader, 0},
      {"cut off", [](std::vector<uint8_t>* p) { p->resize(20); },
       ValidationError::kIllegalMemoryRange, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // A fresh payload for each case, so damage does not add up.
    std::vector<uint8_t> payload = Valid();
    c.mutate(&payload);
    ValidationResult result = ValidateStruct(kDefinition, payload, 0);
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(result.field, c.field);
  }
}

// A chain of structures that each point to the next.
extern const StructDefinition kChain;
// The link's definition refers to itself, which is why kChain is declared before it is defined.
constexpr FieldDefinition kChainLink[] = {
    {8, FieldKind::kStruct, true, &kChain},
};
const StructDefinition kChain{16, kChainLink, 1};

// Builds 251 structs of 16 bytes, each valid alone, with the last pointer left null. Only the
// depth can be at fault, and the check must stop with an error instead of recursing as far as the
// sender likes.
TEST(ValidationTest, DeepNestingFails) {
  std::vector<uint8_t> payload;
  PayloadBuilder builder(&payload);
  size_t previous = builder.AllocateStruct(16);
  for (int i = 0; i < 250; ++i) {
    size_t next = builder.AllocateStruct(16);
    builder.SetPointer(previous + 8, next);
    previous = next;
  }
  EXPECT_EQ(ValidateStruct(kChain, payload, 0).error,
            ValidationError::kMaxRecursionDepth);
}

TEST(ValidationTest, MessageIdAndFlagsMustFitTheMethod) {
  // C++ has no empty arrays, so there is one placeholder entry; the field count of 0 in kEmpty
  // keeps it from being used.
  static constexpr FieldDefinition kNone[] = {{0, FieldKind::kBool}};
  static constexpr StructDefinition kEmpty{8, kNone, 0};
  static constexpr MethodDefinition kMethods[] = {
      {"OneWay", 11, 0, &kEmpty, nullptr},
      {"WithReply", 12, 0, &kEmpty, &kEmpty},
  };
  static constexpr InterfaceDefinition kInterface{"test.Interface", kMethods,
                                                  2};
  struct Case {
    uint32_t name;
    uint32_t flags;
    ValidationError error;
  };
  // Method 11 has no response definition, so asking it for a reply is an error, while 12 may carry
  // a request or a response. The sync flag is refused for 12 even together with a valid request
  // flag, and 13 is not in the table.
  const Case kCases[] = {
      {11, 0, ValidationError::kNone},
      {11, kMessageExpectsResponse,
       ValidationError::kMessageHeaderInvalidFlags},
      {12, kMessageExpectsResponse, ValidationError::kNone},
      {12, kMessageIsResponse, ValidationError::kNone},
      {12, kMessageExpectsResponse | kMessageIsSync,
       ValidationError::kMessageHeaderInvalidFlags},
      {13, 0, ValidationError::kMessageHeaderUnknownMethod},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.name << "/" << c.flags);
    Message message(c.name, c.flags);
    // The body matches kEmpty, a bare 8-byte header, so an error can come only from the name or
    // flags.
    PayloadBuilder(&message.payload()).AllocateStruct(8);
    EXPECT_EQ(ValidateMessage(kInterface, message).error, c.error);
  }
}

}  // namespace
}  // namespace mojo
