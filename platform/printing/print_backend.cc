#include "platform/printing/print_backend.h"

#include <cups/cups.h>

#include <mutex>
#include <optional>
#include <utility>

namespace printing {
namespace {

struct ControlledAnswer {
  PrinterList printers;
  mojom::ResultCode result;
};

std::mutex& AnswerLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}

std::optional<ControlledAnswer>& Answer() {
  static std::optional<ControlledAnswer>* answer =
      new std::optional<ControlledAnswer>;
  return *answer;
}

constexpr char kPrinterInfo[] = "printer-info";
constexpr char kPrinterMakeAndModel[] = "printer-make-and-model";

}  // namespace

// static
scoped_refptr<PrintBackend> PrintBackend::CreateInstance(
    const std::string& locale) {
  return scoped_refptr<PrintBackend>(new PrintBackend(locale));
}

PrintBackend::PrintBackend(const std::string& locale) : locale_(locale) {}
PrintBackend::~PrintBackend() = default;

mojom::ResultCode PrintBackend::EnumeratePrinters(PrinterList* printers) {
  {
    std::lock_guard<std::mutex> guard(AnswerLock());
    if (Answer()) {
      printers->insert(printers->end(), Answer()->printers.begin(),
                       Answer()->printers.end());
      return Answer()->result;
    }
  }
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  // No destination is a failure only when the scheduler said so.
  const bool failed = count == 0 && cupsLastError() > IPP_STATUS_OK_CONFLICTING;
  for (int i = 0; i < count; ++i) {
    const cups_dest_t& dest = dests[i];
    PrinterBasicInfo info;
    info.printer_name = dest.name;
    if (dest.instance) {
      info.printer_name += std::string("/") + dest.instance;
    }
    for (int j = 0; j < dest.num_options; ++j) {
      info.options[dest.options[j].name] = dest.options[j].value;
    }
    auto display = info.options.find(kPrinterInfo);
    info.display_name =
        display != info.options.end() && !display->second.empty()
            ? display->second
            : info.printer_name;
    auto model = info.options.find(kPrinterMakeAndModel);
    if (model != info.options.end()) {
      info.printer_description = model->second;
    }
    printers->push_back(std::move(info));
  }
  cupsFreeDests(count, dests);
  return failed ? mojom::ResultCode::kFailed : mojom::ResultCode::kSuccess;
}

#if defined(VIREO_TESTING)
void SetPrintersForTesting(const PrinterList& printers,
                           mojom::ResultCode result) {
  std::lock_guard<std::mutex> guard(AnswerLock());
  Answer() = ControlledAnswer{printers, result};
}

void ClearPrintersForTesting() {
  std::lock_guard<std::mutex> guard(AnswerLock());
  Answer().reset();
}
#endif

}  // namespace printing
