/*
 * Remembers paths under random tokens, so that a later call can turn a token back into its entry.
 * Add files the entry under the frame's pair of numbers, together with the serialised origin; Find
 * gives it back only when frame, origin and token all match. The table is shared by all callers
 * and lasts as long as the process.
 */
#include "platform/content/public/browser/dropped_entries.h"

#include <deque>
#include <map>

#include "platform/base/no_destructor.h"
#include "platform/base/unguessable_token.h"

namespace content {
namespace {

// Enough for every item of a few drops.
constexpr size_t kKeptPerFrame = 256;

struct Kept {
  std::string token;
  std::string origin;
  DroppedEntries::Entry entry;
};

std::map<std::pair<int, int>, std::deque<Kept>>& Table() {
  static base::NoDestructor<std::map<std::pair<int, int>, std::deque<Kept>>>
      table;
  return *table;
}

}  // namespace

// static
std::string DroppedEntries::Add(std::pair<int, int> frame,
                                const url::Origin& origin,
                                const base::FilePath& path,
                                bool directory) {
  std::deque<Kept>& kept = Table()[frame];
  const std::string token = base::UnguessableToken::Create().ToString();
  kept.push_back({token, origin.Serialize(), {path, directory}});
  // The oldest go first: a 257th entry pushes out the first, whose token then finds nothing.
  while (kept.size() > kKeptPerFrame) {
    kept.pop_front();
  }
  return token;
}

// static
std::optional<DroppedEntries::Entry> DroppedEntries::Find(
    std::pair<int, int> frame,
    const url::Origin& origin,
    const std::string& token) {
  auto found = Table().find(frame);
  // Opaque origins all serialise alike: none of them is told apart.
  if (found == Table().end() || origin.opaque() || token.empty()) {
    return std::nullopt;
  }
  for (const Kept& kept : found->second) {
    if (kept.token == token && kept.origin == origin.Serialize()) {
      // Returns a copy and leaves the entry listed, so the same token can be looked up again.
      return kept.entry;
    }
  }
  return std::nullopt;
}

}  // namespace content
