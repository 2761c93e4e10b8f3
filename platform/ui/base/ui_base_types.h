#ifndef PLATFORM_UI_BASE_UI_BASE_TYPES_H_
#define PLATFORM_UI_BASE_UI_BASE_TYPES_H_

namespace ui {

// What opened a menu.
enum MenuSourceType {
  MENU_SOURCE_NONE = 0,
  MENU_SOURCE_MOUSE = 1,
  MENU_SOURCE_KEYBOARD = 2,
};

}  // namespace ui

#endif  // PLATFORM_UI_BASE_UI_BASE_TYPES_H_
