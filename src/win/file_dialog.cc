/*
 * Shows the shell's open and save dialogs and hands back the chosen file-system paths. Each dialog
 * is created, given its options and shared settings, shown modally and then read, all on one
 * thread. The synchronous entry points do this on the calling thread; the asynchronous ones send
 * the same work to a dialog thread and bring the result back to the UI thread, where promises and
 * callbacks are answered. COM references are released on each way out, and a failed step ends like
 * a cancelled dialog.
 */
#include "src/win/file_dialog.h"

#include <v8-object.h>

#include <string>
#include <tuple>
#include <utility>

#include "platform/base/files/file_util.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/win/app_user_model_id.h"
#include "platform/win/windows_path.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/script_dictionary.h"
#include "src/win/dialog_thread.h"
#include "src/win/win_names.h"

namespace vireo {
namespace {

namespace names = win_names;

// The open dialog always has these (FOS_FORCEFILESYSTEM, FOS_FILEMUSTEXIST);
// the save dialog these (FOS_OVERWRITEPROMPT, FOS_FORCEFILESYSTEM,
// FOS_PATHMUSTEXIST).
constexpr DWORD kOpenOptions = FOS_FORCEFILESYSTEM | FOS_FILEMUSTEXIST;
constexpr DWORD kSaveOptions =
    FOS_OVERWRITEPROMPT | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST;
// Pins the combined flag values: 0x40 | 0x1000 for opening and 0x2 | 0x40 | 0x800 for saving.
static_assert(kOpenOptions == 0x1040 && kSaveOptions == 0x842);

// Pairs one bit of the settings' properties with the shell option it turns on.
struct PropertyOption {
  int32_t property;
  DWORD option;
};
constexpr PropertyOption kOpenPropertyOptions[] = {
    {0x2, FOS_PICKFOLDERS},       {0x4, FOS_ALLOWMULTISELECT},
    {0x10, FOS_FORCESHOWHIDDEN},  {0x20, FOS_CREATEPROMPT},
    {0x100, FOS_DONTADDTORECENT},
};
// Kept apart from the open table because the same bit has another meaning here: 0x2 shows hidden
// files when saving but picks folders when opening.
constexpr PropertyOption kSavePropertyOptions[] = {
    {0x2, FOS_FORCESHOWHIDDEN},
    {0x10, FOS_DONTADDTORECENT},
};

// Adds to the base options those of each table row whose bit is set; bits without a row are
// ignored. For the open dialog, properties 0x6 give 0x1040 | 0x20 | 0x200 = 0x1260. The base
// options cannot be switched off by properties.
template <size_t N>
DWORD OptionsFor(DWORD base,
                 int32_t properties,
                 const PropertyOption (&table)[N]) {
  DWORD options = base;
  for (const PropertyOption& entry : table) {
    if (properties & entry.property) {
      options |= entry.option;
    }
  }
  return options;
}

bool IsSeparator(char16_t c) {
  return c == u'\\' || c == u'/';
}

// A drive letter then a separator, or a leading pair of separators.
bool IsAbsoluteWindowsPath(const std::u16string& path) {
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    return true;
  }
  // The separator after the colon is required, since "C:name" is relative to the drive's current
  // folder.
  return path.size() >= 3 && path[1] == u':' && IsSeparator(path[2]) &&
         ((path[0] >= u'A' && path[0] <= u'Z') ||
          (path[0] >= u'a' && path[0] <= u'z'));
}

// The last component by Windows rules, trailing separators ignored.
std::u16string BaseNameOf(std::u16string path) {
  // A lone separator is kept, so the loop cannot empty the string. "C:\docs\a.txt\" loses its last
  // separator and then yields "a.txt".
  while (path.size() > 1 && IsSeparator(path.back())) {
    path.pop_back();
  }
  const size_t last = path.find_last_of(u"\\/");
  return last == std::u16string::npos ? path : path.substr(last + 1);
}

// A folder the dialog opens in: the default path itself when it names one.
bool NamesFolder(const std::u16string& path) {
  // A path that starts with a slash is checked through the base library, any other through the
  // Windows path helpers. Both look at the disk, so this can block.
  const base::FilePath file_path = base::FilePath::FromUTF16Unsafe(path);
  if (!path.empty() && path[0] == u'/' ? base::DirectoryExists(file_path)
                                       : win::DirectoryExists(file_path)) {
    return true;
  }
  // A path that does not exist still counts as a folder when it ends in a separator, so "C:\new\"
  // is not offered as a file name.
  return !win::PathExists(path) && !path.empty() && IsSeparator(path.back());
}

void SetFileTypes(IFileDialog* dialog, const FileDialogSettings& settings) {
  // Owns the strings that the specs below point into. The specs are built only once this list is
  // complete, because growing it could move the strings and leave the pointers dangling.
  std::vector<std::pair<std::u16string, std::u16string>> texts;
  if (settings.filters.empty()) {
    texts.emplace_back(names::kAllFilesName, names::kAllFilesPattern);
  }
  for (const FileFilter& filter : settings.filters) {
    std::u16string pattern;
    // The extensions are joined into one pattern: "png" and "jpg" become "*.png;*.jpg". A filter
    // without extensions gets the all-files pattern instead.
    for (const std::string& extension : filter.second) {
      if (!pattern.empty()) {
        pattern += u';';
      }
      pattern += u"*." + base::UTF8ToUTF16(extension);
    }
    texts.emplace_back(base::UTF8ToUTF16(filter.first),
                       pattern.empty() ? names::kAllFilesPattern : pattern);
  }
  std::vector<COMDLG_FILTERSPEC> specs;
  for (const auto& [name, pattern] : texts) {
    specs.push_back({name.c_str(), pattern.c_str()});
  }
  dialog->SetFileTypes(static_cast<UINT>(specs.size()), specs.data());
  // Selects the first filter that is not the all-files one and takes the default extension from
  // its first pattern: "*.png;*.jpg" is cut to "*.png", then to "png". When there is no such
  // filter, neither the type nor the extension is set.
  for (size_t i = 0; i < texts.size(); ++i) {
    const std::u16string& pattern = texts[i].second;
    if (pattern == names::kAllFilesPattern) {
      continue;
    }
    // The shell counts file types from one.
    dialog->SetFileTypeIndex(static_cast<UINT>(i + 1));
    const std::u16string first = pattern.substr(0, pattern.find(u';'));
    dialog->SetDefaultExtension(first.substr(2).c_str());
    return;
  }
}

// Sets the folder the dialog opens in. A relative or empty path, or a folder the shell cannot
// resolve, leaves the dialog's own choice in place. For a file path such as "C:\docs\a.txt" the
// parent "C:\docs" is used.
void SetFolder(IFileDialog* dialog, const std::u16string& path) {
  // A Windows path, or an absolute one of this machine.
  if (!IsAbsoluteWindowsPath(path) && (path.empty() || path[0] != u'/')) {
    return;
  }
  const base::FilePath file_path = base::FilePath::FromUTF16Unsafe(path);
  const std::u16string folder = NamesFolder(path) ? path
                                : path[0] == u'/'
                                    ? file_path.DirName().AsUTF16Unsafe()
                                    : win::DirName(file_path).AsUTF16Unsafe();
  IShellItem* item = nullptr;
  if (FAILED(SHCreateItemFromParsingName(folder.c_str(), nullptr, &item))) {
    return;
  }
  dialog->SetFolder(item);
  item->Release();
}

// The chosen item's file-system path, its text freed.
bool ReadPath(IShellItem* item, base::FilePath* path) {
  // The shell allocates this text and the caller must free it, which is done once it has been
  // copied into the path. An item without a file-system path fails here.
  LPWSTR text = nullptr;
  if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &text))) {
    return false;
  }
  *path = base::FilePath::FromUTF16Unsafe(text);
  CoTaskMemFree(text);
  return true;
}

