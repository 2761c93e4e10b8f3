#ifndef SRC_WIN_TOAST_XML_H_
#define SRC_WIN_TOAST_XML_H_

#include <string>

#include "platform/base/files/file_path.h"

namespace vireo {

// The platform's toast document for a notification without a document of
// its own: one or two texts, the icon file when there is one, a reminder
// with a dismiss button for the timeout type "never", and silent audio.
std::u16string BuildToastXml(const std::u16string& title,
                             const std::u16string& message,
                             const base::FilePath& icon_path,
                             const std::u16string& timeout_type,
                             bool silent);

}  // namespace vireo

#endif  // SRC_WIN_TOAST_XML_H_
