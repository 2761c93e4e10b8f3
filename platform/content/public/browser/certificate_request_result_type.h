#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_CERTIFICATE_REQUEST_RESULT_TYPE_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_CERTIFICATE_REQUEST_RESULT_TYPE_H_

#include "platform/base/functional/callback.h"

namespace content {

// The embedder's answer to a server-certificate error, as the engine
// numbers it.
enum class CertificateRequestResultType {
  // Go on with this certificate; the host is not asked about it again.
  CONTINUE = 0,
  // Fail the load with the error.
  CANCEL = 1,
  // Fail the load with the error (the answer when nobody decides).
  DENY = 2,
};

using CertificateErrorCallback =
    base::OnceCallback<void(CertificateRequestResultType)>;

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_CERTIFICATE_REQUEST_RESULT_TYPE_H_
