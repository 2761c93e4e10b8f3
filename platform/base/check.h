#ifndef PLATFORM_BASE_CHECK_H_
#define PLATFORM_BASE_CHECK_H_

#include <ostream>
#include <sstream>

#include "platform/base/logging.h"

namespace logging {

// Writes the failed condition and whatever was streamed, then stops the
// process with abort(), so that death tests can catch it.
class CheckError {
 public:
  CheckError(const char* file, int line, const char* condition);
  CheckError(const CheckError&) = delete;
  CheckError& operator=(const CheckError&) = delete;
  [[noreturn]] ~CheckError();

  std::ostream& stream();

 private:
  const char* file_;
  int line_;
  std::ostringstream stream_;
};

}  // namespace logging

#define CHECK(condition)                 \
  (condition)                            \
      ? (void)0                          \
      : ::logging::LogMessageVoidify() & \
            ::logging::CheckError(__FILE__, __LINE__, #condition).stream()

#define VIREO_CHECK_OP(a, op, b) CHECK((a)op(b)) << #a " " #op " " #b ": "

#define CHECK_EQ(a, b) VIREO_CHECK_OP(a, ==, b)
#define CHECK_NE(a, b) VIREO_CHECK_OP(a, !=, b)
#define CHECK_LT(a, b) VIREO_CHECK_OP(a, <, b)
#define CHECK_LE(a, b) VIREO_CHECK_OP(a, <=, b)
#define CHECK_GT(a, b) VIREO_CHECK_OP(a, >, b)
#define CHECK_GE(a, b) VIREO_CHECK_OP(a, >=, b)

#define NOTREACHED() CHECK(false) << "NOTREACHED: "

// Debug checks are on in every build that runs tests.
#if defined(VIREO_TESTING) || !defined(NDEBUG)
#define DCHECK_IS_ON() 1
#define DCHECK(condition) CHECK(condition)
#else
#define DCHECK_IS_ON() 0
#define DCHECK(condition) \
  while (false)           \
  CHECK(condition)
#endif

#define DCHECK_EQ(a, b) DCHECK((a) == (b))
#define DCHECK_NE(a, b) DCHECK((a) != (b))
#define DCHECK_LT(a, b) DCHECK((a) < (b))
#define DCHECK_LE(a, b) DCHECK((a) <= (b))
#define DCHECK_GT(a, b) DCHECK((a) > (b))
#define DCHECK_GE(a, b) DCHECK((a) >= (b))

#endif  // PLATFORM_BASE_CHECK_H_
