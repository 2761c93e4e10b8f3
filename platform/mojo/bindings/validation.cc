/*
 * Checks that a message fits its interface definition. ValidateMessage finds the method and checks
 * the flags, then a Validator walks the request or reply structure from offset 0. Struct visits
 * the fields in definition order; Field checks enums and handles in place and follows pointers
 * into Pointee, which checks an array or goes back to Struct. The walk records in next_free_ and
 * handles_claimed_ what earlier objects took, so a Validator serves one walk over one payload. The
 * first failure ends the walk and is the error returned.
 */
#include "platform/mojo/bindings/validation.h"

#include <mutex>

#include "platform/base/check.h"
#include "platform/base/logging.h"
#include "platform/base/no_destructor.h"
#include "platform/mojo/bindings/payload.h"

namespace mojo {
namespace {

// The root structure is at depth 0 and following a pointer adds 1, so depth 200 passes and 201
// fails. This bounds the recursion, and so the stack, whatever the payload holds.
constexpr int kMaxDepth = 200;

class Validator {
 public:
  // Keeps a reference to `payload`, which must outlive the validator. Handles start out unclaimed.
  Validator(const std::vector<uint8_t>& payload, size_t handle_count)
      : payload_(payload),
        reader_(payload),
        handles_claimed_(handle_count, false) {}

  ValidationResult result() const { return result_; }

  bool Struct(size_t offset, const StructDefinition& definition, int depth) {
    if (depth > kMaxDepth) {
      return Fail(ValidationError::kMaxRecursionDepth);
    }
    // Claims just the 8 header bytes, because the size must be read before the whole range can be
    // checked by Extend.
    if (!Claim(offset, 8)) {
      return false;
    }
    uint32_t size = reader_.Read<uint32_t>(offset);
    uint32_t version = reader_.Read<uint32_t>(offset + 4);
    // The size must match exactly: field offsets come from the definition, so the range that
    // Extend checks next has to be the one they were laid out for.
    if (size != definition.size || version != 0) {
      return Fail(ValidationError::kUnexpectedStructHeader);
    }
    if (!Extend(offset, size)) {
      return false;
    }
    for (size_t i = 0; i < definition.field_count; ++i) {
      if (!Field(offset, definition.fields[i], i + 1, depth)) {
        return false;
      }
    }
    return true;
  }

 private:
  // Returns false so that callers can write `return Fail(...)` or put it after `||`. Field 0 means
  // that no field number applies.
  bool Fail(ValidationError error, size_t field = 0) {
    result_.error = error;
    result_.field = field;
    return false;
  }

  // Objects lie in order and never overlap, so a pointer cannot loop.
  bool Claim(size_t offset, size_t size) {
    if (offset % 8 != 0) {
      return Fail(ValidationError::kMisalignedObject);
    }
    // The offset is compared with the payload size before the subtraction, which is unsigned and
    // would otherwise wrap to a huge number.
    if (offset < next_free_ || offset > payload_.size() ||
        payload_.size() - offset < size) {
      return Fail(ValidationError::kIllegalMemoryRange);
    }
    next_free_ = offset + size;
    return true;
  }
  // Needs a successful Claim at the same offset, which ensures that the subtraction cannot wrap.
  // The next object starts at a multiple of 8: an array of 13 bytes at offset 24 ends at 37, and
  // next_free_ becomes 24 + 16 = 40.
  bool Extend(size_t offset, uint64_t size) {
    if (size > payload_.size() - offset) {
      return Fail(ValidationError::kIllegalMemoryRange);
    }
    next_free_ = offset + ((size + 7) & ~uint64_t{7});
    return true;
  }

