#ifndef PLATFORM_NETWORK_SERVICES_NET_LOG_EXPORTER_H_
#define PLATFORM_NETWORK_SERVICES_NET_LOG_EXPORTER_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/files/file.h"
#include "platform/base/memory/ref_counted.h"
#include "platform/base/synchronization/lock.h"
#include "platform/base/time/time.h"
#include "platform/base/values.h"

namespace network {

// Writes the network events of one network context into a JSON file: the
// constants first, then one object per event as the context's transfers
// report them (libcurl's debug hook), then, at the end, the extra values.
// The file parses whenever the log stops, also past its size limit (later
// events are dropped). Thread-safe: transfers report on the network
// thread, the context starts and stops it on its own.
class NetLogExporter : public base::RefCountedThreadSafe<NetLogExporter> {
 public:
  // How much an event tells.
  enum class CaptureMode : uint8_t {
    // Headers with the values of cookies and credentials hidden; no bytes.
    kDefault = 1,
    // Headers as they are; no bytes.
    kIncludeSensitive = 2,
    // Headers and the bytes of bodies too.
    kEverything = 3,
  };

  // Phases of an event.
  static constexpr int kPhaseNone = 0;
  static constexpr int kPhaseBegin = 1;
  static constexpr int kPhaseEnd = 2;
  // The event types and source type a transfer reports, with their ids.
  static constexpr char kRequestAlive[] = "REQUEST_ALIVE";
  static constexpr char kCurlText[] = "TRANSFER_INFO";
  static constexpr char kSendHeaders[] =
      "HTTP_TRANSACTION_SEND_REQUEST_HEADERS";
  static constexpr char kReadHeaders[] =
      "HTTP_TRANSACTION_READ_RESPONSE_HEADERS";
  static constexpr char kBytesSent[] = "SOCKET_BYTES_SENT";
  static constexpr char kBytesReceived[] = "SOCKET_BYTES_RECEIVED";
  static constexpr char kUrlRequestSource[] = "URL_REQUEST";
  // The constants dictionary of every log: event types, source types and
  // phases by name, with `client` merged in.
  static base::Value::Dict BuildConstants(base::Value::Dict client);

  NetLogExporter();
  NetLogExporter(const NetLogExporter&) = delete;
  NetLogExporter& operator=(const NetLogExporter&) = delete;

  // Begins writing into `file`; a network error (ERR_UNEXPECTED when
  // already started, ERR_INVALID_ARGUMENT for an invalid file), else OK.
  // Stopped before: `file` gets a whole log with no events and the start
  // fails with ERR_ABORTED.
  int Start(base::File file,
            base::Value::Dict constants,
            CaptureMode mode,
            uint64_t max_file_size);
  // Appends `extra` and closes the file; before a start, that start will
  // close its file at once. Once stopped, the log stays stopped.
  int Stop(base::Value::Dict extra);

  bool IsLogging() const;
  CaptureMode capture_mode() const;

  // One event of source `source_id`; nothing when not logging.
  void AddEvent(std::string_view type,
                uint64_t source_id,
                int phase,
                base::Value::Dict params);
  // libcurl's debug hook: what a transfer sent and got, as events.
  void AddTransferData(uint64_t source_id,
                       int curl_info_type,
                       std::string_view data);

 private:
  friend class base::RefCountedThreadSafe<NetLogExporter>;
  ~NetLogExporter();

  void WriteLocked(std::string_view text);
  // Appends `extra` and the closing part, and closes the file.
  void FinishLocked(base::Value::Dict extra);

  mutable base::Lock lock_;
  base::File file_;
  CaptureMode mode_ = CaptureMode::kDefault;
  uint64_t max_size_ = 0;
  uint64_t written_ = 0;
  uint64_t events_ = 0;
  bool full_ = false;
  bool stopped_ = false;
  base::TimeTicks start_;
};

}  // namespace network

#endif  // PLATFORM_NETWORK_SERVICES_NET_LOG_EXPORTER_H_
