#ifndef SRC_API_APP_SHELL_INTEGRATION_BINDINGS_H_
#define SRC_API_APP_SHELL_INTEGRATION_BINDINGS_H_

#include <v8-forward.h>

#include "platform/gin/object_template_builder.h"

namespace vireo {

// Adds the application object's methods of login items, protocol clients,
// recent documents, user tasks and preferred languages to its template.
// `options` makes a method need the application object as its receiver.
void AddShellIntegrationMethods(v8::Isolate* isolate,
                                gin::ObjectTemplateBuilder* builder);

}  // namespace vireo

#endif  // SRC_API_APP_SHELL_INTEGRATION_BINDINGS_H_
