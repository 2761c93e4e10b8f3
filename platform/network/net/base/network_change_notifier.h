#ifndef PLATFORM_NETWORK_NET_BASE_NETWORK_CHANGE_NOTIFIER_H_
#define PLATFORM_NETWORK_NET_BASE_NETWORK_CHANGE_NOTIFIER_H_

namespace net {

// The process-wide view of the machine's connection. At most one exists;
// without one the machine counts as online.
class NetworkChangeNotifier {
 public:
  // The engine's connection types.
  enum ConnectionType {
    CONNECTION_UNKNOWN = 0,
    CONNECTION_ETHERNET = 1,
    CONNECTION_WIFI = 2,
    CONNECTION_2G = 3,
    CONNECTION_3G = 4,
    CONNECTION_4G = 5,
    CONNECTION_NONE = 6,
    CONNECTION_BLUETOOTH = 7,
    CONNECTION_5G = 8,
  };

  explicit NetworkChangeNotifier(ConnectionType type = CONNECTION_UNKNOWN);
  NetworkChangeNotifier(const NetworkChangeNotifier&) = delete;
  NetworkChangeNotifier& operator=(const NetworkChangeNotifier&) = delete;
  ~NetworkChangeNotifier();

  // CONNECTION_UNKNOWN without a notifier.
  static ConnectionType GetConnectionType();
  // True only when a notifier exists and reports no connection.
  static bool IsOffline();

  void SetConnectionType(ConnectionType type) { type_ = type; }

 private:
  ConnectionType type_;
};

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_BASE_NETWORK_CHANGE_NOTIFIER_H_
