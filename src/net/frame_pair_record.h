#ifndef SRC_NET_FRAME_PAIR_RECORD_H_
#define SRC_NET_FRAME_PAIR_RECORD_H_

#include <cstdint>
#include <vector>

#include "platform/base/threading/thread_checker.h"
#include "platform/network/url/scheme_host_port.h"

namespace vireo {

// One renderer frame, known by its (render process id, frame routing id),
// on whose behalf the browser warms the network: a base for per-frame
// handlers that must cope with the frame going first. UI thread.
class FramePairRecord {
 public:
  FramePairRecord(int32_t render_process_id, int32_t render_frame_id);
  FramePairRecord(const FramePairRecord&) = delete;
  FramePairRecord& operator=(const FramePairRecord&) = delete;
  virtual ~FramePairRecord();

  // Resolves each host ahead of its use through the network context of
  // the frame's storage partition, which keeps the answer for later
  // loads. Without the frame each host completes at once with
  // ERR_NAME_NOT_RESOLVED. Every completion is journalled.
  void PrefetchDns(const std::vector<url::SchemeHostPort>& urls);

  int32_t render_process_id() const { return render_process_id_; }
  int32_t render_frame_id() const { return render_frame_id_; }

 protected:
  THREAD_CHECKER(thread_checker_);

 private:
  const int32_t render_process_id_;
  const int32_t render_frame_id_;
};

}  // namespace vireo

#endif  // SRC_NET_FRAME_PAIR_RECORD_H_
