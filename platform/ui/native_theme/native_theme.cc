#include "platform/ui/native_theme/native_theme.h"

#include "platform/base/no_destructor.h"

namespace ui {

// static
NativeTheme* NativeTheme::GetInstanceForNativeUi() {
  // `NoDestructor` needs a public constructor, so keep the storage here.
  struct Holder {
    NativeTheme theme;
  };
  static base::NoDestructor<Holder> holder;
  return &holder->theme;
}

}  // namespace ui
