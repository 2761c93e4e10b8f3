#ifndef PLATFORM_PRINTING_PRINT_SETTINGS_H_
#define PLATFORM_PRINTING_PRINT_SETTINGS_H_

#include <map>
#include <string>

#include "platform/base/values.h"
#include "platform/printing/print_to_pdf.h"

namespace printing {

// The keys of a print-settings dictionary.
inline constexpr char kSettingSilent[] = "silent";
inline constexpr char kSettingShouldPrintBackgrounds[] =
    "shouldPrintBackgrounds";
inline constexpr char kSettingMarginsType[] = "marginsType";
inline constexpr char kSettingMarginsCustom[] = "marginsCustom";
inline constexpr char kSettingMarginTop[] = "marginTop";
inline constexpr char kSettingMarginBottom[] = "marginBottom";
inline constexpr char kSettingMarginLeft[] = "marginLeft";
inline constexpr char kSettingMarginRight[] = "marginRight";
inline constexpr char kSettingColor[] = "color";
inline constexpr char kSettingLandscape[] = "landscape";
inline constexpr char kSettingScaleFactor[] = "scaleFactor";
inline constexpr char kSettingPagesPerSheet[] = "pagesPerSheet";
inline constexpr char kSettingCollate[] = "collate";
inline constexpr char kSettingCopies[] = "copies";
inline constexpr char kSettingHeaderFooterEnabled[] = "headerFooterEnabled";
inline constexpr char kSettingHeaderFooterTitle[] = "title";
inline constexpr char kSettingHeaderFooterURL[] = "url";
inline constexpr char kSettingPrinterType[] = "printerType";
inline constexpr char kSettingShouldPrintSelectionOnly[] =
    "shouldPrintSelectionOnly";
inline constexpr char kSettingRasterizePdf[] = "rasterizePDF";
inline constexpr char kSettingPageRange[] = "pageRange";
inline constexpr char kSettingPageRangeFrom[] = "from";
inline constexpr char kSettingPageRangeTo[] = "to";
inline constexpr char kSettingDuplexMode[] = "duplex";
inline constexpr char kSettingMediaSize[] = "mediaSize";
inline constexpr char kSettingMediaSizeHeightMicrons[] = "height_microns";
inline constexpr char kSettingMediaSizeWidthMicrons[] = "width_microns";
inline constexpr char kSettingsImageableAreaLeftMicrons[] =
    "imageable_area_left_microns";
inline constexpr char kSettingsImageableAreaBottomMicrons[] =
    "imageable_area_bottom_microns";
inline constexpr char kSettingsImageableAreaRightMicrons[] =
    "imageable_area_right_microns";
inline constexpr char kSettingsImageableAreaTopMicrons[] =
    "imageable_area_top_microns";
inline constexpr char kSettingMediaSizeIsDefault[] = "is_default";
inline constexpr char kSettingDpiHorizontal[] = "dpiHorizontal";
inline constexpr char kSettingDpiVertical[] = "dpiVertical";
inline constexpr char kSettingDeviceName[] = "deviceName";

// Values of the enumerated settings.
enum class MarginType : int {
  kDefault = 0,
  kNone = 1,
  kPrintableArea = 2,
  kCustom = 3,
};
enum class ColorModel : int { kGray = 1, kColor = 2 };
enum class DuplexMode : int { kSimplex = 0, kLongEdge = 1, kShortEdge = 2 };
enum class PrinterType : int { kPdf = 0, kExtension = 1, kLocal = 2 };

// The PDF a settings dictionary prints: paper from the media size (A4 when
// absent), margins by type (custom ones in CSS pixels, 96 an inch), scale
// from the percentage, backgrounds, landscape; a header showing `title`
// and a footer showing `url` when enabled. The options go through
// `print_to_pdf::GetPrintPagesParams` like any PDF's.
print_to_pdf::PdfOptions SettingsToPdfOptions(
    const base::Value::Dict& settings);

// The print system's job options of a settings dictionary: copies,
// collation, orientation, sides, colour mode, page ranges, media, number
// up and resolution.
std::map<std::string, std::string> SettingsToJobOptions(
    const base::Value::Dict& settings);

}  // namespace printing

#endif  // PLATFORM_PRINTING_PRINT_SETTINGS_H_
