/*
 * Ends each drag within the call that starts it and, in test builds, logs what the drag was given.
 * ArmDragResultForTesting sets a result that the next StartDragAndDrop uses up, and the other test
 * controls read or reset the log. They share one process-wide journal behind its mutex. In other
 * builds the answer is kDragNone.
 */
#include "platform/ui/base/dragdrop/drag_drop_client.h"

#include <mutex>
#include <optional>

#include "platform/base/no_destructor.h"
#include "platform/win/window_world.h"

namespace ui {
namespace {

#if defined(VIREO_TESTING)
struct DragJournal {
  // Guards both fields below. It is not recursive, so code holding it must not call a function
  // that locks it again.
  std::mutex lock;
  std::optional<int> armed;
  std::vector<DragRecord> records;
};

DragJournal& Journal() {
  static base::NoDestructor<DragJournal> journal;
  return *journal;
}
#endif

}  // namespace

// static
DragDropClient* DragDropClient::ForRootWindow(HWND root) {
  // One client serves every window, as it has no state of its own; `root` only decides between it
  // and null.
  static base::NoDestructor<DragDropClient> client;
  return root && IsWindow(root) ? client.get() : nullptr;
}

int DragDropClient::StartDragAndDrop(const OSExchangeData& data,
                                     HWND root,
                                     HWND source,
                                     const gfx::Point& /*screen_location*/,
                                     int allowed_operations,
                                     DragEventSource /*event_source*/) {
  int result = kDragNone;
#if defined(VIREO_TESTING)
  DragJournal& journal = Journal();
  std::lock_guard<std::mutex> hold(journal.lock);
  // Armed with move (2) while only copy (1) is offered, the drag ends with 0, kDragNone; with both
  // offered (3) it ends with 2. The armed value is used up either way.
  if (journal.armed) {
    // A drop takes one of the operations offered.
    result = *journal.armed & allowed_operations;
    journal.armed.reset();
  }
  DragRecord record;
  for (const OSExchangeData::FileInfo& file : data.file_names) {
    record.files.push_back(file.path.value());
  }
  record.title = data.title;
  if (!data.drag_image.isNull()) {
    record.icon_width = data.drag_image.width();
    record.icon_height = data.drag_image.height();
  }
  record.root = root;
  record.source = source;
  record.allowed_operations = allowed_operations;
  record.result = result;
  journal.records.push_back(std::move(record));
#else
  (void)data;
  (void)root;
  (void)source;
  (void)allowed_operations;
#endif
  return result;
}

#if defined(VIREO_TESTING)
void ArmDragResultForTesting(int operation) {
  std::lock_guard<std::mutex> hold(Journal().lock);
  Journal().armed = operation;
}

std::vector<DragRecord> DragRecordsForTesting() {
  std::lock_guard<std::mutex> hold(Journal().lock);
  return Journal().records;
}

void ResetDragsForTesting() {
  std::lock_guard<std::mutex> hold(Journal().lock);
  Journal().armed.reset();
  Journal().records.clear();
}
#endif

}  // namespace ui
