/*
 * Reads a query's rows one at a time and gives the connection back as soon as reading ends. Every
 * way out, be it the last row, an error, an ended context or the destructor, goes through
 * Rows::Close, which does its work once. Row builds on Rows to read a single row and close.
 */
#include "database/ysql/rows.h"

#include "database/ysql/errors.h"
#include "database/ysql/pool_state.h"

namespace ysql {

Rows::Rows(rt::Context ctx, std::shared_ptr<detail::Lease> lease, Watch watch, std::unique_ptr<DriverRows> rows)
    : ctx_(std::move(ctx)), lease_(std::move(lease)), watch_(std::move(watch)), rows_(std::move(rows)) {}

Rows::~Rows() { (void)Close(); }

bool Rows::Next() {
  if (closed_) return false;
  if (rt::error done = ctx_.Err()) {
    err_ = done;
    (void)Close();
    return false;
  }
  auto [more, err] = rows_->Next(row_);
  if (err) {
    // An interrupted read reports the context's own error.
    rt::error done = watch_.Ended(ctx_);
    err_ = done ? done : err;
    // This must come before Close, which drops the lease.
    if (!lease_->conn().Usable()) lease_->MarkBroken();
  }
  if (!more || err) {
    row_.clear();
    (void)Close();
    return false;
  }
  return true;
}

rt::Result<rt::Strings> Rows::Columns() const {
  if (closed_) return {{}, ErrRowsClosed()};
  rt::Strings names;
  for (const ColumnInfo& c : rows_->Columns()) names.Append(c.name);
  return {std::move(names), nullptr};
}

rt::Result<std::vector<ColumnType>> Rows::ColumnTypes() const {
  if (closed_) return {{}, ErrRowsClosed()};
  std::vector<ColumnType> types;
  for (const ColumnInfo& c : rows_->Columns()) types.emplace_back(c);
  return {std::move(types), nullptr};
}

rt::error Rows::Close() {
  if (closed_) return nullptr;
  closed_ = true;
  // The order matters: the driver's rows still use the connection, so they go first, then the
  // watch on it ends, and only then is the lease let go. The release function runs last.
  rt::error err = rows_->Close();
  rows_.reset();
  watch_.End();
  lease_.reset();
  if (rt::CancelFunc release = std::move(release_)) release();
  return err;
}

void Rows::ReleaseOnClose(rt::CancelFunc release) {
  if (closed_) {
    if (release) release();
    return;
  }
  release_ = std::move(release);
}

void Row::ReleaseOnClose(rt::CancelFunc release) {
  if (rows_) {
    rows_->ReleaseOnClose(std::move(release));
  } else if (release) {
    release();
  }
}

// A failed Scan leaves dest as it was. After a successful one the rows are closed, so a second
// Scan returns ErrNoRows().
rt::error Row::Scan(Values& dest) {
  if (err_) return err_;
  if (!rows_->Next()) {
    rt::error err = rows_->Err();
    return err ? err : ErrNoRows();
  }
  dest = rows_->Current();
  return rows_->Close();
}

}  // namespace ysql
