/*
 * Gives access to a cookie store and spreads its changes to listeners on other ends of message
 * pipes. Reads, writes and deletions act on the store during the call, but their answers are
 * posted, so a callback does not run before the method returns; without a store they still answer,
 * with an empty or failed result. Store changes come in through the callback that SetStore
 * installs, are brought to the manager's thread, and leave as one message for each change and
 * connected listener. WriteChange and the listener stub are the two halves of one record layout
 * and must change together.
 */
#include "platform/network/public/mojom/cookie_manager.h"

#include <string>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/mojo/bindings/payload.h"
#include "platform/mojo/core/message.h"

namespace network::mojom {
namespace {

using mojo::FieldDefinition;
using mojo::FieldKind;
using mojo::StructDefinition;

// Name, value, domain, path, partition key; creation, expiry and last
// access; flags; same-site (plus one) and priority.
constexpr FieldDefinition kCookieFields[] = {
    {8, FieldKind::kString},
    {16, FieldKind::kString},
    {24, FieldKind::kString},
    {32, FieldKind::kString},
    {40, FieldKind::kString},
    {48, FieldKind::kUint64},
    {56, FieldKind::kUint64},
    {64, FieldKind::kUint64},
    {72, FieldKind::kUint32},
    {76, FieldKind::kEnum, false, nullptr, 4},
    {80, FieldKind::kEnum, false, nullptr, 3},
};
// The last field, a 4-byte enum at 80, ends at 84; rounding up to a multiple of 8 gives 88, the
// size WriteChange allocates.
constexpr StructDefinition kCookie{88, kCookieFields, 11};
// Each flag is a bit of its own, so they combine by OR: a secure, partitioned cookie that is not
// HTTP-only sends 1 + 4 = 5.
constexpr uint32_t kSecureFlag = 1;
constexpr uint32_t kHttpOnlyFlag = 2;
constexpr uint32_t kPartitionedFlag = 4;
constexpr FieldDefinition kChangeFields[] = {
    {8, FieldKind::kStruct, false, &kCookie},
    {16, FieldKind::kEnum, false, nullptr, net::kCookieChangeCauseCount},
};
constexpr StructDefinition kChange{24, kChangeFields, 2};
constexpr mojo::MethodDefinition kMethods[] = {
    {"OnCookieChange", CookieChangeListener::kOnCookieChangeId, 0, &kChange,
     nullptr},
};
constexpr mojo::InterfaceDefinition kDefinition{CookieChangeListener::Name_,
                                                kMethods, 1};

// Writes the change record with `raw_cause` as it is: the receiving side
// validates it.
void WriteChange(mojo::Message* message,
                 const net::CanonicalCookie& cookie,
                 uint32_t raw_cause) {
  mojo::PayloadBuilder builder(&message->payload());
  size_t params = builder.AllocateStruct(24);
  builder.Write<uint32_t>(params + 16, raw_cause);
  size_t record = builder.AllocateStruct(88);
  builder.SetPointer(params + 8, record);
  // The local keeps the string alive while texts points at it. A missing key and an empty one both
  // send an empty string; kPartitionedFlag tells them apart.
  const std::string partition = cookie.partition_key.value_or("");
  const std::string* texts[] = {&cookie.name, &cookie.value, &cookie.domain,
                                &cookie.path, &partition};
  // The order of texts fixes the offsets and must match the array in Accept: the name goes to
  // record + 8, and the partition key, at i = 4, to record + 40.
  for (size_t i = 0; i < 5; ++i) {
    builder.SetPointer(record + 8 + 8 * i, builder.WriteString(*texts[i]));
  }
  const base::Time times[] = {cookie.creation, cookie.expiry,
                              cookie.last_access};
  // Times go as microseconds since the Windows epoch. The cast to unsigned keeps the bits, so a
  // negative value comes back intact when Accept casts to int64_t.
  for (size_t i = 0; i < 3; ++i) {
    builder.Write<uint64_t>(
        record + 48 + 8 * i,
        static_cast<uint64_t>(
            times[i].ToDeltaSinceWindowsEpoch().InMicroseconds()));
  }
  builder.Write<uint32_t>(record + 72,
                          (cookie.secure ? kSecureFlag : 0) |
                              (cookie.http_only ? kHttpOnlyFlag : 0) |
                              (cookie.partition_key ? kPartitionedFlag : 0));
  // Shifted by one so that a same-site value of -1 fits an unsigned field: it is sent as 0, and
  // Accept subtracts the one again.
  builder.Write<uint32_t>(
      record + 76,
      static_cast<uint32_t>(static_cast<int32_t>(cookie.same_site) + 1));
  builder.Write<uint32_t>(record + 80, static_cast<uint32_t>(cookie.priority));
}

}  // namespace

// static
const mojo::InterfaceDefinition& CookieChangeListener::Definition_() {
  return kDefinition;
}

void CookieChangeListener::Proxy_::OnCookieChange(
    const net::CookieChangeInfo& change) {
  mojo::Message message = client_->MakeRequest(kOnCookieChangeId, 0);
  WriteChange(&message, change.cookie, static_cast<uint32_t>(change.cause));
  client_->Send(std::move(message));
}

bool CookieChangeListener::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> /*responder*/) {
  if (message->name() != kOnCookieChangeId) {
    return false;
  }
  mojo::PayloadReader reader(message->payload());
  // Follow gives the record's offset within the payload, so cookie fields are read relative to it,
  // while the cause at 16 belongs to the outer struct.
  std::optional<size_t> record = reader.Follow(8);
  if (!record) {
    return false;
  }
  net::CookieChangeInfo change;
  std::string partition;
  std::string* texts[] = {&change.cookie.name, &change.cookie.value,
                          &change.cookie.domain, &change.cookie.path,
                          &partition};
  for (size_t i = 0; i < 5; ++i) {
    if (!reader.ReadString(*record + 8 + 8 * i, texts[i])) {
      return false;
    }
  }
  base::Time* times[] = {&change.cookie.creation, &change.cookie.expiry,
                         &change.cookie.last_access};
  for (size_t i = 0; i < 3; ++i) {
    *times[i] = base::Time::FromDeltaSinceWindowsEpoch(base::Microseconds(
        static_cast<int64_t>(reader.Read<uint64_t>(*record + 48 + 8 * i))));
  }
  const uint32_t flags = reader.Read<uint32_t>(*record + 72);
  change.cookie.secure = flags & kSecureFlag;
  change.cookie.http_only = flags & kHttpOnlyFlag;
  // Without the flag the key stays unset, whatever the string holds, so an unpartitioned cookie
  // does not turn into one with an empty key.
  if (flags & kPartitionedFlag) {
    change.cookie.partition_key = partition;
  }
  change.cookie.same_site = static_cast<net::CookieSameSite>(
      static_cast<int32_t>(reader.Read<uint32_t>(*record + 76)) - 1);
  change.cookie.priority =
      static_cast<net::CookiePriority>(reader.Read<uint32_t>(*record + 80));
  change.cause = static_cast<net::CookieChangeCause>(reader.Read<uint32_t>(16));
  impl_->OnCookieChange(change);
  return true;
}