// Runs the whole open dialog on the current thread and appends the chosen paths. On failure
// midway, paths read earlier stay in the list, so callers must go by the return value.
bool OpenWithOwner(const FileDialogSettings& settings,
                   HWND owner,
                   std::vector<base::FilePath>* paths) {
  IFileOpenDialog* dialog = nullptr;
  if (FAILED(CreateFileOpenDialog(&dialog))) {
    return false;
  }
  // Releases the dialog on every return. The item array's releaser is declared later and therefore
  // runs first.
  struct Releaser {
    IFileOpenDialog* dialog;
    ~Releaser() { dialog->Release(); }
  } releaser{dialog};
  // This replaces the dialog's default options, so the base set has to name each one that is
  // wanted.
  dialog->SetOptions(
      OptionsFor(kOpenOptions, settings.properties, kOpenPropertyOptions));
  ApplyFileDialogSettings(dialog, settings);
  // Show blocks until the dialog closes and reports a cancel as a failure too, so both take this
  // return.
  if (FAILED(dialog->Show(owner))) {
    return false;
  }
  IShellItemArray* items = nullptr;
  if (FAILED(dialog->GetResults(&items))) {
    return false;
  }
  struct ArrayReleaser {
    IShellItemArray* items;
    ~ArrayReleaser() { items->Release(); }
  } array_releaser{items};
  DWORD count = 0;
  if (FAILED(items->GetCount(&count))) {
    return false;
  }
  paths->reserve(paths->size() + count);
  for (DWORD i = 0; i < count; ++i) {
    IShellItem* item = nullptr;
    if (FAILED(items->GetItemAt(i, &item))) {
      return false;
    }
    base::FilePath path;
    const bool read = ReadPath(item, &path);
    item->Release();
    if (!read) {
      return false;
    }
    paths->push_back(std::move(path));
  }
  return true;
}

