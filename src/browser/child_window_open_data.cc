/*
 * Defines the user-data key and stores the opener as a plain pointer that nothing here
 * dereferences.
 */
#include "src/browser/child_window_open_data.h"

namespace vireo {

const char ChildWindowOpenData::kUserDataKey[] = "ChildWindowOpenData";

ChildWindowOpenData::ChildWindowOpenData(content::WebContents* opener)
    : opener_(opener) {}

ChildWindowOpenData::~ChildWindowOpenData() {
  opener_ = nullptr;
}

}  // namespace vireo