CookieDeletionFilter::CookieDeletionFilter() = default;
CookieDeletionFilter::CookieDeletionFilter(const CookieDeletionFilter&) =
    default;
CookieDeletionFilter::~CookieDeletionFilter() = default;

CookieManager::CookieManager() = default;

// The store is reference counted and shared with loads, so it can outlive the manager; replacing
// the callback with an empty one ends the reports to this object.
CookieManager::~CookieManager() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (store_) {
    store_->SetChangeCallback(net::CookieStore::ChangeCallback());
  }
}

void CookieManager::AddGlobalChangeListener(
    mojo::PendingRemote<CookieChangeListener> listener) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Held through a pointer so that the remote stays at one address while the vector grows or drops
  // other entries.
  auto remote =
      std::make_unique<mojo::Remote<CookieChangeListener>>(std::move(listener));
  listeners_.push_back(std::move(remote));
}

void CookieManager::SetStore(scoped_refptr<net::CookieStore> store) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // The store must not be null: the callback is installed through it straight away.
  store_ = std::move(store);
  // Loads change the store on the network thread; listeners hear here.
  store_->SetChangeCallback(base::BindRepeating(
      [](scoped_refptr<base::SingleThreadTaskRunner> runner,
         base::WeakPtr<CookieManager> manager,
         const std::vector<net::CookieChangeInfo>& changes) {
        // On the manager's own thread the changes are handed on directly, without a further task;
        // from another thread they are posted to the runner captured when SetStore ran.
        if (runner->RunsTasksInCurrentSequence()) {
          // The weak pointer is tested just in this branch because it may be dereferenced only on
          // the manager's thread. The posted task is bound to it as well and does nothing if the
          // manager is gone by then.
          if (manager) {
            manager->OnStoreChanges(changes);
          }
          return;
        }
        // One task for an operation's changes (an overwrite is two).
        runner->PostTask(
            FROM_HERE,
            base::BindOnce(&CookieManager::OnStoreChanges, manager, changes));
      },
      base::SingleThreadTaskRunner::GetCurrentDefault(),
      weak_factory_.GetWeakPtr()));
}

void CookieManager::OnStoreChanges(
    const std::vector<net::CookieChangeInfo>& changes) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Sent in the order the store listed them, so the two changes of an overwrite reach a listener
  // in that order.
  for (const net::CookieChangeInfo& change : changes) {
    SendChange(change.cookie, static_cast<uint32_t>(change.cause));
  }
}

void CookieManager::GetAllCookies(GetAllCookiesCallback callback) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  std::vector<net::CanonicalCookie> cookies;
  if (store_) {
    cookies = store_->GetAllCookies();
  }
  // The list is a snapshot taken above: a change made before this task runs does not show in it.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(std::move(callback), std::move(cookies)));
}

