#ifndef PLATFORM_GIN_WRAPPER_INFO_H_
#define PLATFORM_GIN_WRAPPER_INFO_H_

#include <v8-local-handle.h>
#include <v8-object.h>

namespace gin {

// Internal fields of a wrapper made from an `ObjectTemplateBuilder` template.
enum InternalFields {
  kWrapperInfoIndex = 0,
  kEncodedValueIndex = 1,
  kNumberOfInternalFields = 2,
};

// One static record per script-visible class; its address is the class's
// type tag, kept in internal field 0 of every wrapper of the class.
struct WrapperInfo {
  // The tag of `object`, or null when it is not a two-field wrapper.
  static WrapperInfo* From(v8::Local<v8::Object> object);

  // Unused; gives the record a size and an alignment that suits aligned
  // pointers in internal fields.
  int embedder = 0;
};

}  // namespace gin

#endif  // PLATFORM_GIN_WRAPPER_INFO_H_
