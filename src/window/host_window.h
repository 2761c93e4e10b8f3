#ifndef SRC_WINDOW_HOST_WINDOW_H_
#define SRC_WINDOW_HOST_WINDOW_H_

namespace vireo {

// A native top-level window of the application, listed in the
// `WindowRegistry` while it lives. Lives on the UI thread.
// TODO: the rest of the window operations, and the one implementation.
class HostWindow {
 public:
  HostWindow() = default;
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;
  virtual ~HostWindow() = default;

  virtual void Focus(bool focus) = 0;
  virtual bool IsVisible() const = 0;
  // Asks the window to close. It may refuse (the registry then tells its
  // observers) or close later; a closed window leaves the registry.
  virtual void Close() = 0;
};

}  // namespace vireo

#endif  // SRC_WINDOW_HOST_WINDOW_H_
