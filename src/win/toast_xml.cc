/*
 * Builds the XML text of a toast from a title, a message, an icon path, a timeout type and a
 * silence flag. The inputs first settle three choices (reminder, image, one or two texts), and the
 * elements are then written in document order, each closed before its parent. The writer works in
 * UTF-8; the finished text loses its declaration line and is returned as UTF-16.
 */
#include "src/win/toast_xml.h"

#include <string_view>

#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/xml/xml_writer.h"
#include "platform/ui/base/l10n/l10n_util.h"
#include "src/common/product_strings.h"
#include "src/win/win_names.h"

namespace vireo {
namespace {

// The writer's declaration line, line break included.
constexpr std::string_view kDeclaration = "<?xml version=\"1.0\"?>\n";
static_assert(kDeclaration.size() == 22);

}  // namespace

std::u16string BuildToastXml(const std::u16string& title,
                             const std::u16string& message,
                             const base::FilePath& icon_path,
                             const std::u16string& timeout_type,
                             bool silent) {
  // Only the exact word "never" makes a reminder, which adds the scenario here and a dismiss
  // button further down.
  const bool reminder = timeout_type == u"never";
  const bool image = !icon_path.empty();
  const bool two_texts = !title.empty() && !message.empty();

  XmlWriter writer;
  writer.StartWriting();
  writer.StartElement("toast");
  if (reminder) {
    // Attributes go to the element opened last, so this must come before "visual" is started.
    writer.AddAttribute("scenario", "reminder");
  }
  writer.StartElement("visual");
  writer.StartElement("binding");
  if (image) {
    // The template has to agree with the elements written below: one or two texts, with or without
    // an image.
    writer.AddAttribute("template", two_texts
                                        ? win_names::kToastImageAndTwoTexts
                                        : win_names::kToastImageAndText);
  } else {
    writer.AddAttribute("template", two_texts ? win_names::kToastTwoTexts
                                              : win_names::kToastText);
  }
  if (two_texts) {
    writer.StartElement("text");
    writer.AddAttribute("id", "1");
    writer.AppendElementContent(base::UTF16ToUTF8(title));
    writer.EndElement();
    writer.StartElement("text");
    writer.AddAttribute("id", "2");
    writer.AppendElementContent(base::UTF16ToUTF8(message));
    writer.EndElement();
  } else {
    // With at most one text filled, the title is preferred: title "Mail" and an empty message give
    // the single text "Mail". If both are empty, the placeholder stands in.
    const std::u16string& text = !title.empty() ? title : message;
    writer.StartElement("text");
    writer.AddAttribute("id", "1");
    writer.AppendElementContent(text.empty()
                                    ? std::string(win_names::kToastPlaceholder)
                                    : base::UTF16ToUTF8(text));
    writer.EndElement();
  }
  if (image) {
    writer.StartElement("image");
    writer.AddAttribute("id", "1");
    writer.AddAttribute("placement", "appLogoOverride");
    writer.AddAttribute("hint-crop", "none");
    writer.AddAttribute("src", icon_path.AsUTF8Unsafe());
    writer.EndElement();
  }
  writer.EndElement();  // binding
  writer.EndElement();  // visual
  if (reminder) {
    writer.StartElement("actions");
    writer.StartElement("action");
    // The system itself handles this button and closes the toast.
    writer.AddAttribute("activationType", "system");
    writer.AddAttribute("arguments", "dismiss");
    writer.AddAttribute("content", base::UTF16ToUTF8(l10n_util::GetStringUTF16(
                                       kNotificationDismissLabel)));
    writer.EndElement();
    writer.EndElement();
  }
  if (silent) {
    writer.StartElement("audio");
    writer.AddAttribute("silent", "true");
    writer.EndElement();
  }
  writer.EndElement();  // toast
  writer.StopWriting();

  std::string text = writer.GetWrittenString();
  // The cut happens only on an exact match of all 22 characters, so a differently written start is
  // left whole.
  if (std::string_view(text).starts_with(kDeclaration)) {
    text.erase(0, kDeclaration.size());
  }
  return base::UTF8ToUTF16(text);
}

}  // namespace vireo
