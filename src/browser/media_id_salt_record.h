#ifndef SRC_BROWSER_MEDIA_ID_SALT_RECORD_H_
#define SRC_BROWSER_MEDIA_ID_SALT_RECORD_H_

#include <string>

#include "platform/base/memory/raw_ptr.h"

class PrefRegistrySimple;
class PrefService;

namespace vireo {

// The salt from which the engine derives the media device ids that one
// browser context's pages see, kept in the context's preferences so the
// ids stay stable across runs until a reset. Owned by the context; lives
// on the UI thread.
class MediaIdSaltRecord {
 public:
  // Gives the salt a fresh random value when it has none. `prefs` must
  // outlive the record.
  explicit MediaIdSaltRecord(PrefService* prefs);
  MediaIdSaltRecord(const MediaIdSaltRecord&) = delete;
  MediaIdSaltRecord& operator=(const MediaIdSaltRecord&) = delete;

  std::string GetValue() const;

  static void RegisterPrefs(PrefRegistrySimple* registry);
  // Writes a fresh random salt: every device gets a new id.
  static void Reset(PrefService* prefs);

 private:
  const raw_ptr<PrefService> prefs_;
};

}  // namespace vireo

#endif  // SRC_BROWSER_MEDIA_ID_SALT_RECORD_H_