// Follows the same steps as the open dialog, but reads a single item, since a save has one target.
std::optional<base::FilePath> SaveWithOwner(const FileDialogSettings& settings,
                                            HWND owner) {
  IFileSaveDialog* dialog = nullptr;
  if (FAILED(CreateFileSaveDialog(&dialog))) {
    return std::nullopt;
  }
  struct Releaser {
    IFileSaveDialog* dialog;
    ~Releaser() { dialog->Release(); }
  } releaser{dialog};
  dialog->SetOptions(
      OptionsFor(kSaveOptions, settings.properties, kSavePropertyOptions));
  ApplyFileDialogSettings(dialog, settings);
  if (FAILED(dialog->Show(owner))) {
    return std::nullopt;
  }
  IShellItem* item = nullptr;
  if (FAILED(dialog->GetResult(&item))) {
    return std::nullopt;
  }
  base::FilePath path;
  const bool read = ReadPath(item, &path);
  item->Release();
  if (!read) {
    return std::nullopt;
  }
  return path;
}

// The copy a dialog thread gets: the owner's handle goes beside it.
FileDialogSettings WithoutParent(const FileDialogSettings& settings) {
  FileDialogSettings copy = settings;
  copy.parent_window = nullptr;
  return copy;
}

// Bundles the outcome with the paths, because a dialog task hands a single value to its reply.
struct OpenResult {
  bool chosen = false;
  std::vector<base::FilePath> paths;
};

void SettleOpenDialogPromise(PendingPromise promise, OpenResult result) {
  PromiseResolutionScope scope(promise);
  v8::Isolate* isolate = promise.isolate();
  std::vector<std::u16string> paths;
  for (const base::FilePath& path : result.paths) {
    paths.push_back(path.AsUTF16Unsafe());
  }
  // A dialog that failed while its items were read may have left some paths; a canceled result
  // must not show them.
  if (!result.chosen) {
    paths.clear();
  }
  ScriptDictionary object = ScriptDictionary::CreateEmpty(isolate);
  object.Set(names::kCanceled, !result.chosen);
  object.SetValue(names::kFilePaths, ConvertWideStringListToV8(isolate, paths));
  // The outcome of resolving is dropped on purpose, as there is nobody left to report it to.
  std::ignore =
      promise.ResolverHandle()->Resolve(scope.context(), object.GetHandle());
}

