// The Windows pieces of the application lifecycle: the about panel, the
// emoji panel and the executable's defaults.

#include <utility>

#include "platform/base/base_paths.h"
#include "platform/base/files/file_path.h"
#include "platform/base/functional/callback_helpers.h"
#include "platform/base/path_service.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/threading/thread_restrictions.h"
#include "platform/ui/events/keycodes/keyboard_code_conversion_win.h"
#include "platform/win/input.h"
#include "src/browser/about_panel_names.h"
#include "src/browser/app_lifecycle.h"
#include "src/browser/executable_version_info.h"
#include "src/common/application_info.h"
#include "src/common/product_info.h"

namespace vireo {
namespace {

namespace names = about_panel_names;

// Collects the name, version and further lines shown in the about panel, passes them with an icon
// to a stored callback, and opens the system emoji panel through simulated key presses. Product
// data starts in CreateExecutableVersionInfo and reaches both the default version and the panel
// text, where the stored options override it. The panel is put together anew at each
// ShowAboutPanel, so options count only if SetAboutPanelOptions ran before it.
INPUT KeyInput(ui::KeyboardCode code, DWORD flags) {
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = ui::WindowsKeyCodeForKeyboardCode(code);
  input.ki.dwFlags = flags;
  return input;
}

}  // namespace

// The strings come from the product constants; the path lookup only decides whether there is a
// result, so callers must expect null.
std::unique_ptr<ExecutableVersionInfo> CreateExecutableVersionInfo() {
  base::ScopedAllowBlocking allow_blocking;
  base::FilePath executable;
  if (!base::PathService::Get(base::FILE_EXE, &executable)) {
    return nullptr;
  }
  auto info = std::make_unique<ExecutableVersionInfo>();
  info->product_name = base::UTF8ToUTF16(kProductName);
  info->product_version = base::UTF8ToUTF16(kProductVersion);
  return info;
}

std::string GetDefaultAppVersion() {
  std::unique_ptr<ExecutableVersionInfo> info = CreateExecutableVersionInfo();
  return info ? base::UTF16ToUTF8(info->product_version)
              : names::kFallbackVersion;
}

std::string GetDefaultAppName() {
  return GetExecutableProductName();
}

std::string AppLifecycle::GetAboutPanelText() const {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  base::Value::Dict dictionary;
  if (std::unique_ptr<ExecutableVersionInfo> info =
          CreateExecutableVersionInfo()) {
    dictionary.Set(names::kApplicationName,
                   base::UTF16ToUTF8(info->product_name));
    dictionary.Set(names::kApplicationVersion,
                   base::UTF16ToUTF8(info->product_version));
  }
  // Merged after the defaults so that an option wins: a product name "A" and an option name "B"
  // show "B". Merge consumes its argument, hence the clone of the stored options.
  dictionary.Merge(about_panel_options_.Clone());
  std::string text;
  // This list fixes the order of the lines; a key that is absent or holds no string adds none.
  for (const char* key : {names::kApplicationName, names::kApplicationVersion,
                          names::kCopyright, names::kCredits}) {
    if (const std::string* line = dictionary.FindString(key)) {
      text += *line + names::kLineEnd;
    }
  }
  return text;
}

void AppLifecycle::ShowAboutPanel() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (about_panel_shower_) {
    about_panel_shower_.Run(GetAboutPanelText(), GetAboutPanelIcon());
  }
}

gfx::ImageSkia AppLifecycle::GetAboutPanelIcon() const {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  const std::string* path = about_panel_options_.FindString(names::kIconPath);
  if (!path || !image_loader_) {
    return gfx::ImageSkia();
  }
  // The loader reads the file on this thread, which may otherwise disallow blocking.
  base::ScopedAllowBlocking allow_blocking;
  return image_loader_.Run(base::FilePath::FromUTF8Unsafe(*path));
}

void AppLifecycle::SetAboutPanelOptions(base::Value::Dict options) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Replaces the whole set: a key missing from the new options falls back to its default.
  about_panel_options_ = std::move(options);
}

void AppLifecycle::ShowEmojiPanel() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Windows opens the panel on Win+period, so period must go down before Win comes up. Flags of 0
  // mean a key press.
  const INPUT inputs[] = {
      KeyInput(ui::VKEY_LWIN, 0),
      KeyInput(ui::VKEY_OEM_PERIOD, 0),
      KeyInput(ui::VKEY_LWIN, KEYEVENTF_KEYUP),
      KeyInput(ui::VKEY_OEM_PERIOD, KEYEVENTF_KEYUP),
  };
  SendInput(static_cast<UINT>(std::size(inputs)), inputs, sizeof(INPUT));
}

}  // namespace vireo
