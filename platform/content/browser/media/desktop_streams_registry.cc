/*
 * Hands out single-use ids for approved capture sources and trades them back for the source.
 * RegisterStream stores the source with the process, frame, origin and type it was approved for;
 * RequestMediaForStreamId gives it up only to a request that matches them all, and removes the
 * entry as it does.
 */
#include "platform/content/public/browser/desktop_streams_registry.h"

#include "platform/base/base64.h"
#include "platform/base/no_destructor.h"
#include "platform/base/platform_journal.h"
#include "platform/base/unguessable_token.h"

namespace content {
namespace {

// Ids nobody redeemed are dropped, oldest first, past this many.
constexpr size_t kMaxApproved = 256;

}  // namespace

// static
DesktopStreamsRegistry* DesktopStreamsRegistry::GetInstance() {
  static base::NoDestructor<DesktopStreamsRegistry> registry;
  return registry.get();
}

DesktopStreamsRegistry::DesktopStreamsRegistry() = default;
DesktopStreamsRegistry::~DesktopStreamsRegistry() = default;

std::string DesktopStreamsRegistry::RegisterStream(int render_process_id,
                                                   int render_frame_id,
                                                   const url::Origin& origin,
                                                   const DesktopMediaID& source,
                                                   Type type) {
  unsigned char bytes[16];
  base::RandBytes(bytes, sizeof(bytes));
  // 16 bytes become 24 Base64 characters, the last two of them padding.
  const std::string id = base::Base64Encode(
      std::string_view(reinterpret_cast<const char*>(bytes), sizeof(bytes)));
  // Room is made before the insertion, so the table never holds more than 256 entries.
  if (approved_.size() >= kMaxApproved) {
    approved_.erase(approved_.begin());
  }
  approved_[id] = {render_process_id, render_frame_id, origin, source, type};
  // The journal line names the frame, origin, source and type but leaves out the id.
  base::PlatformJournal::Record(
      "content.RegisterStream(" + std::to_string(render_process_id) + "," +
      std::to_string(render_frame_id) + "," + origin.Serialize() + "," +
      source.ToString() + "," + std::to_string(static_cast<int>(type)) + ")");
  return id;
}

DesktopMediaID DesktopStreamsRegistry::RequestMediaForStreamId(
    const std::string& id,
    int render_process_id,
    int render_frame_id,
    const url::Origin& origin,
    Type type) {
  auto found = approved_.find(id);
  // Opaque origins are ruled out before the comparison because they all serialize to "null" and
  // would look equal.
  if (found == approved_.end() ||
      found->second.render_process_id != render_process_id ||
      found->second.render_frame_id != render_frame_id ||
      // An opaque origin is like no other, itself included.
      origin.opaque() || found->second.origin.opaque() ||
      found->second.origin.Serialize() != origin.Serialize() ||
      found->second.type != type) {
    // The default value has TYPE_NONE, meaning no source. A mismatch leaves the entry in place, so
    // the frame it was approved for can still redeem it.
    return DesktopMediaID();
  }
  // Copied first, since erasing destroys the entry `found` points to.
  DesktopMediaID source = found->second.source;
  approved_.erase(found);
  return source;
}

}  // namespace content
