// What is being dragged onto a view: a list of items, each a file path or a
// piece of text, walked with first and next. UI thread.
#pragma once

#include <string>
#include <vector>

class CDragContainer {
 public:
  enum ItemType { kFile = 0, kText, kUnknown = -1 };

  struct Item {
    ItemType type;
    std::string data;
  };

  CDragContainer() = default;
  explicit CDragContainer(std::vector<Item> items) : items_(std::move(items)) {}

  void add(ItemType type, std::string data) { items_.push_back({type, std::move(data)}); }

  // Restarts the walk; null when there is no item. size receives the byte
  // count, type the item's kind.
  const char* first(long& size, long& type) {
    next_ = 0;
    return next(size, type);
  }
  const char* next(long& size, long& type) {
    if (next_ >= items_.size()) {
      size = 0;
      type = kUnknown;
      return nullptr;
    }
    const Item& item = items_[next_++];
    size = static_cast<long>(item.data.size());
    type = item.type;
    return item.data.c_str();
  }
  long getCount() const { return static_cast<long>(items_.size()); }

 private:
  std::vector<Item> items_;
  std::size_t next_ = 0;
};
