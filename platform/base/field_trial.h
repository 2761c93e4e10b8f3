#ifndef PLATFORM_BASE_FIELD_TRIAL_H_
#define PLATFORM_BASE_FIELD_TRIAL_H_

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/synchronization/lock.h"

namespace base {

// The process's field trials: named experiments, each with the one group
// this process is in. Constructing the list makes it the process's list
// until it is destroyed. Thread-safe.
class FieldTrialList {
 public:
  FieldTrialList();
  FieldTrialList(const FieldTrialList&) = delete;
  FieldTrialList& operator=(const FieldTrialList&) = delete;
  ~FieldTrialList();

  // The process's list, or null.
  static FieldTrialList* GetInstance();

  // Creates the trials of `trials`, "Trial/Group/" entries one after another
  // (the last "/" may be left out); a "*" before a trial name marks it
  // active. False, creating none, when there is no list, the text does not
  // read, or a trial already exists in another group.
  static bool CreateTrialsFromString(const std::string& trials);

  // The group of `trial_name`, or empty when there is no such trial.
  static std::string FindFullName(std::string_view trial_name);
  static bool IsTrialActive(std::string_view trial_name);

#if defined(VIREO_TESTING)
  // Every text `CreateTrialsFromString` was given, in order.
  static std::vector<std::string> GetCreateStringsForTesting();
#endif

 private:
  struct Trial {
    std::string group;
    bool active = false;
  };

  Lock lock_;
  std::map<std::string, Trial, std::less<>> trials_;  // Guarded by `lock_`.
  std::vector<std::string> create_strings_;           // Guarded by `lock_`.
};

}  // namespace base

#endif  // PLATFORM_BASE_FIELD_TRIAL_H_
