#ifndef PLATFORM_BLINK_RENDERER_ACCESSOR_DISPATCH_H_
#define PLATFORM_BLINK_RENDERER_ACCESSOR_DISPATCH_H_

#include <v8-function.h>
#include <v8-object.h>

#include "platform/blink/renderer/document_realm.h"

namespace blink {

// The hidden getter (or setter) an accessor of `member` runs on `receiver`:
// the one the receiver's own class defines under the member's name. The
// library's base classes hold placeholders (a node's `firstChild` is null
// there) that its subclasses override, so a base interface's accessor
// called on a derived object (`Node.prototype` getters, as frameworks take
// them) must reach the override, as methods do.
v8::Local<v8::Function> AccessorFor(DocumentRealm::Member* member,
                                    v8::Local<v8::Object> receiver,
                                    bool setter);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_ACCESSOR_DISPATCH_H_
