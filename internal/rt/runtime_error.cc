/*
 * Turns each run-time fault into a thrown Panic. A public function builds the text and passes it
 * to Raise, which stores it in the Fault class for the matching Go type, wraps that as an error
 * inside an Any, and throws. The class also supplies the type descriptor under Go's name for it.
 */
#include "internal/rt/runtime_error.h"

#include <string>

#include "internal/rt/panic.h"
#include "internal/rt/typeof.h"

namespace rt {

namespace {

// Go's types of run-time panic values.
enum class GoType { kBoundsError, kPlainError, kErrorString, kTypeAssertionError };

// Indexed by the numeric value of GoType, so the order must match the enum's.
constexpr const char* kGoTypeNames[] = {
    "runtime.boundsError",
    "runtime.plainError",
    "runtime.errorString",
    "*runtime.TypeAssertionError",
};

// One class per Go type, so that each has a descriptor of its own.
template <GoType G>
class Fault final : public RuntimeError {
 public:
  explicit Fault(std::string text) : text_(std::move(text)) {}
  std::string Error() const override { return text_; }
  const Type* GoType() const override { return ErrorTypeOf<Fault>(kGoTypeNames[static_cast<int>(G)]); }

 private:
  std::string text_;
};

template <GoType G>
[[noreturn]] void Raise(std::string text) {
  Throw(Any(error(std::make_shared<Fault<G>>(std::move(text)))));
}

}  // namespace

void PanicIndex(std::size_t i, std::size_t len) {
  Raise<GoType::kBoundsError>("runtime error: index out of range [" + std::to_string(i) + "] with length " +
                              std::to_string(len));
}

// Only the upper bound is printed: Sub(1, 7) on capacity 4 reads [:7], without the 1.
void PanicSliceCap(std::size_t hi, std::size_t cap) {
  Raise<GoType::kBoundsError>("runtime error: slice bounds out of range [:" + std::to_string(hi) +
                              "] with capacity " + std::to_string(cap));
}

void PanicSliceOrder(std::size_t lo, std::size_t hi) {
  Raise<GoType::kBoundsError>("runtime error: slice bounds out of range [" + std::to_string(lo) + ":" +
                              std::to_string(hi) + "]");
}

// Go's text for this fault has no "runtime error: " prefix.
void PanicNilMapWrite() { Raise<GoType::kPlainError>("assignment to entry in nil map"); }

void PanicNilDereference() {
  Raise<GoType::kErrorString>("runtime error: invalid memory address or nil pointer dereference");
}

// A null iface prints as "interface", and a null concrete means the value was nil; asserted is
// dereferenced on both branches and must not be null.
void PanicTypeAssertion(const Type* iface, const Type* concrete, const Type* asserted) {
  std::string text = "interface conversion: " + (iface ? iface->name : std::string("interface")) + " is ";
  if (!concrete) {
    text += "nil, not " + asserted->name;
  } else {
    text += concrete->name + ", not " + asserted->name;
    // Two types of one printed name.
    if (concrete->name == asserted->name) {
      // Printed names keep only the last element of the package path, so example.com/a/model and
      // example.com/b/model both give model.Twin. Differing paths explain the clash; equal ones
      // leave only the scope.
      text += concrete->pkg_path != asserted->pkg_path ? " (types from different packages)"
                                                       : " (types from different scopes)";
    }
  }
  Raise<GoType::kTypeAssertionError>(std::move(text));
}

void PanicUncomparable(const Type* t) {
  Raise<GoType::kErrorString>("runtime error: comparing uncomparable type " + t->name);
}

void PanicUnhashable(const Type* t) {
  Raise<GoType::kErrorString>("runtime error: hash of unhashable type " + t->name);
}

}  // namespace rt
