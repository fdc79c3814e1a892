/*
 * Puts transactions into contexts and finds them again. WithTX stores a slot under a key built
 * from the group name, and TXFromCtx reads it back, passing over an emptied slot or a closed
 * transaction. A transaction's own context can hold a slot that points back at it, so setClosed
 * empties the slots to break that cycle.
 */
#include "database/ydb/tx.h"

#include "database/ysql/tx.h"

namespace ydb {

// Rebinds this object and returns it, not a copy, so each holder of the transaction sees the new
// context.
rt::Ptr<TX> TXCore::Ctx(const rt::Context& ctx) {
  ctx_ = ctx;
  if (Core* core = db_ ? db_->GetCore() : nullptr) ctx_ = core->InjectInternalCtxData(ctx_);
  return rt::Ptr<TX>(shared_from_this());
}

void TXCore::setClosed() {
  isClosed_ = true;
  std::vector<std::weak_ptr<detail::TxSlot>> slots;
  {
    std::lock_guard lock(slots_mu_);
    // Taking the list out under the lock lets the slots be emptied after it is released, so no
    // reference is dropped with the mutex held.
    slots.swap(slots_);
  }
  for (const auto& weak : slots) {
    if (auto slot = weak.lock()) slot->tx = nullptr;
  }
}

void TXCore::keptIn(const rt::Ptr<detail::TxSlot>& slot) {
  std::lock_guard lock(slots_mu_);
  // Clearing dead entries here keeps the list from growing as contexts come and go.
  std::erase_if(slots_, [](const std::weak_ptr<detail::TxSlot>& s) { return s.expired(); });
  slots_.push_back(slot.shared());
}

rt::Any transactionKeyForContext(std::string_view group) {
  std::string key = "TransactionObjectForGroup_";
  key += group;
  return rt::Any(std::move(key));
}

const rt::Any& transactionIdKeyForContext() {
  static const rt::Any& key = *new rt::Any(std::string(TransactionIdKey));
  return key;
}

std::atomic<std::uint64_t>& transactionIdGenerator() {
  static std::atomic<std::uint64_t> generator{0};
  return generator;
}

rt::Ptr<TX> TXFromCtx(const rt::Context& ctx, std::string_view group) {
  const rt::Any held = ctx.Value(transactionKeyForContext(group));
  const auto* slot = held.As<rt::Ptr<detail::TxSlot>>();
  if (!slot || !*slot) return nullptr;
  rt::Ptr<TX> tx = (*slot)->tx;
  if (!tx || tx->IsClosed()) return nullptr;
  return tx->Ctx(ctx);
}

namespace {
// The lookup rebinds what it finds, so a hit also moves that transaction to ctx.
bool CarriesTxOfGroup(const rt::Context& ctx, const std::string& group) {
  rt::Ptr<TX> found = TXFromCtx(ctx, group);
  return found && found->GetDB() && found->GetDB()->GetGroup() == group;
}
}  // namespace

rt::Context WithTX(const rt::Context& ctx, const rt::Ptr<TX>& tx) {
  if (!tx) return ctx;
  const rt::Ptr<DB> db = tx->GetDB();
  const std::string group = db ? db->GetGroup() : std::string();
  if (CarriesTxOfGroup(ctx, group)) return ctx;
  if (db) {
    const rt::Context own = db->GetCtx();
    if (CarriesTxOfGroup(own, group)) return own;
  }
  auto slot = rt::New<detail::TxSlot>();
  slot->tx = tx;
  if (auto core = std::dynamic_pointer_cast<TXCore>(tx.shared())) core->keptIn(slot);
  return rt::WithValue(ctx, transactionKeyForContext(group), rt::Any(slot));
}

}  // namespace ydb
