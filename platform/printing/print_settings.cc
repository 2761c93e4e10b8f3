/*
 * Turns a print-settings dictionary into two separate results: the PDF options that lay out the
 * pages, and the string options that accompany the job to the printer. The two converters keep no
 * state and share one reading of the paper size, so the PDF and the job's media agree. Page
 * ranges, copies, sides, colour and pages per sheet reach only the job options, while margins,
 * scale, backgrounds and the header and footer reach only the PDF options. A missing key takes a
 * default or leaves its option out, and neither conversion reports an error.
 */
#include "platform/printing/print_settings.h"

#include <optional>
#include <string>
#include <string_view>

namespace printing {
namespace {

constexpr double kMicronsPerInch = 25400;
constexpr double kCssPixelsPerInch = 96;

// `text` as HTML text.
std::string Escape(std::string_view text) {
  // One pass over the input, so the ampersand of an entity just written is not escaped a second
  // time.
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The text ends up inside an HTML template, so it is escaped first; a tag in a title then shows as
// plain characters instead of becoming an element.
std::string Band(std::string_view text) {
  return "<div style=\"font-size:10px;margin:0 0.4in\">" + Escape(text) +
         "</div>";
}

// The media size in microns, A4 when the settings have none.
void MediaSize(const base::Value::Dict& settings, int* width, int* height) {
  *width = 210000;
  *height = 297000;
  // A4 is already stored, so returning here keeps it, and a dictionary with only one of the two
  // lengths keeps A4's value for the other.
  const base::Value::Dict* media = settings.FindDict(kSettingMediaSize);
  if (!media) {
    return;
  }
  *width = media->FindInt(kSettingMediaSizeWidthMicrons).value_or(*width);
  *height = media->FindInt(kSettingMediaSizeHeightMicrons).value_or(*height);
}

// The media as a self-describing name of the print system.
std::string MediaName(int width, int height) {
  // Matched to the exact micron; a size even slightly off gets a custom name below.
  if (width == 210000 && height == 297000) {
    return "iso_a4_210x297mm";
  }
  if (width == 215900 && height == 279400) {
    return "na_letter_8.5x11in";
  }
  // Integer division keeps whole millimetres: 100000 by 150000 microns gives
  // "custom_100x150mm_100x150mm", the size serving as both the name and the dimensions.
  const std::string size =
      std::to_string(width / 1000) + "x" + std::to_string(height / 1000) + "mm";
  return "custom_" + size + "_" + size;
}

}  // namespace

print_to_pdf::PdfOptions SettingsToPdfOptions(
    const base::Value::Dict& settings) {
  print_to_pdf::PdfOptions options;
  int width = 0;
  int height = 0;
  // The paper is set even without a media size, so the 8.5 x 11 default of `GetPrintPagesParams`
  // does not apply here: A4's 210000 microns become about 8.27 inches.
  MediaSize(settings, &width, &height);
  options.paper_width = width / kMicronsPerInch;
  options.paper_height = height / kMicronsPerInch;
  options.landscape = settings.FindBool(kSettingLandscape).value_or(false);
  options.print_background =
      settings.FindBool(kSettingShouldPrintBackgrounds).value_or(false);
  // Dividing by 100.0 keeps the fraction, so 150 becomes 1.5. The range is not checked here: 5
  // becomes 0.05, which `GetPrintPagesParams` refuses.
  options.scale = settings.FindInt(kSettingScaleFactor).value_or(100) / 100.0;
  switch (static_cast<MarginType>(
      settings.FindInt(kSettingMarginsType).value_or(0))) {
    case MarginType::kNone:
    case MarginType::kPrintableArea:
      options.margin_top = options.margin_bottom = options.margin_left =
          options.margin_right = 0.0;
      break;
    case MarginType::kCustom: {
      const base::Value::Dict* custom =
          settings.FindDict(kSettingMarginsCustom);
      // 48 CSS pixels become 0.5 inch. A missing side, or a missing custom dictionary, counts as 0
      // rather than as the default margin.
      auto side = [&](const char* key) {
        return (custom ? custom->FindInt(key).value_or(0) : 0) /
               kCssPixelsPerInch;
      };
      options.margin_top = side(kSettingMarginTop);
      options.margin_bottom = side(kSettingMarginBottom);
      options.margin_left = side(kSettingMarginLeft);
      options.margin_right = side(kSettingMarginRight);
      break;
    }
    // Margins left unset become 0.4 inch in `GetPrintPagesParams`. A number outside the enum
    // matches no case and ends the same way.
    case MarginType::kDefault:
      break;
  }
  if (settings.FindBool(kSettingHeaderFooterEnabled).value_or(false)) {
    const std::string* title = settings.FindString(kSettingHeaderFooterTitle);
    const std::string* url = settings.FindString(kSettingHeaderFooterURL);
    options.display_header_footer = true;
    options.header_template = Band(title ? *title : std::string());
    options.footer_template = Band(url ? *url : std::string());
  }
  return options;
}

std::map<std::string, std::string> SettingsToJobOptions(
    const base::Value::Dict& settings) {
  std::map<std::string, std::string> job;
  job["copies"] = std::to_string(settings.FindInt(kSettingCopies).value_or(1));
  job["multiple-document-handling"] =
      settings.FindBool(kSettingCollate).value_or(true)
          ? "separate-documents-collated-copies"
          : "separate-documents-uncollated-copies";
  // IPP numbers the orientations: 3 is portrait, 4 is landscape.
  job["orientation-requested"] =
      settings.FindBool(kSettingLandscape).value_or(false) ? "4" : "3";
  switch (static_cast<DuplexMode>(
      settings.FindInt(kSettingDuplexMode).value_or(0))) {
    case DuplexMode::kLongEdge:
      job["sides"] = "two-sided-long-edge";
      break;
    case DuplexMode::kShortEdge:
      job["sides"] = "two-sided-short-edge";
      break;
    default:
      job["sides"] = "one-sided";
  }
  job["print-color-mode"] =
      settings.FindInt(kSettingColor)
                  .value_or(static_cast<int>(ColorModel::kColor)) ==
              static_cast<int>(ColorModel::kGray)
          ? "monochrome"
          : "color";
  // Entries that are not dictionaries or lack either bound are skipped. The rest are joined as
  // written, so 1 to 3 and 5 to 5 give "1-3,5-5"; if none remain, the option is left out instead
  // of being sent empty.
  if (const base::Value::List* ranges = settings.FindList(kSettingPageRange)) {
    std::string text;
    for (const base::Value& range : *ranges) {
      const base::Value::Dict* pages = range.GetIfDict();
      if (!pages) {
        continue;
      }
      std::optional<int> from = pages->FindInt(kSettingPageRangeFrom);
      std::optional<int> to = pages->FindInt(kSettingPageRangeTo);
      if (!from || !to) {
        continue;
      }
      text += (text.empty() ? "" : ",") + std::to_string(*from) + "-" +
              std::to_string(*to);
    }
    if (!text.empty()) {
      job["page-ranges"] = text;
    }
  }
  int width = 0;
  int height = 0;
  MediaSize(settings, &width, &height);
  job["media"] = MediaName(width, height);
  const int pages_per_sheet =
      settings.FindInt(kSettingPagesPerSheet).value_or(1);
  if (pages_per_sheet > 1) {
    job["number-up"] = std::to_string(pages_per_sheet);
  }
  std::optional<int> x = settings.FindInt(kSettingDpiHorizontal);
  std::optional<int> y = settings.FindInt(kSettingDpiVertical);
  // Both directions must be present and positive, otherwise no resolution is requested. The form
  // matches "600x600dpi".
  if (x && y && *x > 0 && *y > 0) {
    job["printer-resolution"] =
        std::to_string(*x) + "x" + std::to_string(*y) + "dpi";
  }
  return job;
}

}  // namespace printing
