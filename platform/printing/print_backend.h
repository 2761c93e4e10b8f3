#ifndef PLATFORM_PRINTING_PRINT_BACKEND_H_
#define PLATFORM_PRINTING_PRINT_BACKEND_H_

#include <map>
#include <string>
#include <vector>

#include "platform/base/memory/ref_counted.h"
#include "platform/base/memory/scoped_refptr.h"

namespace printing {

namespace mojom {
enum class ResultCode : int {
  kSuccess = 0,
  kFailed = 1,
  kAccessDenied = 2,
};
}  // namespace mojom

struct PrinterBasicInfo {
  std::string printer_name;
  std::string display_name;
  std::string printer_description;
  std::map<std::string, std::string> options;
};
using PrinterList = std::vector<PrinterBasicInfo>;

// The printers of the machine, through the print system (CUPS): creation and
// enumeration only. Any thread that may block; one backend per use.
class PrintBackend : public base::RefCountedThreadSafe<PrintBackend> {
 public:
  static scoped_refptr<PrintBackend> CreateInstance(const std::string& locale);

  PrintBackend(const PrintBackend&) = delete;
  PrintBackend& operator=(const PrintBackend&) = delete;

  // Appends one record per destination: its name, the display name
  // ("printer-info", else the name), the description
  // ("printer-make-and-model") and all its options. A failure may leave
  // part of the list.
  mojom::ResultCode EnumeratePrinters(PrinterList* printers);

  const std::string& locale() const { return locale_; }

 private:
  friend class base::RefCountedThreadSafe<PrintBackend>;
  explicit PrintBackend(const std::string& locale);
  ~PrintBackend();

  const std::string locale_;
};

#if defined(VIREO_TESTING)
// Every backend answers `printers` and `result` until cleared.
void SetPrintersForTesting(const PrinterList& printers,
                           mojom::ResultCode result);
void ClearPrintersForTesting();
#endif

}  // namespace printing

#endif  // PLATFORM_PRINTING_PRINT_BACKEND_H_
