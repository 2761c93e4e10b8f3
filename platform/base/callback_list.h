#ifndef PLATFORM_BASE_CALLBACK_LIST_H_
#define PLATFORM_BASE_CALLBACK_LIST_H_

#include <list>
#include <utility>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/base/functional/callback.h"
#include "platform/base/memory/weak_ptr.h"

namespace base {

// Keeps one callback in its list; destroying it removes the callback, also
// during a notification (then the callback just does not run again). Safe to
// outlive the list.
class CallbackListSubscription {
 public:
  CallbackListSubscription() = default;
  explicit CallbackListSubscription(OnceClosure remove)
      : remove_(std::move(remove)) {}
  CallbackListSubscription(CallbackListSubscription&&) = default;
  CallbackListSubscription& operator=(CallbackListSubscription&& other) {
    if (this != &other) {
      Reset();
      remove_ = std::move(other.remove_);
    }
    return *this;
  }
  ~CallbackListSubscription() { Reset(); }

  void Reset() {
    if (remove_) {
      std::move(remove_).Run();
    }
  }
  explicit operator bool() const { return !!remove_; }

 private:
  OnceClosure remove_;
};

template <typename Signature>
class RepeatingCallbackList;

// Callbacks to notify together. Callbacks may add or remove callbacks (and
// destroy subscriptions) while a notification runs: added ones run in the
// same notification, removed ones that have not run yet are skipped. One
// sequence only.
template <typename... Args>
class RepeatingCallbackList<void(Args...)> {
 public:
  using CallbackType = RepeatingCallback<void(Args...)>;

  RepeatingCallbackList() = default;
  RepeatingCallbackList(const RepeatingCallbackList&) = delete;
  RepeatingCallbackList& operator=(const RepeatingCallbackList&) = delete;
  ~RepeatingCallbackList() = default;

  // The callback stays until the subscription is destroyed.
  [[nodiscard]] CallbackListSubscription Add(CallbackType callback) {
    CHECK(callback);
    auto it = callbacks_.insert(callbacks_.end(), std::move(callback));
    return CallbackListSubscription(BindOnce(&RepeatingCallbackList::Remove,
                                             weak_factory_.GetWeakPtr(), it));
  }

  // Runs after callbacks are removed (once per removal outside a
  // notification, once after a notification that removed some), e.g. so the
  // owner can stop its source when `empty()`.
  void set_removal_callback(RepeatingClosure removal_callback) {
    removal_callback_ = std::move(removal_callback);
  }

  bool empty() const {
    for (const CallbackType& callback : callbacks_) {
      if (callback) {
        return false;
      }
    }
    return true;
  }

  // The list may be destroyed by a callback; the notification then stops.
  void Notify(Args... args) {
    WeakPtr<RepeatingCallbackList> alive = weak_factory_.GetWeakPtr();
    ++notify_depth_;
    for (auto it = callbacks_.begin(); it != callbacks_.end(); ++it) {
      if (!*it) {
        continue;
      }
      it->Run(args...);
      if (!alive) {
        return;
      }
    }
    if (--notify_depth_ == 0) {
      Compact();
    }
  }

 private:
  void Remove(typename std::list<CallbackType>::iterator it) {
    if (notify_depth_ > 0) {
      // Erasing would break the running walk; leave a hole.
      it->Reset();
      pending_removals_ = true;
      return;
    }
    callbacks_.erase(it);
    RunRemovalCallback();
  }

  void Compact() {
    if (!pending_removals_) {
      return;
    }
    pending_removals_ = false;
    std::erase_if(callbacks_, [](const CallbackType& cb) { return !cb; });
    RunRemovalCallback();
  }

  void RunRemovalCallback() {
    if (removal_callback_) {
      removal_callback_.Run();
    }
  }

  std::list<CallbackType> callbacks_;  // Null entries are removed ones.
  int notify_depth_ = 0;
  bool pending_removals_ = false;
  RepeatingClosure removal_callback_;
  WeakPtrFactory<RepeatingCallbackList> weak_factory_{this};
};

template <typename Signature>
using CallbackList = RepeatingCallbackList<Signature>;
using RepeatingClosureList = RepeatingCallbackList<void()>;

}  // namespace base

#endif  // PLATFORM_BASE_CALLBACK_LIST_H_