  bool Array(size_t offset, size_t element_size, uint32_t* count) {
    if (!Claim(offset, 8)) {
      return false;
    }
    uint32_t bytes = reader_.Read<uint32_t>(offset);
    *count = reader_.Read<uint32_t>(offset + 4);
    // The sum is done in 64 bits. With 8-byte elements a count of 0x20000000 needs 2^32 + 8 bytes;
    // in 32 bits that would wrap to 8 and match a header that claims an empty array.
    if (uint64_t{bytes} != 8 + uint64_t{*count} * element_size) {
      return Fail(ValidationError::kUnexpectedArrayHeader);
    }
    return Extend(offset, bytes);
  }

  bool Handle(uint32_t index, bool nullable, size_t field) {
    if (index == kInvalidHandleIndex) {
      return nullable || Fail(ValidationError::kUnexpectedNullPointer, field);
    }
    // A handle may be named once in the whole message, so two fields cannot both take ownership of
    // it.
    if (index >= handles_claimed_.size() || handles_claimed_[index]) {
      return Fail(ValidationError::kIllegalHandle, field);
    }
    handles_claimed_[index] = true;
    return true;
  }

  bool Field(size_t base,
             const FieldDefinition& definition,
             size_t number,
             int depth) {
    size_t at = base + definition.offset;
    switch (definition.kind) {
      case FieldKind::kBool:
      case FieldKind::kUint32:
      case FieldKind::kUint64:
      case FieldKind::kFloat:
      case FieldKind::kDouble:
        return true;
      case FieldKind::kEnum:
        // Values run from 0 to enum_count - 1, so a definition that leaves enum_count at 0 accepts
        // none.
        return reader_.Read<uint32_t>(at) < definition.enum_count ||
               Fail(ValidationError::kUnknownEnumValue, number);
      case FieldKind::kHandle:
      case FieldKind::kInterface:
        return Handle(reader_.Read<uint32_t>(at), definition.nullable, number);
      default:
        break;
    }
    // The remaining kinds are pointers, stored as a 64-bit distance from the field's own position,
    // with 0 for null. A field at 16 holding 24 points to 40.
    uint64_t relative = reader_.Read<uint64_t>(at);
    if (relative == 0) {
      return definition.nullable ||
             Fail(ValidationError::kUnexpectedNullPointer, number);
    }
    // Bounding `relative` first keeps `at + relative` from wrapping. Alignment and overlap are
    // left to Claim, once the target's header is looked at.
    if (relative > payload_.size() || at + relative >= payload_.size()) {
      return Fail(ValidationError::kIllegalPointer, number);
    }
    return Pointee(at + relative, definition, depth + 1);
  }

  bool Pointee(size_t target, const FieldDefinition& definition, int depth) {
    if (depth > kMaxDepth) {
      return Fail(ValidationError::kMaxRecursionDepth);
    }
    uint32_t count = 0;
    switch (definition.kind) {
      case FieldKind::kString:
        return Array(target, 1, &count);
      case FieldKind::kUint16Array:
        return Array(target, 2, &count);
      case FieldKind::kHandleArray:
        if (!Array(target, 4, &count)) {
          return false;
        }
        // Array has already checked that all the indices lie inside the payload. Elements may not
        // be null, and a bad one is reported with field 0.
        for (uint32_t i = 0; i < count; ++i) {
          if (!Handle(reader_.Read<uint32_t>(target + 8 + 4 * size_t{i}), false,
                      0)) {
            return false;
          }
        }
        return true;
      case FieldKind::kStringArray: {
        if (!Array(target, 8, &count)) {
          return false;
        }
        // Lets Field check each element as a non-nullable string pointer. The offset is 0 because
        // the loop passes the element's own position as the base.
        static constexpr FieldDefinition kElement{0, FieldKind::kString};
        for (uint32_t i = 0; i < count; ++i) {
          if (!Field(target + 8 + 8 * size_t{i}, kElement, 0, depth)) {
            return false;
          }
        }
        return true;
      }
      case FieldKind::kStruct:
        // Errors from here on carry field numbers of the nested structure, not of the one that
        // points to it.
        return Struct(target, *definition.nested, depth);
      default:
        NOTREACHED();
        return false;
    }
  }

