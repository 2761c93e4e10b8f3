/*
 * Tracks the machine's connection type and tells observers when it may have changed. A single
 * global notifier holds the type, while the observer list is separate and outlives it, so
 * observers can register before a notifier exists. Kernel messages arrive on a netlink socket
 * watched on the network thread; each wake-up reads the interfaces again and stores the result. A
 * real change posts a task to each observer's own thread, where its registration is checked again
 * before the call. Starting and stopping the watch both block until the network thread has done
 * its part.
 */
#include "platform/network/net/base/network_change_notifier.h"

#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/check.h"
#include "platform/base/files/file_path.h"
#include "platform/base/files/file_util.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/synchronization/waitable_event.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/network/net/base/network_thread.h"

namespace net {
namespace {

NetworkChangeNotifier* g_notifier = nullptr;

using Observer = NetworkChangeNotifier::ConnectionTypeObserver;
using ObserverEntry =
    std::pair<Observer*, scoped_refptr<base::SingleThreadTaskRunner>>;

// Allocated once and never deleted, so the lock stays usable while other static objects are
// destroyed at exit.
std::mutex& ObserversLock() {
  static std::mutex* const lock = new std::mutex;
  return *lock;
}

// Guarded by `ObserversLock()`.
std::vector<ObserverEntry>& Observers() {
  static auto* const observers = new std::vector<ObserverEntry>;
  return *observers;
}

// Runs on the observer's thread: it may have been removed since the post.
void NotifyIfObserving(Observer* observer) {
  {
    std::lock_guard<std::mutex> hold(ObserversLock());
    auto& observers = Observers();
    if (std::none_of(observers.begin(), observers.end(),
                     [observer](const ObserverEntry& entry) {
                       return entry.first == observer;
                     })) {
      return;
    }
  }
  // Called with the lock released: the mutex is not recursive, and an observer may add or remove
  // observers from inside the call.
  observer->OnConnectionTypeChanged();
}

}  // namespace

NetworkChangeNotifier::NetworkChangeNotifier(ConnectionType type)
    : type_(type) {
  CHECK(!g_notifier);
  g_notifier = this;
  // Observers registered earlier saw CONNECTION_UNKNOWN until now, so a new notifier counts as a
  // change.
  NotifyObservers();
}

NetworkChangeNotifier::~NetworkChangeNotifier() {
  // Has to come first: once it returns, the watch callback can no longer use `this`.
  StopWatching();
  g_notifier = nullptr;
  // Posted after the pointer is cleared, so observers that look now read CONNECTION_UNKNOWN.
  NotifyObservers();
}

// static
void NetworkChangeNotifier::AddConnectionTypeObserver(
    ConnectionTypeObserver* observer) {
  // A thread without a task runner hears nothing.
  scoped_refptr<base::SingleThreadTaskRunner> runner =
      base::SingleThreadTaskRunner::HasCurrentDefault()
          ? base::SingleThreadTaskRunner::GetCurrentDefault()
          : nullptr;
  std::lock_guard<std::mutex> hold(ObserversLock());
  Observers().emplace_back(observer, std::move(runner));
}

// static
void NetworkChangeNotifier::RemoveConnectionTypeObserver(
    ConnectionTypeObserver* observer) {
  std::lock_guard<std::mutex> hold(ObserversLock());
  // Drops every entry for the observer, so one removal undoes repeated additions.
  std::erase_if(Observers(), [observer](const ObserverEntry& entry) {
    return entry.first == observer;
  });
}

// static
void NetworkChangeNotifier::NotifyObservers() {
  std::lock_guard<std::mutex> hold(ObserversLock());
  for (const auto& [observer, runner] : Observers()) {
    if (runner) {
      // The raw pointer may be stale by the time the task runs; NotifyIfObserving only compares it
      // until it finds it still registered.
      runner->PostTask(FROM_HERE, base::BindOnce(&NotifyIfObserving, observer));
    }
  }
}

void NetworkChangeNotifier::SetConnectionType(ConnectionType type) {
  // The exchange stores the new type and returns the old one in one step, so a repeated reading,
  // such as Wi-Fi after Wi-Fi, posts nothing.
  if (type_.exchange(type) != type) {
    NotifyObservers();
  }
}

// static
std::unique_ptr<NetworkChangeNotifier>
NetworkChangeNotifier::CreateFromSystem() {
  auto notifier =
      std::make_unique<NetworkChangeNotifier>(ReadSystemConnectionType());
  notifier->StartWatching();
  return notifier;
}

// static
std::unique_ptr<NetworkChangeNotifier> NetworkChangeNotifier::CreateIfNeeded() {
  return g_notifier ? nullptr : CreateFromSystem();
}

// static
bool NetworkChangeNotifier::Exists() {
  return g_notifier != nullptr;
}

// static
NetworkChangeNotifier::ConnectionType
NetworkChangeNotifier::ReadSystemConnectionType() {
  ifaddrs* interfaces = nullptr;
  if (getifaddrs(&interfaces) != 0) {
    return CONNECTION_UNKNOWN;
  }
  ConnectionType type = CONNECTION_NONE;
  for (ifaddrs* entry = interfaces; entry; entry = entry->ifa_next) {
    // The address can be null and is read below, so it is tested first. An interface has to be
    // both up and running; loopback never counts as a connection.
    if (!entry->ifa_addr || !(entry->ifa_flags & IFF_UP) ||
        !(entry->ifa_flags & IFF_RUNNING) ||
        (entry->ifa_flags & IFF_LOOPBACK)) {
      continue;
    }
    const int family = entry->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) {
      continue;
    }
    // Linux gives wireless interfaces this sysfs directory. Anything without it counts as
    // Ethernet.
    const base::FilePath wireless(std::string("/sys/class/net/") +
                                  entry->ifa_name + "/wireless");
    type = base::PathExists(wireless) ? CONNECTION_WIFI : CONNECTION_ETHERNET;
    // Leaves the loop rather than the function, so the list is still freed below.
    break;
  }
  freeifaddrs(interfaces);
  return type;
}

