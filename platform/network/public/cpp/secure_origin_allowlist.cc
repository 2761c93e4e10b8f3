/*
 * Keeps one process-wide list of serialized origins behind a mutex and answers lookups by exact
 * string match. Every public function takes the lock, and those that read or add first let
 * ReadSwitchOnce bring in the command line's entries. Switch items and run-time additions both
 * pass through AddEntry, so the same validity and duplicate checks apply to them.
 */
#include "platform/network/public/cpp/secure_origin_allowlist.h"

#include <algorithm>
#include <mutex>
#include <string_view>

#include "platform/base/command_line.h"
#include "platform/network/url/origin.h"

namespace network {
namespace {

struct Allowlist {
  std::mutex lock;
  bool read = false;
  std::vector<std::string> entries;
};

Allowlist& GetAllowlist() {
  // Allocated once and never destroyed, so callers that still run during process exit find a live
  // mutex and list.
  static Allowlist* allowlist = new Allowlist;
  return *allowlist;
}

void AddEntry(std::vector<std::string>& entries, const GURL& url) {
  if (!url.is_valid()) {
    return;
  }
  const url::Origin origin = url::Origin::Create(url);
  // Opaque origins all serialize to the same "null", so listing one would make unrelated opaque
  // origins match.
  if (origin.opaque()) {
    return;
  }
  std::string serialized = origin.Serialize();
  if (std::find(entries.begin(), entries.end(), serialized) == entries.end()) {
    entries.push_back(std::move(serialized));
  }
}

// Caller holds the lock.
void ReadSwitchOnce(Allowlist& allowlist) {
  // A process without its command line yet reads it on a later use.
  if (allowlist.read || !base::CommandLine::InitializedForCurrentProcess()) {
    return;
  }
  allowlist.read = true;
  const std::string value =
      base::CommandLine::ForCurrentProcess()->GetSwitchValueASCII(
          switches::kSecureOriginAllowlist);
  // The views point into value, which must outlive the loop. For "a, b" the first round takes "a"
  // and leaves " b"; the second finds no comma, takes " b", trims it to "b" and leaves rest empty,
  // which ends the loop. Blank items between commas are skipped.
  std::string_view rest(value);
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    std::string_view item = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view()
                                           : rest.substr(comma + 1);
    while (!item.empty() && item.front() == ' ') {
      item.remove_prefix(1);
    }
    while (!item.empty() && item.back() == ' ') {
      item.remove_suffix(1);
    }
    if (!item.empty()) {
      AddEntry(allowlist.entries, GURL(std::string(item)));
    }
  }
}

}  // namespace

std::vector<std::string> GetSecureOriginAllowlist() {
  Allowlist& allowlist = GetAllowlist();
  std::lock_guard<std::mutex> hold(allowlist.lock);
  ReadSwitchOnce(allowlist);
  return allowlist.entries;
}

void AddSecureOriginAllowlistEntry(const GURL& origin) {
  Allowlist& allowlist = GetAllowlist();
  std::lock_guard<std::mutex> hold(allowlist.lock);
  ReadSwitchOnce(allowlist);
  AddEntry(allowlist.entries, origin);
}

bool IsOriginAllowlistedAsSecure(const GURL& url) {
  if (!url.is_valid()) {
    return false;
  }
  // Only the origin is compared, so the URL's path and query play no part. It is serialized before
  // the lock is taken, which keeps the locked section short.
  const url::Origin origin = url::Origin::Create(url);
  if (origin.opaque()) {
    return false;
  }
  const std::string serialized = origin.Serialize();
  Allowlist& allowlist = GetAllowlist();
  std::lock_guard<std::mutex> hold(allowlist.lock);
  ReadSwitchOnce(allowlist);
  return std::find(allowlist.entries.begin(), allowlist.entries.end(),
                   serialized) != allowlist.entries.end();
}

#if defined(VIREO_TESTING)
void ResetSecureOriginAllowlistForTesting() {
  Allowlist& allowlist = GetAllowlist();
  std::lock_guard<std::mutex> hold(allowlist.lock);
  // Both are reset together: clearing only the entries would leave the switch marked as read, and
  // its origins would not come back.
  allowlist.read = false;
  allowlist.entries.clear();
}
#endif

}  // namespace network
