#ifndef SRC_BROWSER_LOGIN_ITEM_OPTIONS_H_
#define SRC_BROWSER_LOGIN_ITEM_OPTIONS_H_

#include <string>
#include <vector>

namespace vireo {

// One entry of the system's start-up list as the start-at-login code finds
// it. Plain copyable data.
struct LoginLaunchEntry {
  LoginLaunchEntry();
  LoginLaunchEntry(const LoginLaunchEntry& other);
  LoginLaunchEntry& operator=(const LoginLaunchEntry& other);
  ~LoginLaunchEntry();

  std::u16string name;
  std::u16string path;
  std::u16string scope;
  std::vector<std::u16string> args;
  bool enabled = true;
};

// The application's start-at-login settings, as scripts set them and as
// the system reports them. Plain copyable data: a copy's launch entries are
// its own.
struct LoginItemOptions {
  LoginItemOptions();
  LoginItemOptions(const LoginItemOptions& other);
  LoginItemOptions& operator=(const LoginItemOptions& other);
  ~LoginItemOptions();

  bool open_at_login = false;
  bool open_as_hidden = false;
  bool restore_state = false;
  bool opened_at_login = false;
  bool opened_as_hidden = false;
  std::u16string path;
  std::vector<std::u16string> args;
  bool enabled = true;
  std::u16string name;
  // Whether the executable itself is registered to start at login.
  bool executable_will_launch_at_login = false;
  std::vector<LoginLaunchEntry> launch_items;
};

// What the start-at-login getter is asked about: an executable (empty: the
// running one) and its arguments.
struct LoginItemQuery {
  LoginItemQuery();
  LoginItemQuery(const LoginItemQuery& other);
  ~LoginItemQuery();

  std::u16string path;
  std::vector<std::u16string> args;
};

}  // namespace vireo

#endif  // SRC_BROWSER_LOGIN_ITEM_OPTIONS_H_
