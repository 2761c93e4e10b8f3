#ifndef SRC_TYPES_MENU_MENU_MODEL_LOOKUP_H_
#define SRC_TYPES_MENU_MENU_MODEL_LOOKUP_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-value.h>

namespace vireo {

class AppMenuModel;

// The model of a script menu object, or null for any other value. The menu
// module, which sits above every module that takes a menu, sets it when it
// registers.
using MenuModelLookup = AppMenuModel* (*)(v8::Isolate* isolate,
                                          v8::Local<v8::Value> value);
void SetMenuModelLookup(MenuModelLookup lookup);
// Null without a lookup or for a value that is no menu.
AppMenuModel* LookupMenuModel(v8::Isolate* isolate, v8::Local<v8::Value> value);

}  // namespace vireo

#endif  // SRC_TYPES_MENU_MENU_MODEL_LOOKUP_H_
