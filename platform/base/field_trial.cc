/*
 * Keeps a process-wide table of trials, each with a group and an active flag, filled from
 * "Trial/Group/..." strings. The constructor publishes the object through an atomic pointer and
 * the destructor clears it, so one list exists at a time. The static queries load that pointer,
 * give an empty or false answer when it is null, and otherwise work under the list's lock. The
 * lock does not cover the list's lifetime, so the list must outlive calls in progress.
 */
#include "platform/base/field_trial.h"

#include <atomic>
#include <optional>
#include <utility>

#include "platform/base/check.h"
#include "platform/base/strings/string_split.h"

namespace base {
namespace {

std::atomic<FieldTrialList*> g_instance{nullptr};

struct ParsedTrial {
  std::string name;
  std::string group;
  bool active = false;
};

// Reads "Trial/Group/..." into its entries; none for a text that does not
// read (an empty name or group, a trial without a group).
std::optional<std::vector<ParsedTrial>> ParseTrials(std::string_view text) {
  // Drops one closing slash: "T/G/" would otherwise split into "T", "G" and "", an odd count that
  // is refused below.
  if (!text.empty() && text.back() == '/') {
    text.remove_suffix(1);
  }
  // Empty pieces are kept so that "T//U/H" is refused for its empty group instead of pairing "T"
  // with "U".
  std::vector<std::string_view> parts =
      SplitStringPiece(text, "/", KEEP_WHITESPACE, SPLIT_WANT_ALL);
  if (parts.empty() || parts.size() % 2 != 0) {
    return std::nullopt;
  }
  std::vector<ParsedTrial> trials;
  for (size_t i = 0; i < parts.size(); i += 2) {
    ParsedTrial trial;
    std::string_view name = parts[i];
    if (!name.empty() && name.front() == '*') {
      trial.active = true;
      name.remove_prefix(1);
    }
    if (name.empty() || parts[i + 1].empty()) {
      return std::nullopt;
    }
    trial.name = std::string(name);
    trial.group = std::string(parts[i + 1]);
    trials.push_back(std::move(trial));
  }
  return trials;
}

}  // namespace

FieldTrialList::FieldTrialList() {
  FieldTrialList* expected = nullptr;
  CHECK(g_instance.compare_exchange_strong(expected, this))
      << "a field-trial list already exists";
}

FieldTrialList::~FieldTrialList() {
  g_instance = nullptr;
}

// static
FieldTrialList* FieldTrialList::GetInstance() {
  return g_instance;
}

// static
bool FieldTrialList::CreateTrialsFromString(const std::string& trials) {
  FieldTrialList* list = g_instance;
  if (!list) {
    return false;
  }
  AutoLock guard(list->lock_);
  // Recorded before parsing, so a string that is then refused is kept too.
  list->create_strings_.push_back(trials);
  std::optional<std::vector<ParsedTrial>> parsed = ParseTrials(trials);
  if (!parsed) {
    return false;
  }
  // Checks for conflicts with stored groups before writing, so a refused string changes no trial.
  for (const ParsedTrial& trial : *parsed) {
    auto it = list->trials_.find(trial.name);
    if (it != list->trials_.end() && it->second.group != trial.group) {
      return false;
    }
  }
  for (const ParsedTrial& trial : *parsed) {
    Trial& entry = list->trials_[trial.name];
    entry.group = trial.group;
    // An active trial stays active, even when named again without '*'.
    entry.active = entry.active || trial.active;
  }
  return true;
}

// static
std::string FieldTrialList::FindFullName(std::string_view trial_name) {
  FieldTrialList* list = g_instance;
  if (!list) {
    return std::string();
  }
  AutoLock guard(list->lock_);
  auto it = list->trials_.find(trial_name);
  return it == list->trials_.end() ? std::string() : it->second.group;
}

// static
bool FieldTrialList::IsTrialActive(std::string_view trial_name) {
  FieldTrialList* list = g_instance;
  if (!list) {
    return false;
  }
  AutoLock guard(list->lock_);
  auto it = list->trials_.find(trial_name);
  return it != list->trials_.end() && it->second.active;
}

#if defined(VIREO_TESTING)
// static
std::vector<std::string> FieldTrialList::GetCreateStringsForTesting() {
  FieldTrialList* list = g_instance;
  if (!list) {
    return {};
  }
  AutoLock guard(list->lock_);
  return list->create_strings_;
}
#endif

}  // namespace base
