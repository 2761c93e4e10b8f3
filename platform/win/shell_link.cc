/*
 * Stores a shell link as a small text file: a magic line, then one key=value line per field.
 * SaveShellLink builds the whole text in memory before it opens the file, and LoadShellLink passes
 * each line after the magic to ReadLine. Both refuse to work on a thread that has joined no COM
 * apartment, and both find the file through LinkFileFor. The keys written in one and read in the
 * other must stay in step, since an unknown key makes the load fail.
 */
#include "platform/win/shell_link.h"

#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>

#include "platform/base/platform_journal.h"
#include "platform/base/strings/string_number_conversions.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/win/com_apartment.h"
#include "platform/win/last_error.h"
#include "platform/win/win_util.h"
#include "platform/win/windows_path.h"

namespace win {
namespace {

constexpr std::string_view kMagic = "VireoShellLink 1";
constexpr std::string_view kNoPropertyStore = "propertyStore=none";

// Keeps a value on one line, as the reader splits the file at line ends. The percent sign is
// escaped as well, so that text which already looks like an escape survives: "50%" and a line feed
// become "50%25%0A". Working byte by byte is sound because UTF-8 uses no ASCII bytes inside longer
// sequences.
std::string Escape(const std::u16string& value) {
  std::string escaped;
  for (char c : base::UTF16ToUTF8(value)) {
    if (c == '%') {
      escaped += "%25";
    } else if (c == '\r') {
      escaped += "%0D";
    } else if (c == '\n') {
      escaped += "%0A";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

std::u16string Unescape(std::string_view value) {
  std::string text;
  for (size_t i = 0; i < value.size(); ++i) {
    // One pass from left to right undoes Escape exactly: "%250A" gives "%0A" and not a line feed.
    // A percent sign that starts none of the three escapes is copied as it is.
    if (value.substr(i, 3) == "%25") {
      text += '%';
    } else if (value.substr(i, 3) == "%0D") {
      text += '\r';
    } else if (value.substr(i, 3) == "%0A") {
      text += '\n';
    } else {
      text += value[i];
      continue;
    }
    // Skips two of the escape's three characters; the loop's own step takes the third.
    i += 2;
  }
  return base::UTF8ToUTF16(text);
}

bool InApartment() {
  return base::win::GetComApartmentTypeForCurrentThread() !=
         base::win::ComApartmentType::kNone;
}

// Reads one "key=value" line into `link`; false for an unknown key or a
// value that does not read.
bool ReadLine(std::string_view line, ShellLinkData* link) {
  // Compared as a whole line first, because split at its '=' it would give a key that is not known
  // below.
  if (line == kNoPropertyStore) {
    link->has_property_store = false;
    return true;
  }
  // The first '=' ends the key, so a value may contain more: "arguments=--a=b" gives "--a=b".
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) {
    return false;
  }
  const std::string_view key = line.substr(0, equals);
  const std::string_view value = line.substr(equals + 1);
  std::u16string* text = nullptr;
  if (key == "path") {
    text = &link->path;
  } else if (key == "arguments") {
    text = &link->arguments;
  } else if (key == "workingDirectory") {
    text = &link->working_directory;
  } else if (key == "description") {
    text = &link->description;
  } else if (key == "iconLocation") {
    text = &link->icon_location;
  } else if (key == "appUserModelId") {
    text = &link->app_user_model_id;
  } else if (key == "iconIndex") {
    return base::StringToInt(value, &link->icon_index);
  } else if (key == "toastActivatorClsid") {
    // Stored braced, as the property store shows it.
    if (value.size() != 38 || value.front() != '{' || value.back() != '}') {
      return false;
    }
    // Without the braces 36 of the 38 characters remain, the form UuidFromStringA takes. The copy
    // supplies the terminator it needs, which a view into the line lacks.
    std::string bare(value.substr(1, 36));
    return UuidFromStringA(reinterpret_cast<RPC_CSTR>(bare.data()),
                           &link->toast_activator_clsid) == RPC_S_OK;
  } else {
    return false;
  }
  *text = Unescape(value);
  return true;
}

// The file behind `path`: a Windows path through the drive map, or an
// absolute path of this machine as it is (the known folders answer those).
std::optional<std::string> LinkFileFor(LPCWSTR path) {
  if (!path) {
    return std::nullopt;
  }
  if (path[0] == u'/') {
    return base::UTF16ToUTF8(path);
  }
  return HostPathFor(path);
}

}  // namespace

HRESULT SaveShellLink(LPCWSTR path, const ShellLinkData& link) {
  if (!InApartment()) {
    return CO_E_NOTINITIALIZED;
  }
  std::optional<std::string> host = LinkFileFor(path);
  if (!host) {
    return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
  }
  base::PlatformJournal::Record("shell.SaveShellLink(" +
                                base::UTF16ToUTF8(path) + ")");
  std::ostringstream out;
  out << kMagic << '\n';
  auto put = [&out](const char* key, const std::u16string& value) {
    // An empty field gets no line, and loading then leaves that field as a fresh ShellLinkData has
    // it.
    if (!value.empty()) {
      out << key << '=' << Escape(value) << '\n';
    }
  };
  put("path", link.path);
  put("arguments", link.arguments);
  put("workingDirectory", link.working_directory);
  put("description", link.description);
  put("iconLocation", link.icon_location);
  out << "iconIndex=" << link.icon_index << '\n';
  // The app id and activator belong to the property store, so without one they are not written,
  // even when the link has them set.
  if (!link.has_property_store) {
    out << kNoPropertyStore << '\n';
  } else {
    put("appUserModelId", link.app_user_model_id);
    if (link.toast_activator_clsid != GUID_NULL) {
      put("toastActivatorClsid",
          base::win::WStringFromGUID(link.toast_activator_clsid));
    }
  }
  std::ofstream file(*host, std::ios::binary | std::ios::trunc);
  file << out.str();
  // Closing flushes the buffer, so a write error such as a full disk may show only now; the stream
  // must be tested after this.
  file.close();
  return file ? S_OK : E_FAIL;
}

HRESULT LoadShellLink(LPCWSTR path, ShellLinkData* link) {
  if (!InApartment()) {
    return CO_E_NOTINITIALIZED;
  }
  std::optional<std::string> host = LinkFileFor(path);
  std::ifstream file;
  if (host) {
    file.open(*host, std::ios::binary);
  }
  if (!file) {
    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  }
  std::string line;
  if (!std::getline(file, line) || line != kMagic) {
    return E_FAIL;
  }
  // Filled apart from the caller's link, which therefore stays untouched when a later line fails.
  // When a key appears twice, the last one counts.
  ShellLinkData read;
  while (std::getline(file, line)) {
    if (!line.empty() && !ReadLine(line, &read)) {
      return E_FAIL;
    }
  }
  *link = std::move(read);
  return S_OK;
}

}  // namespace win