  const std::vector<uint8_t>& payload_;
  PayloadReader reader_;
  std::vector<bool> handles_claimed_;
  size_t next_free_ = 0;
  ValidationResult result_;
};

#if defined(VIREO_TESTING)
std::mutex& JournalLock() {
  // Never destroyed, so late reports during process exit still find a live lock; the journal below
  // is held the same way.
  static base::NoDestructor<std::mutex> lock;
  return *lock;
}

std::vector<internal::ValidationErrorRecord>& Journal() {
  static base::NoDestructor<std::vector<internal::ValidationErrorRecord>>
      journal;
  return *journal;
}
#endif

}  // namespace

int FindMethod(const InterfaceDefinition& interface_definition, uint32_t id) {
  for (size_t i = 0; i < interface_definition.method_count; ++i) {
    if (interface_definition.methods[i].id == id) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

ValidationResult ValidateStruct(const StructDefinition& definition,
                                const std::vector<uint8_t>& payload,
                                size_t handle_count) {
  Validator validator(payload, handle_count);
  // The return value can be dropped, since a failure is also recorded in the result.
  validator.Struct(0, definition, 0);
  return validator.result();
}

ValidationResult ValidateMessage(
    const InterfaceDefinition& interface_definition,
    const Message& message) {
  ValidationResult result;
  result.method_index = FindMethod(interface_definition, message.name());
  if (result.method_index < 0) {
    result.error = ValidationError::kMessageHeaderUnknownMethod;
    return result;
  }
  const MethodDefinition& method =
      interface_definition.methods[result.method_index];
  bool is_reply = message.has_flag(kMessageIsResponse);
  bool expects_reply = message.has_flag(kMessageExpectsResponse);
  bool is_sync = message.has_flag(kMessageIsSync);
  // Bits above the lowest three are refused. A method with a reply needs exactly one of the
  // response flags, a one-way method neither, and the sync flag needs a method defined as sync.
  bool flags_fit = (message.flags() & ~uint32_t{7}) == 0 &&
                   !(is_reply && expects_reply) &&
                   (is_reply || expects_reply) == (method.reply != nullptr) &&
                   (!is_sync || (method.flags & kMethodSync));
  if (!flags_fit) {
    result.error = ValidationError::kMessageHeaderInvalidFlags;
    return result;
  }
  // For a reply the flag check has already ensured that `method.reply` is not null.
  const StructDefinition& definition =
      is_reply ? *method.reply : *method.request;
  ValidationResult checked =
      ValidateStruct(definition, message.payload(), message.handles().size());
  // ValidateStruct knows nothing of methods and leaves the index at -1, so it is filled in here,
  // for failures too.
  checked.method_index = result.method_index;
  return checked;
}

namespace internal {

void ReportValidationErrorForMessage(const Message& message,
                                     ValidationError error,
                                     const char* interface_name,
                                     int method_index,
                                     bool is_reply,
                                     size_t field) {
  LOG(ERROR) << "Invalid message: " << interface_name << " method "
             << method_index << (is_reply ? " reply" : " request") << " (id "
             << message.name() << "): validation error "
             << static_cast<int>(error)
             << (field ? " field " + std::to_string(field) : std::string());
#if defined(VIREO_TESTING)
  // Guards just the journal; the log line above is written without the lock.
  std::lock_guard<std::mutex> guard(JournalLock());
  Journal().push_back({error, interface_name, method_index, is_reply, field});
#endif
}

#if defined(VIREO_TESTING)
std::vector<ValidationErrorRecord> TakeValidationErrorsForTesting() {
  std::lock_guard<std::mutex> guard(JournalLock());
  std::vector<ValidationErrorRecord> taken;
  // Swapping empties the journal under the lock, so a record is handed out once.
  taken.swap(Journal());
  return taken;
}
#endif

}  // namespace internal
}  // namespace mojo
