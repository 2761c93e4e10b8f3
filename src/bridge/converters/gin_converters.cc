/*
 * Supplies the bodies of gin's type converters for the bridge by forwarding each one to a free
 * function in the `vireo` namespace. When a bound method takes or returns one of these types, gin
 * calls the `Converter` specialisation, which hands its arguments on and returns the function's
 * result as it is. No state is kept here.
 */
#include "src/bridge/converters/gin_converters.h"

#include "src/bridge/converters/geometry_converters.h"
#include "src/bridge/converters/input_event_converters.h"
#include "src/bridge/converters/network_converters.h"
#include "src/bridge/converters/value_converters.h"

namespace gin {

// Members of an explicit specialisation are defined without `template <>`, so the expansion begins
// at the return type. `Type` is a single macro argument: a type with a comma between its angle
// brackets would be split in two.
#define VIREO_DEFINE_READER(Type, reader)                                      \
  bool Converter<Type>::FromV8(v8::Isolate* isolate, v8::Local<v8::Value> val, \
                               Type* out) {                                    \
    return vireo::reader(isolate, val, out);                                   \
  }
#define VIREO_DEFINE_WRITER(Type, writer)                          \
  v8::Local<v8::Value> Converter<Type>::ToV8(v8::Isolate* isolate, \
                                             Type const& val) {    \
    return vireo::writer(isolate, val);                            \
  }

// A direction the header does not declare fails to compile here, while a declared one without a
// line below shows up only as a link error once it is used.
VIREO_DEFINE_READER(gfx::Point, ConvertV8ToPoint)
VIREO_DEFINE_WRITER(gfx::Point, ConvertPointToV8)
VIREO_DEFINE_READER(gfx::PointF, ConvertV8ToPointF)
VIREO_DEFINE_WRITER(gfx::PointF, ConvertPointFToV8)
VIREO_DEFINE_READER(gfx::Insets, ConvertV8ToInsets)
VIREO_DEFINE_WRITER(display::Display, ConvertDisplayToV8)
VIREO_DEFINE_READER(ui::Accelerator, ConvertV8ToAccelerator)
VIREO_DEFINE_READER(blink::WebMouseEvent, ConvertV8ToMouseEvent)
VIREO_DEFINE_WRITER(blink::WebMouseEvent, ConvertMouseEventToV8)
VIREO_DEFINE_READER(blink::WebMouseWheelEvent, ConvertV8ToMouseWheelEvent)
VIREO_DEFINE_READER(input::NativeWebKeyboardEvent, ConvertV8ToKeyboardEvent)
VIREO_DEFINE_WRITER(input::NativeWebKeyboardEvent,
                    ConvertNativeKeyboardEventToV8)
VIREO_DEFINE_READER(blink::DeviceEmulationParams,
                    ConvertV8ToDeviceEmulationParams)
VIREO_DEFINE_READER(net::HttpRequestHeaders, ConvertV8ToRequestHeaders)
VIREO_DEFINE_WRITER(net::HttpRequestHeaders, ConvertRequestHeadersToV8)
VIREO_DEFINE_READER(scoped_refptr<net::X509Certificate>, ConvertV8ToCertificate)
VIREO_DEFINE_READER(scoped_refptr<network::ResourceRequestBody>,
                    ConvertV8ToRequestBody)
VIREO_DEFINE_WRITER(scoped_refptr<network::ResourceRequestBody>,
                    ConvertRequestBodyToV8)
VIREO_DEFINE_READER(base::Value, ConvertV8ToBaseValueInto)
VIREO_DEFINE_WRITER(base::Value, ConvertBaseValueToV8)
VIREO_DEFINE_WRITER(base::Time, ConvertTimeToJsDate)

#undef VIREO_DEFINE_READER
#undef VIREO_DEFINE_WRITER

}  // namespace gin
