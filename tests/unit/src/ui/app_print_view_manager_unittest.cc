#include "src/ui/printing/app_print_view_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/base/strings/utf_string_conversions.h"
#include "platform/printing/print_backend.h"

namespace vireo {
namespace {

printing::PrinterBasicInfo Printer(const std::string& name,
                                   const std::string& resolution = "",
                                   bool is_default = false) {
  printing::PrinterBasicInfo info;
  info.printer_name = name;
  info.display_name = name;
  info.is_default = is_default;
  if (!resolution.empty()) {
    info.options["printer-resolution-default"] = resolution;
  }
  return info;
}

class PrinterResolutionTest : public testing::Test {
 protected:
  void TearDown() override { printing::ClearPrintersForTesting(); }
};

TEST_F(PrinterResolutionTest, TheDestinationsResolutionElse300) {
  printing::SetPrintersForTesting(
      {Printer("pair", "600x300dpi"), Printer("one", "1200dpi"),
       Printer("odd", "0x-5dpi"), Printer("dots", "100x100dpc"),
       Printer("plain")},
      printing::mojom::ResultCode::kSuccess);
  const std::pair<const char*, std::pair<int, int>> cases[] = {
      {"pair", {600, 300}}, {"one", {1200, 1200}}, {"odd", {0, 0}},
      {"dots", {300, 300}}, {"plain", {300, 300}}, {"unknown", {300, 300}},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(GetPrinterDpi(base::UTF8ToUTF16(name)), expected) << name;
  }
}

TEST_F(PrinterResolutionTest, NamesResolveToAPrinterOrAReason) {
  struct Case {
    const char* what;
    printing::PrinterList printers;
    printing::mojom::ResultCode result;
    const char* requested;
    const char* device;
    const char* error;
  } cases[] = {
      {"default",
       {Printer("A"), Printer("P1", "", true)},
       printing::mojom::ResultCode::kSuccess,
       "",
       "P1",
       ""},
      {"first without a default",
       {Printer("A"), Printer("B")},
       printing::mojom::ResultCode::kSuccess,
       "",
       "A",
       ""},
      {"none",
       {},
       printing::mojom::ResultCode::kSuccess,
       "",
       "",
       "No printer is available for printing"},
      {"failed enumeration",
       {Printer("A")},
       printing::mojom::ResultCode::kFailed,
       "",
       "",
       "Failed to enumerate printers"},
      {"valid name",
       {Printer("A"), Printer("B")},
       printing::mojom::ResultCode::kSuccess,
       "B",
       "B",
       ""},
      {"invalid name",
       {Printer("A")},
       printing::mojom::ResultCode::kSuccess,
       "Z",
       "",
       "Invalid deviceName provided"},
  };
  for (const Case& c : cases) {
    printing::SetPrintersForTesting(c.printers, c.result);
    PrinterNameResult result =
        ResolvePrinterDeviceName(base::UTF8ToUTF16(c.requested));
    EXPECT_EQ(base::UTF16ToUTF8(result.device_name), c.device) << c.what;
    EXPECT_EQ(result.error, c.error) << c.what;
  }
}

}  // namespace
}  // namespace vireo
