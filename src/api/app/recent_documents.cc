/*
 * Adds files to the shell's recent documents, clears them and lists them. Listing finds the user's
 * recent-items folder, collects the names of its shortcut files, sorts them and resolves each one
 * through a COM shell link. ResolveShortcutTarget does not initialize COM itself, so its caller
 * must have done so, as GetRecentDocuments does.
 */
#include "src/api/app/recent_documents.h"

#include <dirent.h>

#include <algorithm>

#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/threading/thread_restrictions.h"
#include "platform/base/win/scoped_com_initializer.h"
#include "platform/win/app_user_model_id.h"
#include "platform/win/file_operation.h"
#include "platform/win/recent_documents.h"
#include "src/api/app/app_identity.h"

namespace vireo {
namespace {

// The shell link's target buffer, in UTF-16 units.
constexpr int kTargetChars = 260;

bool IsLinkFile(const std::string& name) {
  // Without this check, size() - 4 would wrap around for a short name and substr would throw.
  if (name.size() < 4) {
    return false;
  }
  std::string tail = name.substr(name.size() - 4);
  std::transform(tail.begin(), tail.end(), tail.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return tail == ".lnk";
}

}  // namespace

void RecordRecentDocument(const base::FilePath& path) {
  IShellItem* item = nullptr;
  if (FAILED(SHCreateItemFromParsingName(path.AsUTF16Unsafe().c_str(), nullptr,
                                         &item))) {
    return;
  }
  const std::u16string app_id = GetProcessAppId();
  // The structure holds bare pointers, so app_id and item must both outlive the call below; the
  // item is released only after it.
  const SHARDAPPIDINFO info = {item, app_id.c_str()};
  SHAddToRecentDocs(SHARD_APPIDINFO, &info);
  item->Release();
}

void ClearRecentDocuments() {
  // Null in place of an item asks the shell to empty the list.
  SHAddToRecentDocs(SHARD_APPIDINFO, nullptr);
}

std::string ResolveShortcutTarget(const std::u16string& path) {
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                              &link))) {
    return {};
  }
  std::string target;
  IPersistFile* persist = nullptr;
  if (SUCCEEDED(link->QueryInterface(&persist))) {
    WCHAR buffer[kTargetChars] = {};
    if (SUCCEEDED(persist->Load(path.c_str(), STGM_READ)) &&
        SUCCEEDED(link->GetPath(buffer, kTargetChars, nullptr, 0))) {
      const std::u16string text(buffer);
      // One unit of 0x80 or above drops the whole target instead of altering it: an é (0xE9)
      // anywhere in the path gives an empty result.
      if (std::all_of(text.begin(), text.end(),
                      [](char16_t c) { return c < 0x80; })) {
        target = base::UTF16ToUTF8(text);
      }
    }
    persist->Release();
  }
  link->Release();
  return target;
}

std::vector<std::string> GetRecentDocuments() {
  base::ScopedAllowBlocking allow_blocking;
  // The shell-link object lives in an apartment.
  base::win::ScopedCOMInitializer com;
  std::vector<std::string> documents;
  LPWSTR folder_text = nullptr;
  if (FAILED(SHGetKnownFolderPath(FOLDERID_Recent, 0, nullptr, &folder_text)) ||
      !folder_text) {
    return documents;
  }
  const std::u16string folder(folder_text);
  // The path was copied into folder above, so the shell's buffer can go.
  CoTaskMemFree(folder_text);
  DIR* dir = opendir(base::UTF16ToUTF8(folder).c_str());
  if (!dir) {
    return documents;
  }
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) {
    // Only known directories are excluded, so entries whose type the file system reports as
    // unknown still count.
    if (entry->d_type != DT_DIR && IsLinkFile(entry->d_name)) {
      names.push_back(entry->d_name);
    }
  }
  closedir(dir);
  // In the order of their names, as the platform's file system lists them.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::string target =
        ResolveShortcutTarget(folder + u"/" + base::UTF8ToUTF16(name));
    // Two shortcuts to the same file give two entries, since targets are not compared.
    if (!target.empty()) {
      documents.push_back(std::move(target));
    }
  }
  return documents;
}

}  // namespace vireo
