#include "internal/json/tree.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "internal/json/number.h"
#include "internal/json/parse.h"
#include "internal/json/scanner_core.h"
#include "internal/json/strings.h"

namespace json::detail {

namespace {

// Builds the value as the scanner goes: the elements (and keys) of the
// open containers wait on two stacks, and a container is made, at its
// exact size, when it closes. Texts wait as their places in the data and
// are made where they are stored, so that no text is moved.
class TreeSink {
 public:
  TreeSink(std::string_view data, bool use_number) : data_(data), use_number_(use_number) {}

  void Open(TokenKind kind, std::size_t) {
    open_.push_back(Level{kind == TokenKind::Object, items_.size(), keys_.size()});
  }
  void Close(std::size_t) {
    const Level level = open_.back();
    open_.pop_back();
    Item* first = items_.data() + level.first_item;
    const std::size_t n = items_.size() - level.first_item;
    if (level.object) {
      rt::AnyMap map = MakeMap(first, keys_.data() + level.first_key, n);
      Drop(level);
      Next().value.Emplace<rt::AnyMap>(std::move(map));
    } else {
      rt::AnyList list = MakeList(first, n);
      Drop(level);
      Next().value.Emplace<rt::AnyList>(std::move(list));
    }
  }
  void Key(std::size_t begin, std::size_t end, bool escaped) {
    keys_.push_back(Text{begin, end, escaped ? Later::kEscapedText : Later::kText});
  }
  void Scalar(TokenKind kind, std::size_t begin, std::size_t end, bool escaped) {
    Item& item = Next();
    switch (kind) {
      case TokenKind::String: item.text = {begin, end, escaped ? Later::kEscapedText : Later::kText}; break;
      case TokenKind::Number:
        if (use_number_) {
          item.text = {begin, end, Later::kNumber};
        } else {
          Float(data_.substr(begin, end - begin), item.value);
        }
        break;
      case TokenKind::True: item.value.Emplace<bool>(true); break;
      case TokenKind::False: item.value.Emplace<bool>(false); break;
      default: break;
    }
  }

  Tree Take(ScanResult scan) {
    Tree t{std::move(scan), nullptr, std::move(bad_number_)};
    if (!t.scan.err && !t.scan.truncated) Store(root_, t.value);
    return t;
  }

 private:
  // What is still to be made of an item's text.
  enum class Later : std::uint8_t { kNothing, kText, kEscapedText, kNumber };
  struct Text {
    std::size_t begin = 0, end = 0;  // a string's range includes its quotes
    Later later = Later::kNothing;
  };
  // A value found: made already, or still a text.
  struct Item {
    rt::Any value;
    Text text;
  };
  struct Level {
    bool object;
    std::size_t first_item;
    std::size_t first_key;
  };

  // A new element of the innermost open container, or the whole value.
  // Values are made in place: moving one just made would stall on the
  // bytes still being written.
  Item& Next() {
    if (open_.empty()) return root_;
    return items_.emplace_back();
  }
  // Forgets the items and keys of a closed container.
  void Drop(const Level& level) {
    items_.resize(level.first_item);
    keys_.resize(level.first_key);
  }

  std::string_view Literal(const Text& t) const { return data_.substr(t.begin, t.end - t.begin); }
  std::string_view Contents(const Text& t) const { return data_.substr(t.begin + 1, t.end - t.begin - 2); }

  void Store(Item& item, rt::Any& slot) const {
    switch (item.text.later) {
      case Later::kNothing: slot = std::move(item.value); break;
      case Later::kText: slot.Emplace<std::string>(Contents(item.text)); break;
      case Later::kEscapedText: slot.Emplace<std::string>(StringText(Literal(item.text), true)); break;
      case Later::kNumber: slot.Emplace<json::Number>().v = Literal(item.text); break;
    }
  }

  rt::AnyList MakeList(Item* items, std::size_t n) const {
    rt::AnyList list = rt::AnyList::Make(n);
    for (std::size_t i = 0; i < n; ++i) Store(items[i], list.data()[i]);
    return list;
  }

  // A key given twice keeps its last value, as Go's does.
  rt::AnyMap MakeMap(Item* items, const Text* keys, std::size_t n) const {
    rt::AnyMap map = rt::AnyMap::Make(n);
    for (std::size_t i = 0; i < n; ++i) {
      rt::Any& slot = keys[i].later == Later::kText ? map.Ref(Contents(keys[i]))
                                                     : map.Ref(StringText(Literal(keys[i]), true));
      Store(items[i], slot);
    }
    return map;
  }

  // A float64; a number beyond its range reads as nil.
  void Float(std::string_view text, rt::Any& slot) {
    double f = 0;
    if (ParseFloat(text, 64, &f) == ParseStatus::kOk) {
      slot.Emplace<double>(f);
    } else if (bad_number_.empty()) {
      bad_number_ = text;
    }
  }

  std::string_view data_;
  bool use_number_;
  std::vector<Level> open_;
  std::vector<Item> items_;
  std::vector<Text> keys_;
  Item root_;
  std::string bad_number_;
};

}  // namespace

Tree ParseTree(std::string_view data, ScanMode mode, bool at_eof, bool use_number) {
  TreeSink sink(data, use_number);
  ScanResult scan = ScanInto(data, mode, at_eof, sink);
  return sink.Take(std::move(scan));
}

}  // namespace json::detail
