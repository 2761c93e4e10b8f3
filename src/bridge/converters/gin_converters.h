/*
 * Declares, for types shared across the bridge, the specialisations through which gin turns script
 * arguments into C++ values and return values back into script ones. Three local macros choose the
 * directions: both, script to C++ only, or C++ to script only. The direction left out has no
 * member at all, so a bound method that needs it fails to compile rather than at run time. Code
 * that binds such a method has to see this header before gin's template is instantiated for the
 * type.
 */
#ifndef SRC_BRIDGE_CONVERTERS_GIN_CONVERTERS_H_
#define SRC_BRIDGE_CONVERTERS_GIN_CONVERTERS_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-value.h>

#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/time/time.h"
#include "platform/base/values.h"
#include "platform/blink/public/common/input/web_input_event.h"
#include "platform/content/public/common/input/native_web_keyboard_event.h"
#include "platform/gin/converter.h"
#include "platform/network/net/cert/x509_certificate.h"
#include "platform/network/net/http/http_request_headers.h"
#include "platform/network/public/cpp/resource_request_body.h"
#include "platform/ui/base/accelerators/accelerator.h"
#include "platform/ui/display/display.h"
#include "platform/ui/gfx/geometry/insets.h"
#include "platform/ui/gfx/geometry/point.h"

// The value converters as the binding chain's type converters, so that
// bound methods take and return these types directly and a value of the
// wrong shape becomes the argument error. Types of a module (images, dialog
// options, login items, web contents, frames and referrers, sizes and
// rectangles) have theirs beside the module.

namespace gin {

#define VIREO_DECLARE_CONVERTER(Type)                                        \
  template <>                                                                \
  struct Converter<Type> {                                                   \
    static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, Type const& val); \
    static bool FromV8(v8::Isolate* isolate,                                 \
                       v8::Local<v8::Value> val,                             \
                       Type* out);                                           \
  }
// With no `ToV8`, such a type can be a parameter of a bound method but not its result.
#define VIREO_DECLARE_READER(Type)               \
  template <>                                    \
  struct Converter<Type> {                       \
    static bool FromV8(v8::Isolate* isolate,     \
                       v8::Local<v8::Value> val, \
                       Type* out);               \
  }
// With no `FromV8`, such a type can be returned to script but not accepted from it.
#define VIREO_DECLARE_WRITER(Type)                                           \
  template <>                                                                \
  struct Converter<Type> {                                                   \
    static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, Type const& val); \
  }

VIREO_DECLARE_CONVERTER(gfx::Point);
VIREO_DECLARE_CONVERTER(gfx::PointF);
VIREO_DECLARE_READER(gfx::Insets);
VIREO_DECLARE_WRITER(display::Display);
VIREO_DECLARE_READER(ui::Accelerator);
VIREO_DECLARE_CONVERTER(blink::WebMouseEvent);
VIREO_DECLARE_READER(blink::WebMouseWheelEvent);
// Specialisations are matched on the exact type, so this one does not serve the base class
// `blink::WebKeyboardEvent`.
VIREO_DECLARE_CONVERTER(input::NativeWebKeyboardEvent);
VIREO_DECLARE_READER(blink::DeviceEmulationParams);
VIREO_DECLARE_CONVERTER(net::HttpRequestHeaders);
// The smart pointer is the converted type, so bound methods take the `scoped_refptr` and not a
// bare certificate.
VIREO_DECLARE_READER(scoped_refptr<net::X509Certificate>);
VIREO_DECLARE_CONVERTER(scoped_refptr<network::ResourceRequestBody>);
VIREO_DECLARE_CONVERTER(base::Value);
VIREO_DECLARE_WRITER(base::Time);

#undef VIREO_DECLARE_CONVERTER
#undef VIREO_DECLARE_READER
#undef VIREO_DECLARE_WRITER

}  // namespace gin

#endif  // SRC_BRIDGE_CONVERTERS_GIN_CONVERTERS_H_
