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
  // The print system's default destination.
  bool is_default = false;
};
using PrinterList = std::vector<PrinterBasicInfo>;

// A job handed to a printer: the destination, its title, the IPP options
// and the document (PDF bytes).
struct PrintJob {
  std::string printer_name;
  std::string title;
  std::map<std::string, std::string> options;
  std::string document;
};

// The printers of the machine, through the print system (CUPS). Any thread
// that may block; one backend per use.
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

  // The default destination's name, "" when there is none.
  mojom::ResultCode GetDefaultPrinterName(std::string* name);
  // Whether `name` ("printer" or "printer/instance") is a destination.
  bool IsValidPrinter(const std::string& name);
  // The destination's default resolution in dots per inch; false when it
  // has none or is unknown.
  bool GetDefaultResolution(const std::string& name, int* x, int* y);
  // Submits `job` as one PDF document; the print system's job id on
  // success.
  mojom::ResultCode SubmitJob(const PrintJob& job, int* job_id);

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
// While printers are set: the default query's result, each printer's
// resolution from its "printer-resolution-default" option ("600x600dpi"),
// and jobs kept here, answered with `result`.
void SetDefaultQueryResultForTesting(mojom::ResultCode result);
void SetJobResultForTesting(mojom::ResultCode result);
std::vector<PrintJob> TakeJobsForTesting();
#endif

}  // namespace printing

#endif  // PLATFORM_PRINTING_PRINT_BACKEND_H_
