#ifndef PLATFORM_BASE_OBSERVER_LIST_H_
#define PLATFORM_BASE_OBSERVER_LIST_H_

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

#include "platform/base/check.h"
#include "platform/base/observer_list_types.h"

namespace base {

// A list of observers, walked with range-for. The list may change during a
// walk: an observer added is visited in that walk, one removed before its
// turn is skipped (the current one may remove itself or others), walks may
// nest, and the list itself may be destroyed mid-walk, which ends the walk.
// Removed entries become holes that are compacted when the outermost walk
// ends. Not thread-safe: one sequence only.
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
      return *list_->observers_[index_];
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
      while (!is_end() && !list_->observers_[index_]) {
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

  // `observer` must not be in the list and must stay alive until removed.
  void AddObserver(ObserverType* observer) {
    CHECK(observer);
    CHECK(!HasObserver(observer)) << "observer added twice";
    observers_.push_back(observer);
  }
  // Does nothing if `observer` is not in the list.
  void RemoveObserver(const ObserverType* observer) {
    auto it = std::find(observers_.begin(), observers_.end(), observer);
    if (it == observers_.end()) {
      return;
    }
    if (walk_depth_ > 0) {
      *it = nullptr;
    } else {
      observers_.erase(it);
    }
  }
  bool HasObserver(const ObserverType* observer) const {
    return observer && std::find(observers_.begin(), observers_.end(),
                                 observer) != observers_.end();
  }
  bool empty() const {
    return std::none_of(observers_.begin(), observers_.end(),
                        [](ObserverType* o) { return o != nullptr; });
  }
  void Clear() {
    if (walk_depth_ > 0) {
      std::fill(observers_.begin(), observers_.end(), nullptr);
    } else {
      observers_.clear();
    }
  }

 private:
  void Compact() { std::erase(observers_, nullptr); }

  std::vector<ObserverType*> observers_;  // Null entries are removed ones.
  int walk_depth_ = 0;
  Iter* walks_ = nullptr;
};

}  // namespace base

#endif  // PLATFORM_BASE_OBSERVER_LIST_H_
