#ifndef SRC_WIN_TASKBAR_BUTTON_HOST_H_
#define SRC_WIN_TASKBAR_BUTTON_HOST_H_

namespace vireo {

// The application's thumbnail buttons on the taskbar, one host for the
// browser process, owned by the browser main parts. Lives on the UI
// thread.
// TODO: the buttons, their callbacks and the taskbar interface.
class TaskbarButtonHost {
 public:
  TaskbarButtonHost();
  TaskbarButtonHost(const TaskbarButtonHost&) = delete;
  TaskbarButtonHost& operator=(const TaskbarButtonHost&) = delete;
  ~TaskbarButtonHost();
};

}  // namespace vireo

#endif  // SRC_WIN_TASKBAR_BUTTON_HOST_H_
