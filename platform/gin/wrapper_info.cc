/*
 * Reads a wrapper's class tag, checking the handle and the field count before touching an internal
 * field.
 */
#include "platform/gin/wrapper_info.h"

namespace gin {

WrapperInfo* WrapperInfo::From(v8::Local<v8::Object> object) {
  if (object.IsEmpty() ||
      object->InternalFieldCount() != kNumberOfInternalFields) {
    return nullptr;
  }
  return static_cast<WrapperInfo*>(
      object->GetAlignedPointerFromInternalField(kWrapperInfoIndex));
}

}  // namespace gin
