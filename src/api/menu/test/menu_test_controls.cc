#include "src/api/menu/test/menu_test_controls.h"

#include <node.h>
#include <v8.h>

#include "src/api/menu/menu_wrapper.h"
#include "src/bridge/converters/gin_converters.h"
#include "src/bridge/module_binding.h"
#include "src/ui/menu_accelerator_table.h"

namespace vireo {
namespace {

AppMenuModel* ModelOf(v8::Isolate* isolate, v8::Local<v8::Value> menu) {
  MenuWrapper* wrapper = MenuWrapper::FromV8(isolate, menu);
  return wrapper ? wrapper->model() : nullptr;
}

bool Open(v8::Isolate* isolate, v8::Local<v8::Value> menu) {
  AppMenuModel* model = ModelOf(isolate, menu);
  if (model) {
    model->OnWillShow();
  }
  return model;
}

bool Close(v8::Isolate* isolate, v8::Local<v8::Value> menu) {
  AppMenuModel* model = ModelOf(isolate, menu);
  if (model) {
    model->OnWillClose();
  }
  return model;
}

// Picks the item at `index` with `flags`; false past the items.
bool Pick(v8::Isolate* isolate,
          v8::Local<v8::Value> menu,
          int32_t index,
          int32_t flags) {
  AppMenuModel* model = ModelOf(isolate, menu);
  if (!model || index < 0 ||
      static_cast<size_t>(index) >= model->GetItemCount()) {
    return false;
  }
  model->ActivatedAt(index, flags);
  return true;
}

// Builds the accelerator table of the menu, as a window does on set-menu,
// and presses `accelerator`: whether an item ran.
bool PressAccelerator(v8::Isolate* isolate,
                      v8::Local<v8::Value> menu,
                      const ui::Accelerator& accelerator) {
  AppMenuModel* model = ModelOf(isolate, menu);
  if (!model) {
    return false;
  }
  MenuAcceleratorTable table;
  BuildMenuAcceleratorTable(&table, model);
  return TriggerMenuAcceleratorTable(table, accelerator);
}

void FillMenuTestExports(v8::Isolate* isolate,
                         v8::Local<v8::Context> /*context*/,
                         v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, "open", &Open);
  SetExportMethod(isolate, exports, "close", &Close);
  SetExportMethod(isolate, exports, "pick", &Pick);
  SetExportMethod(isolate, exports, "pressAccelerator", &PressAccelerator);
}

node::node_module g_menu_test_module =
    VIREO_MODULE_BINDING_RECORD("menu_test",
                                InitializeModuleBinding<&FillMenuTestExports>);

}  // namespace

void RegisterMenuTestControls() {
  RegisterModuleBinding(&g_menu_test_module);
}

}  // namespace vireo
