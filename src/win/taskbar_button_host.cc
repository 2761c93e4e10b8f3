#include "src/win/taskbar_button_host.h"

namespace vireo {

TaskbarButtonHost::TaskbarButtonHost() = default;

TaskbarButtonHost::~TaskbarButtonHost() = default;

}  // namespace vireo
