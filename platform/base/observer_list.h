#ifndef PLATFORM_BASE_OBSERVER_LIST_H_
#define PLATFORM_BASE_OBSERVER_LIST_H_

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/base/check.h"
#include "platform/base/logging.h"
#include "platform/base/observer_list_types.h"

namespace base {

// A list of observers, walked with range-for. The list may change during a
// walk: an observer added is visited in that walk, one removed before its
// turn is skipped (the current one may remove itself or others), walks may
// nest, and the list itself may be destroyed mid-walk, which ends the walk.
// Removed entries become holes that are compacted when the outermost walk
// ends. A checked observer (a `CheckedObserver`) is held through its weak
// token as well, so one destroyed while listed is skipped, never called.
// Adding an observer that is listed already is refused with an error log.
// Not thread-safe: one sequence only.
template <class ObserverType, bool check_empty = false>
class ObserverList {
 public:
  class Iter {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = ObserverType;
    using difference_type = std::ptrdiff_t;
    using pointer = ObserverType*;
    using reference = ObserverType&;

    // The end of every walk.
    Iter() = default;
    explicit Iter(ObserverList* list) : list_(list) {
      Attach();
      SkipHoles();
    }
    Iter(const Iter& other) : list_(other.list_), index_(other.index_) {
      Attach();
    }
    Iter& operator=(const Iter& other) {
      if (this != &other) {
        Detach();
        list_ = other.list_;
        index_ = other.index_;
        Attach();
      }
      return *this;
    }
    ~Iter() { Detach(); }

    ObserverType& operator*() const {
      DCHECK(!is_end());
      return *list_->observers_[index_].observer;
    }
    ObserverType* operator->() const { return &**this; }
    Iter& operator++() {
      if (list_) {
        ++index_;
        SkipHoles();
      }
      return *this;
    }
    bool operator==(const Iter& other) const {
      if (is_end() || other.is_end()) {
        return is_end() == other.is_end();
      }
      return list_ == other.list_ && index_ == other.index_;
    }

   private:
    friend class ObserverList;

    bool is_end() const { return !list_ || index_ >= list_->observers_.size(); }
    void SkipHoles() {
      while (!is_end() && !list_->observers_[index_].IsLive()) {
        ++index_;
      }
    }
    void Attach() {
      if (!list_) {
        return;
      }
      ++list_->walk_depth_;
      next_ = list_->walks_;
      list_->walks_ = this;
    }
    void Detach() {
      if (!list_) {
        return;
      }
      for (Iter** link = &list_->walks_; *link; link = &(*link)->next_) {
        if (*link == this) {
          *link = next_;
          break;
        }
      }
      if (--list_->walk_depth_ == 0) {
        list_->Compact();
      }
      list_ = nullptr;
    }

    ObserverList* list_ = nullptr;
    size_t index_ = 0;
    // The list's other live walks, so its destructor can end them.
    Iter* next_ = nullptr;
  };

  using iterator = Iter;
  using const_iterator = Iter;
  using value_type = ObserverType;

  ObserverList() = default;
  ObserverList(const ObserverList&) = delete;
  ObserverList& operator=(const ObserverList&) = delete;
  ~ObserverList() {
    // Walks still running (an observer destroyed the owner) just end.
    for (Iter* walk = walks_; walk; walk = walk->next_) {
      walk->list_ = nullptr;
    }
    if constexpr (check_empty) {
      CHECK(empty()) << "observers left in a list that requires none";
    }
  }

  Iter begin() { return Iter(this); }
  Iter end() { return Iter(); }

  // `observer` must stay alive until removed, unless it is a checked one.
  void AddObserver(ObserverType* observer) {
    CHECK(observer);
    if (HasObserver(observer)) {
      LOG(ERROR) << "observer added twice; it stays listed once";
      return;
    }
    Entry entry{observer, {}, false};
    if constexpr (std::is_base_of_v<CheckedObserver, ObserverType>) {
      entry.token = static_cast<const CheckedObserver*>(observer)->token_;
      entry.checked = true;
    }
    observers_.push_back(std::move(entry));
  }
  // Does nothing if `observer` is not in the list.
  void RemoveObserver(const ObserverType* observer) {
    auto it = std::find_if(observers_.begin(), observers_.end(),
                           [observer](const Entry& e) {
                             return e.IsLive() && e.observer == observer;
                           });
    if (it == observers_.end()) {
      return;
    }
    if (walk_depth_ > 0) {
      it->observer = nullptr;
    } else {
      observers_.erase(it);
    }
  }
  bool HasObserver(const ObserverType* observer) const {
    return observer && std::any_of(observers_.begin(), observers_.end(),
                                   [observer](const Entry& e) {
                                     return e.IsLive() &&
                                            e.observer == observer;
                                   });
  }
  bool empty() const {
    return std::none_of(observers_.begin(), observers_.end(),
                        [](const Entry& e) { return e.IsLive(); });
  }
  void Clear() {
    if (walk_depth_ > 0) {
      for (Entry& e : observers_) {
        e.observer = nullptr;
      }
    } else {
      observers_.clear();
    }
  }

 private:
  struct Entry {
    ObserverType* observer;  // Null once removed.
    std::weak_ptr<const bool> token;
    bool checked;
    bool IsLive() const { return observer && (!checked || !token.expired()); }
  };

  void Compact() {
    std::erase_if(observers_, [](const Entry& e) { return !e.IsLive(); });
  }

  std::vector<Entry> observers_;
  int walk_depth_ = 0;
  Iter* walks_ = nullptr;
};

}  // namespace base

#endif  // PLATFORM_BASE_OBSERVER_LIST_H_
