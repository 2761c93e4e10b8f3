/*
 * Keeps a count of apartment joins per thread, so nested joins of one type stack up and the type
 * returns to none when the last is left.
 */
#include "platform/base/win/com_apartment.h"

#include "platform/base/check.h"

namespace base::win {
namespace {

constexpr int32_t kJoined = 0;
constexpr int32_t kAlreadyJoined = 1;
constexpr int32_t kChangedMode = static_cast<int32_t>(0x80010106);

struct Apartment {
  ComApartmentType type = ComApartmentType::kNone;
  int joins = 0;
};

thread_local Apartment g_apartment;

}  // namespace

ComApartmentType GetComApartmentTypeForCurrentThread() {
  return g_apartment.type;
}

int32_t EnterComApartment(ComApartmentType type) {
  CHECK(type != ComApartmentType::kNone);
  // A mismatched join returns before the count moves, so it must not be paired with a leave.
  if (g_apartment.joins > 0 && g_apartment.type != type) {
    return kChangedMode;
  }
  g_apartment.type = type;
  return g_apartment.joins++ == 0 ? kJoined : kAlreadyJoined;
}

void LeaveComApartment() {
  CHECK_GT(g_apartment.joins, 0);
  if (--g_apartment.joins == 0) {
    g_apartment.type = ComApartmentType::kNone;
  }
}

}  // namespace base::win
