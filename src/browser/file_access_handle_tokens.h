#ifndef SRC_BROWSER_FILE_ACCESS_HANDLE_TOKENS_H_
#define SRC_BROWSER_FILE_ACCESS_HANDLE_TOKENS_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/base/files/file_path.h"
#include "platform/network/url/origin.h"
#include "src/browser/file_access_permission_store.h"

namespace vireo {

class AppBrowserContext;

// What a page's cloned or stored file-system handle carries instead of a
// path: a token the browser sealed (AES-256-GCM under a key of the
// session) over the handle's kind, path and name, bound to the origin it
// was sealed for. Only the session that sealed a token opens it, only for
// that origin; a changed, cut or foreign token opens nothing, and the page
// learns no path from one. A persistent session keeps its key in its own
// folder, encrypted under the user's key store as cookies are, so stored
// handles outlive the run (their grants do not: a restored handle asks
// again); a session in memory, or one whose key store is unavailable, has
// a key of its own for the run.
class FileAccessHandleTokens {
 public:
  using Key = std::array<uint8_t, 32>;
  using HandleKind = FileAccessPermissionStore::HandleKind;

  struct Binding {
    HandleKind kind = HandleKind::kFile;
    base::FilePath path;
    std::string name;
  };

  explicit FileAccessHandleTokens(const Key& key);
  FileAccessHandleTokens(const FileAccessHandleTokens&) = delete;
  FileAccessHandleTokens& operator=(const FileAccessHandleTokens&) = delete;
  ~FileAccessHandleTokens();

  // The tokens of `context`, made on first use over the key its folder
  // keeps (made there when missing); a fresh key for a context in memory
  // or a folder that cannot keep one.
  static FileAccessHandleTokens* GetForBrowserContext(
      AppBrowserContext* context);

  // Empty for an opaque origin: such origins all look alike.
  std::string Seal(const url::Origin& origin, const Binding& binding) const;
  // None unless `token` was sealed by this key for `origin`.
  std::optional<Binding> Open(const std::string& token,
                              const url::Origin& origin) const;

  // The key kept in `folder` (read and decrypted, or made, encrypted and
  // written with mode 0600); none when the folder or the key store can
  // keep none.
  static std::optional<Key> LoadOrCreateKey(const base::FilePath& folder);
  static Key NewKey();

  // The key's file in a persistent session's folder.
  static constexpr char kKeyFileName[] = "File Access Handles Key";

 private:
  const Key key_;
};

}  // namespace vireo

#endif  // SRC_BROWSER_FILE_ACCESS_HANDLE_TOKENS_H_
