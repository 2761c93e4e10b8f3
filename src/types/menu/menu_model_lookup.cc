/*
 * Holds one process-wide function that turns script values into menu models; until it is set,
 * lookups give null.
 */
#include "src/types/menu/menu_model_lookup.h"

namespace vireo {
namespace {

MenuModelLookup g_lookup = nullptr;

}  // namespace

void SetMenuModelLookup(MenuModelLookup lookup) {
  g_lookup = lookup;
}

AppMenuModel* LookupMenuModel(v8::Isolate* isolate,
                              v8::Local<v8::Value> value) {
  return g_lookup ? g_lookup(isolate, value) : nullptr;
}

}  // namespace vireo
