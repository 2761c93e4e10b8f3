/*
 * Gives script access to the drag client's test hooks: one control arms a drag result, the other
 * copies the client's records into an array of plain objects, keeping their order. No state is
 * held here; it lives in the drag client.
 */
#include "src/api/app/test/file_drag_controls.h"

#include <v8.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/strings/utf_string_conversions.h"
#include "platform/ui/base/dragdrop/drag_drop_client.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/script_dictionary.h"

namespace vireo {
namespace {

// A null handle becomes 0. Script numbers are doubles, exact for integers up to 2^53, and window
// handles have 32 significant bits, so none is rounded.
double HandleNumber(HWND handle) {
  return static_cast<double>(reinterpret_cast<uintptr_t>(handle));
}

void ArmDrag(int32_t operation) {
  ui::ArmDragResultForTesting(operation);
}

v8::Local<v8::Value> DragRecords(v8::Isolate* isolate) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  std::vector<ui::DragRecord> records = ui::DragRecordsForTesting();
  v8::Local<v8::Array> list = v8::Array::New(isolate);
  for (size_t i = 0; i < records.size(); ++i) {
    const ui::DragRecord& record = records[i];
    ScriptDictionary entry = ScriptDictionary::CreateEmpty(isolate);
    entry.Set("files", record.files);
    entry.Set("title", base::UTF16ToUTF8(record.title));
    entry.Set("iconWidth", record.icon_width);
    entry.Set("iconHeight", record.icon_height);
    entry.Set("root", HandleNumber(record.root));
    entry.Set("source", HandleNumber(record.source));
    entry.Set("operations", record.allowed_operations);
    entry.Set("result", record.result);
    // V8 wants the result of Set() consumed; it is discarded here.
    std::ignore =
        list->Set(context, static_cast<uint32_t>(i), entry.GetHandle());
  }
  return list;
}

}  // namespace

void AddFileDragControls(v8::Isolate* isolate, v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, "armDrag", &ArmDrag);
  SetExportMethod(isolate, exports, "dragRecords", &DragRecords);
}

}  // namespace vireo