void CookieManager::GetCookieList(
    const GURL& url,
    const net::CookieOptions& options,
    const CookiePartitionKeyCollection& partitions,
    GetCookieListCallback callback) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  std::vector<CookieWithAccessResult> included;
  std::vector<CookieWithAccessResult> excluded;
  if (store_) {
    std::vector<std::pair<net::CanonicalCookie, net::CookieInclusionStatus>>
        left_out;
    for (net::CanonicalCookie& cookie :
         store_->GetCookieList(url, options, partitions.key,
                               partitions.contains_all, &left_out)) {
      included.push_back({std::move(cookie), {}});
    }
    // Runs after the store call has returned, when left_out is filled. Each cookie kept back
    // carries the status that says why, while the included ones get a default status.
    for (auto& [cookie, status] : left_out) {
      excluded.push_back({std::move(cookie), {status}});
    }
  }
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(std::move(callback), std::move(included),
                                std::move(excluded)));
}

void CookieManager::SetCanonicalCookie(const net::CanonicalCookie& cookie,
                                       const GURL& source_url,
                                       const net::CookieOptions& options,
                                       SetCanonicalCookieCallback callback) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  CookieAccessResult result;
  if (store_) {
    result.status = store_->SetCanonicalCookie(cookie, source_url, options);
  } else {
    // Without this reason the default status would look like that of a stored cookie, though
    // nothing was kept.
    result.status.AddExclusionReason(
        net::CookieInclusionStatus::EXCLUDE_FAILURE_TO_STORE);
  }
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(std::move(callback), result));
}

void CookieManager::DeleteCookies(const CookieDeletionFilter& filter,
                                  DeleteCookiesCallback callback) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  uint32_t count = 0;
  if (store_) {
    // Copied member by member, under partly different names, so a member added to
    // CookieDeletionFilter has no effect until it is copied here too. Optional members left unset
    // stay unset and restrict nothing.
    net::CookieStore::DeletionFilter store_filter;
    store_filter.url = filter.url;
    store_filter.name = filter.cookie_name;
    store_filter.host = filter.host;
    store_filter.including_domains = filter.including_domains;
    store_filter.excluding_domains = filter.excluding_domains;
    store_filter.session_only = filter.session_control_session_only;
    count = store_->DeleteCookies(store_filter);
  }
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(std::move(callback), count));
}

void CookieManager::FlushCookieStore(base::OnceClosure callback) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Taken here, on the caller's thread, because asking for the current default inside the flush
  // callback would give the runner of whichever thread that callback runs on.
  scoped_refptr<base::SingleThreadTaskRunner> runner =
      base::SingleThreadTaskRunner::GetCurrentDefault();
  if (!store_) {
    runner->PostTask(FROM_HERE, std::move(callback));
    return;
  }
  // The bound state is just the runner and the caller's callback, not the manager, so the answer
  // still arrives if the manager is destroyed before the flush ends.
  store_->Flush(base::BindOnce(
      [](scoped_refptr<base::SingleThreadTaskRunner> runner,
         base::OnceClosure callback) {
        runner->PostTask(FROM_HERE, std::move(callback));
      },
      runner, std::move(callback)));
}

void CookieManager::SendChange(const net::CanonicalCookie& cookie,
                               uint32_t raw_cause) {
  // Listeners whose pipe has closed are dropped here, at the next change, and not at the moment
  // they disconnect.
  std::erase_if(listeners_,
                [](const auto& remote) { return !remote->is_connected(); });
  for (const auto& remote : listeners_) {
    mojo::EndpointClient* client = remote->endpoint_client();
    // Built afresh for each listener, since Send consumes the message. Writing the record
    // directly, and not through the proxy, lets a raw cause pass without becoming a
    // CookieChangeCause first.
    mojo::Message message =
        client->MakeRequest(CookieChangeListener::kOnCookieChangeId, 0);
    WriteChange(&message, cookie, raw_cause);
    client->Send(std::move(message));
  }
}

#if defined(VIREO_TESTING)
// Goes straight to the listeners: the store is neither consulted nor altered.
void CookieManager::DispatchCookieChangeForTesting(
    const net::CookieChangeInfo& change) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  SendChange(change.cookie, static_cast<uint32_t>(change.cause));
}

void CookieManager::DispatchRawCookieChangeForTesting(
    const net::CanonicalCookie& cookie,
    uint32_t raw_cause) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  SendChange(cookie, raw_cause);
}

// Destroying the remotes closes their pipes; the store and its change callback stay in place, so
// listeners added later still hear changes.
void CookieManager::DisconnectListenersForTesting() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  listeners_.clear();
}

// Includes listeners that have disconnected since the last change was sent, because SendChange is
// what removes them: after two are added and one closes, this gives 2 until the next change.
size_t CookieManager::GlobalListenerCountForTesting() const {
  return listeners_.size();
}
#endif

}  // namespace network::mojom
