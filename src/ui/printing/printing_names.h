#ifndef SRC_UI_PRINTING_PRINTING_NAMES_H_
#define SRC_UI_PRINTING_PRINTING_NAMES_H_

#include <string_view>

namespace vireo::printing_names {

// The linked-binding name, also the module's name on require('vireo'), and
// its one function.
inline constexpr char kModuleName[] = "printing";
inline constexpr char kGetPrinterListAsync[] = "getPrinterListAsync";
static_assert(std::string_view(kGetPrinterListAsync).size() == 19);

// Keys of a printer object, in the order they are set.
inline constexpr char kName[] = "name";
inline constexpr char kDisplayName[] = "displayName";
inline constexpr char kDescription[] = "description";
inline constexpr char kOptions[] = "options";
static_assert(std::string_view(kName).size() == 4);
static_assert(std::string_view(kDisplayName).size() == 11);
static_assert(std::string_view(kDescription).size() == 11);
static_assert(std::string_view(kOptions).size() == 7);

// Info-level log line of a failed enumeration.
inline constexpr char kEnumerationFailed[] = "Failed to enumerate printers";
static_assert(std::string_view(kEnumerationFailed).size() == 28);

// Printer resolution's failures and its logged default query.
inline constexpr char kInvalidDeviceName[] = "Invalid deviceName provided";
inline constexpr char kDefaultPrinterQueryFailed[] =
    "Failed to get the default printer.";
inline constexpr char kNoPrinterAvailable[] =
    "No printer is available for printing";
static_assert(std::string_view(kInvalidDeviceName).size() == 27);
static_assert(std::string_view(kDefaultPrinterQueryFailed).size() == 34);
static_assert(std::string_view(kNoPrinterAvailable).size() == 36);

// Logged when a renderer asks for settings or to print while a PDF job
// of the contents runs; it is answered locally.
inline constexpr char kBusyWithPdfJob[] = "Printing is busy with a PDF job";
static_assert(std::string_view(kBusyWithPdfJob).size() == 31);

// Bad-message texts of the print preview requests: there is no preview.
inline constexpr char kSetupPreviewRefused[] =
    "Setting up a print preview is refused.";
inline constexpr char kShowPreviewRefused[] =
    "Showing a scripted preview is refused";
inline constexpr char kPreviewRefused[] = "Print previews are not supported";
static_assert(std::string_view(kSetupPreviewRefused).size() == 38);
static_assert(std::string_view(kShowPreviewRefused).size() == 37);
static_assert(std::string_view(kPreviewRefused).size() == 32);

// A print's failures after its printer was found.
inline constexpr char kPrintCancelled[] = "cancelled";
inline constexpr char kPrintContentsClosed[] = "closed";
inline constexpr char kPrintNoFrame[] = "Cannot print the page: no frame";
inline constexpr char kPrintSettingsInvalid[] = "Invalid print settings: ";
inline constexpr char kPrintJobRefused[] = "The printer did not take the job";
inline constexpr char kPrintJobDenied[] = "Not allowed to print on the printer";

}  // namespace vireo::printing_names

#endif  // SRC_UI_PRINTING_PRINTING_NAMES_H_
