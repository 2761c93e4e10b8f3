#ifndef PLATFORM_NETWORK_NET_BASE_NETWORK_CHANGE_NOTIFIER_H_
#define PLATFORM_NETWORK_NET_BASE_NETWORK_CHANGE_NOTIFIER_H_

#include <atomic>
#include <cstdint>
#include <memory>

namespace net {

// The process-wide view of the machine's connection. At most one exists;
// without one the machine counts as online.
class NetworkChangeNotifier {
 public:
  // Told, on the thread it was added on, that the connection type may have
  // changed (a notifier made or gone counts too); it reads the new type
  // itself. Removed before it goes.
  class ConnectionTypeObserver {
   public:
    virtual void OnConnectionTypeChanged() = 0;

   protected:
    virtual ~ConnectionTypeObserver() = default;
  };
  // From any thread; an observer added on a thread without a task runner
  // hears nothing, and none hears anything once removed, even of changes
  // already on the way.
  static void AddConnectionTypeObserver(ConnectionTypeObserver* observer);
  static void RemoveConnectionTypeObserver(ConnectionTypeObserver* observer);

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
  // A notifier that reads the machine's interfaces now and again whenever
  // the kernel reports a link or address change (over netlink, watched on
  // the network thread). Without netlink it keeps the first reading.
  static std::unique_ptr<NetworkChangeNotifier> CreateFromSystem();
  // What a process asks for at its start: a notifier from the system, or
  // none when the process has one already.
  static std::unique_ptr<NetworkChangeNotifier> CreateIfNeeded();
  // The type the interfaces give: none when no interface but loopback is
  // up with an address, Wi-Fi or Ethernet by the first such interface.
  static ConnectionType ReadSystemConnectionType();
  NetworkChangeNotifier(const NetworkChangeNotifier&) = delete;
  NetworkChangeNotifier& operator=(const NetworkChangeNotifier&) = delete;
  ~NetworkChangeNotifier();

  // CONNECTION_UNKNOWN without a notifier.
  static ConnectionType GetConnectionType();
  // True only when a notifier exists and reports no connection.
  static bool IsOffline();
  static bool Exists();

  void SetConnectionType(ConnectionType type);
  // Holds `type` from now on: the machine's changes no longer replace it.
  void SetConnectionTypeForTesting(ConnectionType type) {
    StopWatching();
    SetConnectionType(type);
  }

 private:
  static void NotifyObservers();

  void StartWatching();
  void StopWatching();

  std::atomic<ConnectionType> type_;
  // The netlink socket and its watch on the network thread; -1 and 0
  // without.
  int netlink_fd_ = -1;
  uint64_t watch_id_ = 0;
};

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_BASE_NETWORK_CHANGE_NOTIFIER_H_