void SettleSaveDialogPromise(PendingPromise promise,
                             std::optional<base::FilePath> path) {
  PromiseResolutionScope scope(promise);
  v8::Isolate* isolate = promise.isolate();
  ScriptDictionary object = ScriptDictionary::CreateEmpty(isolate);
  object.Set(names::kCanceled, !path.has_value());
  // The path property is set in both cases, with an empty string when nothing was chosen.
  object.SetValue(
      names::kFilePath,
      ConvertWideStringToV8(isolate, path ? path->AsUTF16Unsafe() : u""));
  std::ignore =
      promise.ResolverHandle()->Resolve(scope.context(), object.GetHandle());
}

}  // namespace

bool RunOpenFileDialog(const FileDialogSettings& settings,
                       std::vector<base::FilePath>* paths) {
  return OpenWithOwner(settings, settings.parent_window, paths);
}

std::optional<base::FilePath> RunSaveFileDialog(
    const FileDialogSettings& settings) {
  return SaveWithOwner(settings, settings.parent_window);
}

void RunOpenFileDialogAsync(const FileDialogSettings& settings,
                            PendingPromise promise) {
  // The task gets its own copy of the settings, with the owner window passed separately. The
  // promise is bound into the reply alone, so it stays on the UI thread.
  RunOnDialogThread<OpenResult>(
      base::BindOnce(
          [](const FileDialogSettings& settings, HWND owner) {
            OpenResult result;
            result.chosen = OpenWithOwner(settings, owner, &result.paths);
            return result;
          },
          WithoutParent(settings), settings.parent_window),
      base::BindOnce(&SettleOpenDialogPromise, std::move(promise)));
}

void RunSaveFileDialogAsync(const FileDialogSettings& settings,
                            PendingPromise promise) {
  RunOnDialogThread<std::optional<base::FilePath>>(
      base::BindOnce(&SaveWithOwner, WithoutParent(settings),
                     settings.parent_window),
      base::BindOnce(&SettleSaveDialogPromise, std::move(promise)));
}

// The task's result already has the callback's type, so the callback serves directly as the reply.
void RunSaveFileDialogAsync(const FileDialogSettings& settings,
                            SaveFileDialogCallback callback) {
  RunOnDialogThread<std::optional<base::FilePath>>(
      base::BindOnce(&SaveWithOwner, WithoutParent(settings),
                     settings.parent_window),
      std::move(callback));
}

void RunOpenFileDialogAsync(const FileDialogSettings& settings,
                            OpenFileDialogCallback callback) {
  RunOnDialogThread<OpenResult>(
      base::BindOnce(
          [](const FileDialogSettings& settings, HWND owner) {
            OpenResult result;
            result.chosen = OpenWithOwner(settings, owner, &result.paths);
            return result;
          },
          WithoutParent(settings), settings.parent_window),
      base::BindOnce(
          [](OpenFileDialogCallback callback, OpenResult result) {
            std::move(callback).Run(
                result.chosen ? std::make_optional(std::move(result.paths))
                              : std::nullopt);
          },
          std::move(callback)));
}

// Must run before the dialog is shown. The default path is split between two setters:
// "C:\docs\a.txt" gives the file name "a.txt" here and the folder "C:\docs" at the end.
void ApplyFileDialogSettings(IFileDialog* dialog,
                             const FileDialogSettings& settings) {
  const std::u16string path = settings.default_path.AsUTF16Unsafe();
  // When the path names a folder the file name is cleared, so the folder's own name does not
  // appear in the name field.
  dialog->SetFileName(NamesFolder(path) ? u"" : BaseNameOf(path).c_str());
  // An empty title or button label leaves the shell's own localized text in place.
  if (!settings.title.empty()) {
    dialog->SetTitle(base::UTF8ToUTF16(settings.title).c_str());
  }
  if (!settings.button_label.empty()) {
    dialog->SetOkButtonLabel(base::UTF8ToUTF16(settings.button_label).c_str());
  }
  SetFileTypes(dialog, settings);
  SetFolder(dialog, path);
}

}  // namespace vireo
