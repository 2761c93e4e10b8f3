/*
 * Lists printers, looks up defaults and submits PDF jobs through CUPS. Each query and the job
 * submission first looks, under a mutex, for a controlled answer that tests can set; when there is
 * one it decides the result and CUPS is not called. The lock is released before any CUPS call.
 * Destinations are named "printer/instance", joined when names are handed out and split again when
 * a caller passes one back.
 */
#include "platform/printing/print_backend.h"

#include <cups/cups.h>

#include <cstdio>
#include <mutex>
#include <optional>
#include <utility>

namespace printing {
namespace {

// What the backend answers in place of CUPS. SetPrintersForTesting initializes it by position, so
// `printers` and `result` must stay the first two fields, in this order.
struct ControlledAnswer {
  PrinterList printers;
  mojom::ResultCode result;
  mojom::ResultCode default_result = mojom::ResultCode::kSuccess;
  mojom::ResultCode job_result = mojom::ResultCode::kSuccess;
  std::vector<PrintJob> jobs;
  int last_job_id = 0;
};

std::mutex& AnswerLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}

// Callers hold AnswerLock() for as long as they use the reference or anything reached through it.
// An empty optional means that CUPS is asked.
std::optional<ControlledAnswer>& Answer() {
  static std::optional<ControlledAnswer>* answer =
      new std::optional<ControlledAnswer>;
  return *answer;
}

constexpr char kPrinterInfo[] = "printer-info";
constexpr char kPrinterMakeAndModel[] = "printer-make-and-model";
constexpr char kPrinterResolution[] = "printer-resolution";
constexpr char kPrinterResolutionDefault[] = "printer-resolution-default";

// "printer/instance" as the print system's two names.
std::pair<std::string, std::string> SplitDestinationName(
    const std::string& name) {
  // The first slash divides the name: "office/draft" gives "office" and "draft", while "office"
  // gives an empty instance.
  const size_t slash = name.find('/');
  if (slash == std::string::npos) {
    return {name, std::string()};
  }
  return {name.substr(0, slash), name.substr(slash + 1)};
}

// "600x600dpi" or "300dpi"; false for anything else.
bool ParseResolution(const std::string& text, int* x, int* y) {
  int horizontal = 0;
  int vertical = 0;
  char unit[4] = {};
  // "600x300dpi" fills all three fields. "300dpi" stops at the missing "x" with one field, so the
  // second scan reads 300 and "dpi" and uses 300 both ways. "600x600" reaches the second scan as
  // 600 and "x60", and the unit check refuses it. `%3s` leaves room for the terminator in `unit`.
  if (std::sscanf(text.c_str(), "%dx%d%3s", &horizontal, &vertical, unit) !=
      3) {
    if (std::sscanf(text.c_str(), "%d%3s", &horizontal, unit) != 2) {
      return false;
    }
    vertical = horizontal;
  }
  if (std::string(unit) != "dpi") {
    return false;
  }
  *x = horizontal;
  *y = vertical;
  return true;
}

// Needs AnswerLock() held and an answer set. It does not lock by itself, as the mutex is not
// recursive, and the pointer it returns is good only while the caller keeps the lock.
const PrinterBasicInfo* FindControlled(const std::string& name) {
  for (const PrinterBasicInfo& printer : Answer()->printers) {
    if (printer.printer_name == name) {
      return &printer;
    }
  }
  return nullptr;
}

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
      // Printers are appended to what the list already holds, and are handed over even when the
      // controlled result is a failure.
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
    info.is_default = dest.is_default != 0;
    // Names and values are copied into strings here, since cupsFreeDests() below releases the
    // originals.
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

mojom::ResultCode PrintBackend::GetDefaultPrinterName(std::string* name) {
  name->clear();
  {
    std::lock_guard<std::mutex> guard(AnswerLock());
    if (Answer()) {
      if (Answer()->default_result != mojom::ResultCode::kSuccess) {
        return Answer()->default_result;
      }
      for (const PrinterBasicInfo& printer : Answer()->printers) {
        if (printer.is_default) {
          *name = printer.printer_name;
          break;
        }
      }
      // Having no default printer is not an error: the result is success with an empty name.
      return mojom::ResultCode::kSuccess;
    }
  }
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  // An empty list with a good status is a success without a default. The status is read at once,
  // before another CUPS call can change it.
  const bool failed = count == 0 && cupsLastError() > IPP_STATUS_OK_CONFLICTING;
  // With null names cupsGetDest() looks for the default destination. It points into `dests`, so
  // the name is copied before the list is freed.
  if (const cups_dest_t* dest = cupsGetDest(nullptr, nullptr, count, dests)) {
    *name = dest->name;
    if (dest->instance) {
      *name += std::string("/") + dest->instance;
    }
  }
  cupsFreeDests(count, dests);
  return failed ? mojom::ResultCode::kFailed : mojom::ResultCode::kSuccess;
}

bool PrintBackend::IsValidPrinter(const std::string& name) {
  {
    std::lock_guard<std::mutex> guard(AnswerLock());
    if (Answer()) {
      return FindControlled(name) != nullptr;
    }
  }
  if (name.empty()) {
    return false;
  }
  auto [printer, instance] = SplitDestinationName(name);
  // A null instance, not an empty string, asks for the destination itself.
  cups_dest_t* dest =
      cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.c_str(),
                       instance.empty() ? nullptr : instance.c_str());
  cupsFreeDests(dest ? 1 : 0, dest);
  return dest != nullptr;
}

