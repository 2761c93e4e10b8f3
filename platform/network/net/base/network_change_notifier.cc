#include "platform/network/net/base/network_change_notifier.h"

#include "platform/base/check.h"

namespace net {
namespace {

NetworkChangeNotifier* g_notifier = nullptr;

}  // namespace

NetworkChangeNotifier::NetworkChangeNotifier(ConnectionType type)
    : type_(type) {
  CHECK(!g_notifier);
  g_notifier = this;
}

NetworkChangeNotifier::~NetworkChangeNotifier() {
  g_notifier = nullptr;
}

// static
NetworkChangeNotifier::ConnectionType
NetworkChangeNotifier::GetConnectionType() {
  return g_notifier ? g_notifier->type_ : CONNECTION_UNKNOWN;
}

// static
bool NetworkChangeNotifier::IsOffline() {
  return g_notifier && g_notifier->type_ == CONNECTION_NONE;
}

}  // namespace net
