// The hash table behind rt::Map. Entries live in blocks that never move, so
// a range over the table stays valid while entries are added and deleted (as
// Go allows) and a found entry stays where it is until it is deleted. Up to
// kScanLimit positions are searched by their stored hashes alone; beyond
// that an open-addressing index of positions finds them. The table counts
// the handles that share it.
#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <new>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace rt::detail {

template <class K, class V, class Hash, class Eq>
class MapTable {
 public:
  using value_type = std::pair<const K, V>;

 private:
  using Pos = std::uint32_t;  // a position in the blocks

  // An entry, or when free (hash 0) the next free position.
  struct Slot {
    std::size_t hash;  // of the entry's key, never 0
    alignas(std::max(alignof(value_type), alignof(Pos))) unsigned char storage[std::max(sizeof(value_type), sizeof(Pos))];
  };

 public:
  // A table with room for hint entries (a few when 0) before it allocates
  // again, shared by one handle.
  static MapTable* New(std::size_t hint) {
    static_assert(alignof(Slot) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    const Pos first = static_cast<Pos>(std::min<std::size_t>(hint ? hint : kMinSlots, kMaxPositions));
    void* mem = ::operator new(HeaderBytes() + first * sizeof(Slot));
    return new (mem) MapTable(first);
  }
  static void Acquire(MapTable* t) noexcept {
    if (t) t->refs_.fetch_add(1, std::memory_order_relaxed);
  }
  static void Release(MapTable* t) noexcept {
    if (t && t->refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      t->~MapTable();
      ::operator delete(t);
    }
  }

  MapTable(const MapTable&) = delete;
  MapTable& operator=(const MapTable&) = delete;

  std::size_t size() const { return live_; }

  // Keys may be given as any type that Hash and Eq take for K.
  template <class Q>
  value_type* Find(const Q& k) const {
    const Pos pos = Locate(k, HashOf(k)).pos;
    return pos == kNone ? nullptr : Entry(pos);
  }

  // The entry of k, added with a zero value when absent (second: added).
  template <class Q>
  std::pair<value_type*, bool> FindOrAdd(Q&& k) {
    const std::size_t h = HashOf(k);
    if (const Pos pos = Locate(k, h).pos; pos != kNone) return {Entry(pos), false};
    Reserve();
    const bool reuse = free_ != kNone;
    const Pos pos = reuse ? free_ : used_;
    Slot& s = *SlotAt(pos);
    const Pos next_free = reuse ? NextFree(s) : kNone;
    new (s.storage) value_type(std::piecewise_construct, std::forward_as_tuple(std::forward<Q>(k)), std::forward_as_tuple());
    if (reuse) {
      free_ = next_free;
    } else {
      ++used_;
    }
    s.hash = h;
    ++live_;
    if (index_) IndexInsert(pos, h);
    return {Value(&s), true};
  }

  bool Erase(const K& k) {
    const Found f = Locate(k, HashOf(k));
    if (f.pos == kNone) return false;
    if (index_) IndexErase(f.bucket);
    Slot& s = *SlotAt(f.pos);
    Value(&s)->~value_type();
    s.hash = 0;
    NextFree(s) = free_;
    free_ = f.pos;
    --live_;
    return true;
  }

  void Clear() noexcept {
    DestroyEntries();
    used_ = live_ = 0;
    free_ = kNone;
    if (index_) std::fill_n(index_, mask_ + 1, std::uint64_t{0});
  }

  // A position in the table, and where its slot is. Entries may be added
  // and deleted while a range goes on, as in Go: the range yields each
  // entry that stays exactly once, and perhaps entries added meanwhile.
  class iterator {
   public:
    using value_type = MapTable::value_type;
    using difference_type = std::ptrdiff_t;
    using reference = value_type&;
    using pointer = value_type*;
    using iterator_category = std::forward_iterator_tag;

    iterator() = default;
    reference operator*() const { return *Value(slot_); }
    pointer operator->() const { return Value(slot_); }
    iterator& operator++() {
      Step();
      SkipFree();
      return *this;
    }
    iterator operator++(int) {
      iterator old = *this;
      ++*this;
      return old;
    }
    friend bool operator==(const iterator& a, const iterator& b) {
      const bool a_end = a.AtEnd(), b_end = b.AtEnd();
      return a_end || b_end ? a_end == b_end : a.pos_ == b.pos_;
    }

   private:
    friend class MapTable;
    explicit iterator(const MapTable* t) : t_(t) {
      if (t_->used_ > 0) {
        slot_ = t_->FirstBlock();
        left_ = t_->first_cap_;
        SkipFree();
      }
    }
    bool AtEnd() const { return !t_ || pos_ >= t_->used_; }
    void Step() {
      ++pos_;
      ++slot_;
      if (--left_ == 0 && pos_ < t_->capacity_) {
        slot_ = t_->SlotAt(pos_);
        left_ = t_->BlockEnd(pos_) - pos_;
      }
    }
    void SkipFree() {
      while (pos_ < t_->used_ && slot_->hash == 0) Step();
    }

    const MapTable* t_ = nullptr;
    Pos pos_ = 0;
    Pos left_ = 0;  // slots from slot_ to the end of its block
    Slot* slot_ = nullptr;
  };

  iterator begin() const { return iterator(this); }

 private:
  struct Found {
    Pos pos;             // kNone when absent
    std::size_t bucket;  // of the index, when there is one
  };

  static constexpr Pos kNone = 0xFFFFFFFFu;
  static constexpr Pos kMaxPositions = kNone - 1;
  static constexpr Pos kScanLimit = 8;
  static constexpr Pos kMinSlots = 4;
  static constexpr int kMinShift = 2;            // later blocks hold 4 slots at least
  static constexpr std::size_t kMaxBlocks = 32;  // enough for kMaxPositions
  static constexpr std::size_t kListBytes = (kMaxBlocks * sizeof(void*) + alignof(std::max_align_t) - 1) /
                                            alignof(std::max_align_t) * alignof(std::max_align_t);
  static constexpr std::uint64_t kFragmentMask = 0xFFFFFFFFu;

  explicit MapTable(Pos first) : first_cap_(first), capacity_(first) {}
  ~MapTable() {
    DestroyEntries();
    for (std::size_t b = 1; b < blocks_; ++b) ::operator delete(more_[b]);
    ::operator delete(more_);
    delete[] index_;
  }

  static constexpr std::size_t HeaderBytes() {
    return (sizeof(MapTable) + alignof(Slot) - 1) / alignof(Slot) * alignof(Slot);
  }
  Slot* FirstBlock() const {
    return reinterpret_cast<Slot*>(reinterpret_cast<unsigned char*>(const_cast<MapTable*>(this)) + HeaderBytes());
  }

  static value_type* Value(Slot* s) { return std::launder(reinterpret_cast<value_type*>(s->storage)); }
  static Pos& NextFree(Slot& s) { return *std::launder(reinterpret_cast<Pos*>(s.storage)); }
  value_type* Entry(Pos pos) const { return Value(SlotAt(pos)); }

  // Blocks after the first hold 2^shift_, 2^(shift_+1), ... slots.
  Slot* SlotAt(Pos pos) const {
    if (pos < first_cap_) return FirstBlock() + pos;
    const std::size_t q = pos - first_cap_;
    const std::size_t b = std::bit_width((q >> shift_) + 1);
    return more_[b - 1] + (q - (((std::size_t{1} << (b - 1)) - 1) << shift_));
  }
  // The position after the last slot of pos's block.
  Pos BlockEnd(Pos pos) const {
    if (pos < first_cap_) return first_cap_;
    const std::size_t b = std::bit_width((std::size_t{pos - first_cap_} >> shift_) + 1);
    return static_cast<Pos>(first_cap_ + (((std::size_t{1} << b) - 1) << shift_));
  }

  void DestroyEntries() noexcept {
    for (Pos pos = 0; pos < used_; ++pos) {
      Slot& s = *SlotAt(pos);
      if (s.hash != 0) Value(&s)->~value_type();
    }
  }

  template <class Q>
  static std::size_t HashOf(const Q& k) {
    return Hash()(k) | 1;
  }

  template <class Q>
  Found Locate(const Q& k, std::size_t h) const {
    if (!index_) {
      for (Pos pos = 0; pos < used_; ++pos) {
        Slot& s = *SlotAt(pos);
        if (s.hash == h && Eq()(Value(&s)->first, k)) return {pos, 0};
      }
      return {kNone, 0};
    }
    const std::uint64_t fragment = Fragment(h);
    for (std::size_t i = Bucket(h);; i = (i + 1) & mask_) {
      const std::uint64_t e = index_[i];
      if (e == 0) return {kNone, 0};
      if ((e & kFragmentMask) == fragment) {
        Slot& s = *SlotAt(static_cast<Pos>((e >> 32) - 1));
        if (s.hash == h && Eq()(Value(&s)->first, k)) return {static_cast<Pos>((e >> 32) - 1), i};
      }
    }
  }

  // Room for one more entry: a free slot, and space in the index.
  void Reserve() {
    if (free_ == kNone && used_ == capacity_) AddBlock();
    const std::size_t n = std::size_t{live_} + 1;
    if (index_ ? 2 * n > mask_ + 1 : used_ + (free_ == kNone) > kScanLimit) BuildIndex(n);
  }

  void AddBlock() {
    if (blocks_ == 0) shift_ = static_cast<std::uint8_t>(std::max(kMinShift, static_cast<int>(std::bit_width(first_cap_ - 1u))));
    const std::size_t n = std::size_t{1} << (shift_ + blocks_);
    if (capacity_ + n > kMaxPositions) throw std::length_error("map too large");
    if (blocks_ == 0) {
      // The list of later blocks sits at the start of the first of them.
      void* mem = ::operator new(kListBytes + n * sizeof(Slot));
      more_ = static_cast<Slot**>(mem);
      more_[0] = reinterpret_cast<Slot*>(static_cast<unsigned char*>(mem) + kListBytes);
    } else {
      more_[blocks_] = static_cast<Slot*>(::operator new(n * sizeof(Slot)));
    }
    capacity_ += static_cast<Pos>(n);
    ++blocks_;
  }

  // An index for n entries at most half full, filled from the live entries.
  void BuildIndex(std::size_t n) {
    const std::size_t size = std::max<std::size_t>(std::bit_ceil(2 * n), 2 * kScanLimit);
    auto* index = new std::uint64_t[size]();
    delete[] index_;
    index_ = index;
    mask_ = size - 1;
    shift_bits_ = static_cast<std::uint8_t>(64 - std::countr_zero(size));
    for (Pos pos = 0; pos < used_; ++pos) {
      const Slot& s = *SlotAt(pos);
      if (s.hash != 0) IndexInsert(pos, s.hash);
    }
  }

  static std::uint64_t Fragment(std::size_t h) { return static_cast<std::uint32_t>(h); }
  std::size_t Bucket(std::size_t h) const {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(h) * 0x9E3779B97F4A7C15ull) >> shift_bits_);
  }

  void IndexInsert(Pos pos, std::size_t h) {
    std::size_t i = Bucket(h);
    while (index_[i] != 0) i = (i + 1) & mask_;
    index_[i] = (static_cast<std::uint64_t>(pos) + 1) << 32 | Fragment(h);
  }

  // Linear probing's deletion: later members of the probe run move back,
  // so that no search stops early at the hole.
  void IndexErase(std::size_t hole) {
    for (std::size_t j = (hole + 1) & mask_; index_[j] != 0; j = (j + 1) & mask_) {
      const std::size_t home = Bucket(SlotAt(static_cast<Pos>((index_[j] >> 32) - 1))->hash);
      // Move the member back when its home is not in (hole, j], cyclically.
      const bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
      if (stays) continue;
      index_[hole] = index_[j];
      hole = j;
    }
    index_[hole] = 0;
  }

  std::atomic<std::size_t> refs_{1};
  Pos live_ = 0;       // entries
  Pos used_ = 0;       // positions ever taken; those beyond are unused
  Pos free_ = kNone;   // the first position freed by a deletion
  Pos first_cap_;      // slots of the first block, which follows the table
  Pos capacity_;       // slots of all blocks
  std::uint8_t shift_ = 0;       // log2 of the first later block's slots
  std::uint8_t blocks_ = 0;      // later blocks
  std::uint8_t shift_bits_ = 64; // of a hash, to its bucket
  Slot** more_ = nullptr;        // the later blocks
  std::uint64_t* index_ = nullptr;  // (position + 1) << 32 | hash fragment; 0 is empty
  std::size_t mask_ = 0;
};

}  // namespace rt::detail