void NetworkChangeNotifier::StartWatching() {
  // Non-blocking, because the callback reads until nothing is left and would otherwise hang the
  // network thread on its last recv.
  const int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK,
                        NETLINK_ROUTE);
  if (fd < 0) {
    return;
  }
  sockaddr_nl address{};
  address.nl_family = AF_NETLINK;
  // Link changes and address changes of both families, the same things ReadSystemConnectionType
  // looks at.
  address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    close(fd);
    return;
  }
  // Set before the task is posted, since the task reads it on the network thread.
  netlink_fd_ = fd;
  NetworkThread* thread = NetworkThread::Get();
  base::WaitableEvent watching;
  thread->PostTask(
      FROM_HERE,
      base::BindOnce(
          [](NetworkChangeNotifier* self, base::WaitableEvent* watching) {
            self->watch_id_ = NetworkThread::Get()->WatchSocket(
                self->netlink_fd_, POLLIN,
                base::BindRepeating(
                    [](NetworkChangeNotifier* self, short /*revents*/) {
                      // Each message only says that something changed.
                      char buffer[8192];
                      // Empties the socket, so a burst of messages leads to one new reading and
                      // none is left over to wake the watch again.
                      while (recv(self->netlink_fd_, buffer, sizeof(buffer),
                                  0) > 0) {
                      }
                      self->SetConnectionType(ReadSystemConnectionType());
                    },
                    // Valid until the watch stops, which the destructor
                    // waits for.
                    self));
            watching->Signal();
          },
          this, &watching));
  // The task uses `watching` from this stack frame and writes `watch_id_`, so both need this wait.
  // It must not run on the network thread, which would be waiting for itself.
  watching.Wait();
}

void NetworkChangeNotifier::StopWatching() {
  // Makes a second stop harmless, as when the destructor follows SetConnectionTypeForTesting. It
  // also covers a notifier that never got its socket.
  if (netlink_fd_ < 0) {
    return;
  }
  base::WaitableEvent stopped;
  NetworkThread::Get()->PostTask(
      FROM_HERE, base::BindOnce(
                     [](uint64_t id, base::WaitableEvent* stopped) {
                       NetworkThread::Get()->StopWatchingSocket(id);
                       stopped->Signal();
                     },
                     watch_id_, &stopped));
  // The descriptor may be closed only after the watch is gone; otherwise the network thread could
  // poll a number already reused for another file.
  stopped.Wait();
  close(netlink_fd_);
  netlink_fd_ = -1;
}

// static
NetworkChangeNotifier::ConnectionType
NetworkChangeNotifier::GetConnectionType() {
  // The type is atomic because the network thread may store a new one during this read.
  return g_notifier ? g_notifier->type_.load() : CONNECTION_UNKNOWN;
}

// static
bool NetworkChangeNotifier::IsOffline() {
  return g_notifier && g_notifier->type_ == CONNECTION_NONE;
}

}  // namespace net
