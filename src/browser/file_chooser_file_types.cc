/*
 * Turns the accept list of a file input into the filter data of an open dialog. One loop gathers
 * the extensions of the entries into a single filter, remembers the description of a media family
 * and counts the entries that added something. That count and the family then decide between no
 * filters, a filter with a description and one without.
 */
#include "src/browser/file_chooser_file_types.h"

#include "platform/base/strings/string_util.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/network/net/base/mime_util.h"
#include "platform/ui/base/l10n/l10n_util.h"
#include "platform/ui/base/resource/built_in_strings.h"

namespace vireo {

std::unique_ptr<ui::SelectFileDialog::FileTypeInfo> GetFileTypesFromAcceptType(
    const std::vector<std::u16string>& accept_types) {
  auto empty = std::make_unique<ui::SelectFileDialog::FileTypeInfo>();
  if (accept_types.empty()) {
    return empty;
  }
  auto info = std::make_unique<ui::SelectFileDialog::FileTypeInfo>();
  info->include_all_files = true;
  info->extensions.resize(1);
  // Stays valid through the loop because the outer vector is not resized again.
  std::vector<std::string>& extensions = info->extensions.back();
  int description_id = 0;
  size_t valid_type_count = 0;
  for (const std::u16string& accept_type : accept_types) {
    const size_t old_size = extensions.size();
    if (!accept_type.empty() && accept_type.front() == u'.') {
      // The extension as the page wrote it, letter case kept.
      extensions.push_back(
          base::UTF16ToUTF8(std::u16string_view(accept_type).substr(1)));
    } else if (base::IsStringASCII(accept_type)) {
      const std::string mime_type = base::UTF16ToASCII(accept_type);
      if (mime_type == "image/*") {
        description_id = ui::kIdsImageFiles;
      } else if (mime_type == "audio/*") {
        description_id = ui::kIdsAudioFiles;
      } else if (mime_type == "video/*") {
        description_id = ui::kIdsVideoFiles;
      }
      net::GetExtensionsForMimeType(mime_type, &extensions);
    }
    if (extensions.size() > old_size) {
      // An entry counts only when it made the list grow; a MIME type without known extensions does
      // not.
      ++valid_type_count;
    }
  }
  if (valid_type_count == 0) {
    return empty;
  }
  // Several types, or one naming several extensions without a family, are
  // described as a custom set.
  if (valid_type_count > 1 || (description_id == 0 && extensions.size() > 1)) {
    description_id = ui::kIdsCustomFiles;
  }
  if (description_id != 0) {
    info->extension_description_overrides.push_back(
        l10n_util::GetStringUTF16(description_id));
  }
  return info;
}

}  // namespace vireo
