#ifndef PLATFORM_MOJO_BINDINGS_VALIDATION_H_
#define PLATFORM_MOJO_BINDINGS_VALIDATION_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/mojo/core/message.h"

namespace mojo {

enum class ValidationError : int {
  kNone = 0,
  kMisalignedObject = 1,
  kIllegalMemoryRange = 2,
  kUnexpectedStructHeader = 3,
  kUnexpectedArrayHeader = 4,
  kIllegalHandle = 5,
  kUnexpectedInvalidHandle = 6,
  kIllegalPointer = 7,
  kUnexpectedNullPointer = 8,
  kMessageHeaderInvalidFlags = 11,
  kMessageHeaderMissingRequestId = 12,
  kMessageHeaderUnknownMethod = 13,
  kUnknownEnumValue = 16,
  kDeserializationFailed = 17,
  kMaxRecursionDepth = 18,
};

struct StructDefinition;

// The kinds of field an interface definition can hold.
enum class FieldKind {
  kBool,
  kUint32,
  kUint64,
  kFloat,
  kDouble,
  kEnum,         // Unsigned 32-bit; valid below `enum_count`.
  kString,       // Pointer to an array of bytes.
  kUint16Array,  // Pointer to an array of 16-bit units.
  kStringArray,  // Pointer to an array of string pointers.
  kHandleArray,  // Pointer to an array of 32-bit handle indices.
  kStruct,       // Pointer to a `nested` structure.
  kHandle,       // 32-bit handle index.
  kInterface,    // 32-bit handle index, then a 32-bit version.
};

struct FieldDefinition {
  uint32_t offset;
  FieldKind kind;
  bool nullable = false;
  const StructDefinition* nested = nullptr;
  uint32_t enum_count = 0;
};

// A structure of an interface definition: its size and fields in order
// (their 1-based position is the field number of validation reports).
struct StructDefinition {
  uint32_t size;
  const FieldDefinition* fields;
  size_t field_count;
};

// Method flags of the definition.
inline constexpr uint32_t kMethodSync = 1;

struct MethodDefinition {
  const char* name;
  uint32_t id;
  uint32_t flags;  // kMethodSync for a method with a blocking form.
  const StructDefinition* request;  // Never null.
  const StructDefinition* reply;    // Null for a one-way method.
};

struct InterfaceDefinition {
  const char* name;
  const MethodDefinition* methods;
  size_t method_count;
};

// The 32-bit message id of a method: a hash of its qualified name with a
// build-wide value, so that ids look unrelated to the methods' order.
constexpr uint32_t HashMethodId(const char* qualified_name) {
  uint32_t hash = 2166136261u ^ 0x5eed1e55u;
  for (const char* c = qualified_name; *c; ++c) {
    hash = (hash ^ static_cast<uint8_t>(*c)) * 16777619u;
  }
  return hash;
}

struct ValidationResult {
  ValidationError error = ValidationError::kNone;
  int method_index = -1;
  size_t field = 0;  // The 1-based field number where one applies.
};

// Checks `message` against the interface: its id and flags, then the
// parameter (or reply) structure with every object it points to.
ValidationResult ValidateMessage(
    const InterfaceDefinition& interface_definition,
    const Message& message);
ValidationResult ValidateStruct(const StructDefinition& definition,
                                const std::vector<uint8_t>& payload,
                                size_t handle_count);

// The index of the method with `id`, or -1.
int FindMethod(const InterfaceDefinition& interface_definition, uint32_t id);

namespace internal {

struct ValidationErrorRecord {
  ValidationError error;
  std::string interface_name;
  int method_index;
  bool is_reply;
  size_t field;
};

// Logs the error; tests read the journal.
void ReportValidationErrorForMessage(const Message& message,
                                     ValidationError error,
                                     const char* interface_name,
                                     int method_index,
                                     bool is_reply,
                                     size_t field = 0);

#if defined(VIREO_TESTING)
std::vector<ValidationErrorRecord> TakeValidationErrorsForTesting();
#endif

}  // namespace internal
}  // namespace mojo

#endif  // PLATFORM_MOJO_BINDINGS_VALIDATION_H_