bool PrintBackend::GetDefaultResolution(const std::string& name,
                                        int* x,
                                        int* y) {
  {
    std::lock_guard<std::mutex> guard(AnswerLock());
    if (Answer()) {
      const PrinterBasicInfo* printer = FindControlled(name);
      if (!printer) {
        return false;
      }
      // Controlled printers carry the resolution as text under the "-default" name, whereas
      // cupsFindDestDefault() below takes the plain attribute name and returns a typed value.
      auto option = printer->options.find(kPrinterResolutionDefault);
      return option != printer->options.end() &&
             ParseResolution(option->second, x, y);
    }
  }
  auto [printer, instance] = SplitDestinationName(name);
  cups_dest_t* dest =
      cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.c_str(),
                       instance.empty() ? nullptr : instance.c_str());
  if (!dest) {
    return false;
  }
  bool found = false;
  if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
    ipp_attribute_t* attribute =
        cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, kPrinterResolution);
    // A default of another type, or none, leaves `found` false and the outputs unset. The
    // attribute belongs to `info`, so it is read before cupsFreeDestInfo().
    if (attribute && ippGetValueTag(attribute) == IPP_TAG_RESOLUTION) {
      ipp_res_t units = IPP_RES_PER_INCH;
      int vertical = 0;
      const int horizontal = ippGetResolution(attribute, 0, &vertical, &units);
      // Dots per centimetre become dots per inch by 2.54 in whole numbers. Multiplying first keeps
      // the precision, and the division rounds down: 118 * 254 / 100 gives 299.
      if (units == IPP_RES_PER_CM) {
        *x = horizontal * 254 / 100;
        *y = vertical * 254 / 100;
      } else {
        *x = horizontal;
        *y = vertical;
      }
      found = true;
    }
    cupsFreeDestInfo(info);
  }
  cupsFreeDests(1, dest);
  return found;
}

mojom::ResultCode PrintBackend::SubmitJob(const PrintJob& job, int* job_id) {
  *job_id = 0;
  {
    std::lock_guard<std::mutex> guard(AnswerLock());
    if (Answer()) {
      if (Answer()->job_result != mojom::ResultCode::kSuccess) {
        return Answer()->job_result;
      }
      // Only accepted jobs are recorded and numbered, the first as 1, so 0 still means no job.
      Answer()->jobs.push_back(job);
      *job_id = ++Answer()->last_job_id;
      return mojom::ResultCode::kSuccess;
    }
  }
  auto [printer, instance] = SplitDestinationName(job.printer_name);
  cups_option_t* options = nullptr;
  int option_count = 0;
  for (const auto& [key, value] : job.options) {
    // cupsAddOption() may move the array and returns the new count, so both are carried from one
    // round to the next.
    option_count =
        cupsAddOption(key.c_str(), value.c_str(), option_count, &options);
  }
  const int id = cupsCreateJob(CUPS_HTTP_DEFAULT, printer.c_str(),
                               job.title.c_str(), option_count, options);
  cupsFreeOptions(option_count, options);
  // CUPS reports a job it did not create as id 0. A forbidden status is told apart, so that the
  // caller can see that access was denied.
  if (id == 0) {
    return cupsLastError() == IPP_STATUS_ERROR_FORBIDDEN
               ? mojom::ResultCode::kAccessDenied
               : mojom::ResultCode::kFailed;
  }
  bool written =
      cupsStartDocument(CUPS_HTTP_DEFAULT, printer.c_str(), id,
                        job.title.c_str(), CUPS_FORMAT_PDF,
                        1) == HTTP_STATUS_CONTINUE &&
      cupsWriteRequestData(CUPS_HTTP_DEFAULT, job.document.data(),
                           job.document.size()) == HTTP_STATUS_CONTINUE;
  // Finishing also closes a document whose write failed.
  written =
      cupsFinishDocument(CUPS_HTTP_DEFAULT, printer.c_str()) == IPP_STATUS_OK &&
      written;
  // The job already exists at this point, so it is cancelled rather than left in the queue without
  // its document. `*job_id` is still 0.
  if (!written) {
    cupsCancelJob2(CUPS_HTTP_DEFAULT, printer.c_str(), id, 0);
    return mojom::ResultCode::kFailed;
  }
  *job_id = id;
  return mojom::ResultCode::kSuccess;
}

#if defined(VIREO_TESTING)
void SetPrintersForTesting(const PrinterList& printers,
                           mojom::ResultCode result) {
  std::lock_guard<std::mutex> guard(AnswerLock());
  // An answer already in place keeps its recorded jobs, job counter and other results; only the
  // printers and their result change.
  if (Answer()) {
    Answer()->printers = printers;
    Answer()->result = result;
  } else {
    Answer() = ControlledAnswer{printers, result};
  }
}

// Without an answer in place this does nothing, so SetPrintersForTesting has to come first. The
// same holds for SetJobResultForTesting.
void SetDefaultQueryResultForTesting(mojom::ResultCode result) {
  std::lock_guard<std::mutex> guard(AnswerLock());
  if (Answer()) {
    Answer()->default_result = result;
  }
}

void SetJobResultForTesting(mojom::ResultCode result) {
  std::lock_guard<std::mutex> guard(AnswerLock());
  if (Answer()) {
    Answer()->job_result = result;
  }
}

std::vector<PrintJob> TakeJobsForTesting() {
  std::lock_guard<std::mutex> guard(AnswerLock());
  std::vector<PrintJob> jobs;
  if (Answer()) {
    // The swap empties the record, so each job is returned once. The job counter is not reset, and
    // later ids go on from there.
    jobs.swap(Answer()->jobs);
  }
  return jobs;
}

// Drops the whole answer, with its recorded jobs and job counter, and later calls go to CUPS
// again.
void ClearPrintersForTesting() {
  std::lock_guard<std::mutex> guard(AnswerLock());
  Answer().reset();
}
#endif

}  // namespace printing
