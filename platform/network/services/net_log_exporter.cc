/*
 * Writes a JSON log piece by piece under one lock: Start writes the constants and opens the events
 * array, AddEvent appends to it, and FinishLocked closes it and the file. Whether the file is
 * valid is the sign of logging that the methods test. AddTransferData turns libcurl's debug data
 * into parameters, filtered by the capture mode, and passes them to AddEvent. Stopping is final,
 * even when it comes before the start.
 */
#include "platform/network/services/net_log_exporter.h"

#include <curl/curl.h>

#include <utility>

#include "platform/base/base64.h"
#include "platform/base/json/json_writer.h"
#include "platform/base/strings/string_util.h"
#include "platform/network/net/base/net_errors.h"

namespace network {
namespace {

// Event types by id, in id order.
constexpr const char* kEventTypes[] = {
    NetLogExporter::kRequestAlive, NetLogExporter::kCurlText,
    NetLogExporter::kSendHeaders,  NetLogExporter::kReadHeaders,
    NetLogExporter::kBytesSent,    NetLogExporter::kBytesReceived,
};

// The id is the position in kEventTypes, the same number BuildConstants publishes, so readers can
// map it back to a name. A type not in the table gives -1.
int EventTypeId(std::string_view type) {
  for (size_t i = 0; i < std::size(kEventTypes); ++i) {
    if (type == kEventTypes[i]) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Headers whose values only the sensitive capture modes show.
bool IsSensitiveHeader(std::string_view name) {
  for (const char* sensitive :
       {"cookie", "set-cookie", "set-cookie2", "authorization",
        "proxy-authorization", "www-authenticate", "proxy-authenticate"}) {
    if (base::EqualsCaseInsensitiveASCII(name, sensitive)) {
      return true;
    }
  }
  return false;
}

// A head's lines, the values of sensitive ones hidden unless `show`.
base::Value::List HeaderLines(std::string_view head, bool show) {
  base::Value::List lines;
  while (!head.empty()) {
    const size_t end = head.find('\n');
    std::string_view line = head.substr(0, end);
    // A last line without a newline ends the loop by leaving the head empty.
    head = end == std::string_view::npos ? std::string_view()
                                         : head.substr(end + 1);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    // Skips the blank line that ends a head.
    if (line.empty()) {
      continue;
    }
    const size_t colon = line.find(':');
    if (!show && colon != std::string_view::npos &&
        IsSensitiveHeader(line.substr(0, colon))) {
      // The count covers all after the colon, the space included: "Cookie: a=b" has 11 characters
      // with the colon at 6, so 11 - 6 - 1 = 4 bytes are reported.
      lines.Append(std::string(line.substr(0, colon)) + ": [" +
                   std::to_string(line.size() - colon - 1) +
                   " bytes were stripped]");
      continue;
    }
    lines.Append(std::string(line));
  }
  return lines;
}

}  // namespace

// static
base::Value::Dict NetLogExporter::BuildConstants(base::Value::Dict client) {
  // The log's own keys are set after the client's, so they replace client entries of the same
  // name.
  base::Value::Dict constants = std::move(client);
  base::Value::Dict types;
  for (size_t i = 0; i < std::size(kEventTypes); ++i) {
    types.Set(kEventTypes[i], static_cast<int>(i));
  }
  constants.Set("logEventTypes", std::move(types));
  base::Value::Dict sources;
  sources.Set(kUrlRequestSource, 0);
  constants.Set("logSourceType", std::move(sources));
  base::Value::Dict phases;
  phases.Set("PHASE_NONE", kPhaseNone);
  phases.Set("PHASE_BEGIN", kPhaseBegin);
  phases.Set("PHASE_END", kPhaseEnd);
  constants.Set("logEventPhase", std::move(phases));
  return constants;
}

NetLogExporter::NetLogExporter() = default;
NetLogExporter::~NetLogExporter() = default;

int NetLogExporter::Start(base::File file,
                          base::Value::Dict constants,
                          CaptureMode mode,
                          uint64_t max_file_size) {
  base::AutoLock hold(lock_);
  if (file_.IsValid()) {
    return net::ERR_UNEXPECTED;
  }
  if (!file.IsValid()) {
    return net::ERR_INVALID_ARGUMENT;
  }
  // Nothing sets stopped_ back to false, so a start after any stop ends in ERR_ABORTED.
  const bool stopped = stopped_;
  file_ = std::move(file);
  mode_ = mode;
  max_size_ = max_file_size;
  written_ = 0;
  events_ = 0;
  full_ = false;
  start_ = base::TimeTicks::Now();
  constants.Set("logCaptureMode", static_cast<int>(mode));
  std::string json;
  base::JSONWriter::Write(base::Value(std::move(constants)), &json);
  // Leaves the object and its events array open for AddEvent and FinishLocked. These bytes count
  // toward the size limit.
  WriteLocked("{\"constants\":" + json + ",\n\"events\": [\n");
  if (stopped) {
    // Stopped while its file was being made (at quit, say): the file is
    // still a whole log.
    FinishLocked(base::Value::Dict());
    return net::ERR_ABORTED;
  }
  return net::OK;
}

int NetLogExporter::Stop(base::Value::Dict extra) {
  base::AutoLock hold(lock_);
  // Set even without a file, so that a Start still to come sees it.
  stopped_ = true;
  if (!file_.IsValid()) {
    // Stopped before it started: nothing to finish yet.
    return net::OK;
  }
  FinishLocked(std::move(extra));
  return net::OK;
}

void NetLogExporter::FinishLocked(base::Value::Dict extra) {
  std::string json;
  base::JSONWriter::Write(base::Value(std::move(extra)), &json);
  // The closing part goes whatever the limit: the file always parses.
  const std::string tail = "\n],\n\"polledData\":" + json + "}\n";
  file_.WriteAtCurrentPos(tail.data(), static_cast<int>(tail.size()));
  // Closing makes file_ invalid, which turns later AddEvent calls into no-ops.
  file_.Close();
}

bool NetLogExporter::IsLogging() const {
  base::AutoLock hold(lock_);
  return file_.IsValid();
}

NetLogExporter::CaptureMode NetLogExporter::capture_mode() const {
  base::AutoLock hold(lock_);
  return mode_;
}

void NetLogExporter::WriteLocked(std::string_view text) {
  file_.WriteAtCurrentPos(text.data(), static_cast<int>(text.size()));
  written_ += text.size();
}

void NetLogExporter::AddEvent(std::string_view type,
                              uint64_t source_id,
                              int phase,
                              base::Value::Dict params) {
  base::AutoLock hold(lock_);
  if (!file_.IsValid() || full_) {
    return;
  }
  base::Value::Dict event;
  event.Set("type", EventTypeId(type));
  base::Value::Dict source;
  // base::Value has no 64-bit integer, so the id goes as a double, exact up to 2^53.
  source.Set("id", static_cast<double>(source_id));
  source.Set("type", 0);
  event.Set("source", std::move(source));
  event.Set("phase", phase);
  // Milliseconds since Start, written as a string.
  event.Set("time",
            std::to_string((base::TimeTicks::Now() - start_).InMilliseconds()));
  if (!params.empty()) {
    event.Set("params", std::move(params));
  }
  std::string json;
  // The option writes whole doubles without a fraction, so source id 7 appears as 7 and not 7.0.
  base::JSONWriter::WriteWithOptions(
      base::Value(std::move(event)),
      base::JSONWriter::OPTIONS_OMIT_DOUBLE_TYPE_PRESERVATION, &json);
  // The comma leads each event but the first, so the array never ends in a stray one, whichever
  // event turns out to be last.
  const std::string text = (events_ ? ",\n" : "") + json;
  // Past the limit no event goes; the closing part still does.
  if (max_size_ && written_ + text.size() > max_size_) {
    // With a limit of 1000 and 950 written, a text of 51 bytes sets this. It stays set, so a
    // shorter event that would fit is dropped too and the log has no gaps before its end. A limit
    // of 0 means none.
    full_ = true;
    return;
  }
  WriteLocked(text);
  ++events_;
}

void NetLogExporter::AddTransferData(uint64_t source_id,
                                     int curl_info_type,
                                     std::string_view data) {
  // Read through the locking getter, which lets go of the lock before AddEvent takes it again;
  // holding it across that call would deadlock.
  const CaptureMode mode = capture_mode();
  base::Value::Dict params;
  switch (curl_info_type) {
    case CURLINFO_TEXT: {
      std::string_view text = data;
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        // libcurl ends its text lines with a newline, which the JSON string does not need.
        text.remove_suffix(1);
      }
      params.Set("text", std::string(text));
      AddEvent(kCurlText, source_id, kPhaseNone, std::move(params));
      return;
    }
    case CURLINFO_HEADER_OUT:
    case CURLINFO_HEADER_IN:
      params.Set("headers", HeaderLines(data, mode != CaptureMode::kDefault));
      AddEvent(
          curl_info_type == CURLINFO_HEADER_OUT ? kSendHeaders : kReadHeaders,
          source_id, kPhaseNone, std::move(params));
      return;
    case CURLINFO_DATA_OUT:
    case CURLINFO_DATA_IN:
      params.Set("byte_count", static_cast<int>(data.size()));
      if (mode == CaptureMode::kEverything) {
        // Base64, because body bytes need not be valid text for a JSON string.
        params.Set("bytes", base::Base64Encode(data));
      }
      AddEvent(
          curl_info_type == CURLINFO_DATA_OUT ? kBytesSent : kBytesReceived,
          source_id, kPhaseNone, std::move(params));
      return;
    // Other kinds, such as raw TLS data, are not logged.
    default:
      return;
  }
}

}  // namespace network
