#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_LOGIN_DELEGATE_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_LOGIN_DELEGATE_H_

#include <optional>

#include "platform/base/functional/callback.h"
#include "platform/network/net/base/auth.h"

namespace content {

// The embedder's handling of one authentication challenge. It answers
// through the callback it was made with, credentials or none (cancel);
// destroyed unanswered, it never runs the callback. UI thread.
class LoginDelegate {
 public:
  using LoginAuthRequiredCallback =
      base::OnceCallback<void(const std::optional<net::AuthCredentials>&)>;

  virtual ~LoginDelegate() = default;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_LOGIN_DELEGATE_H_
