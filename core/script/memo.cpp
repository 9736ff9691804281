/*
 * Keeps the memo's position tables in step with its two pools. Learn copies a finished reading's
 * steps into the pool PoolFor picks, then Learnt writes a signed index at the start position,
 * where FindEntry looks. Tables and pools are cleared together, since a code left behind would
 * index an emptied list.
 */
#include "core/script/memo.h"

#include <memory>

namespace quorvex::script {

MemoSlot::MemoSlot() : memo_(std::make_unique<Memo>()) {}
MemoSlot::~MemoSlot() = default;
MemoSlot::MemoSlot(const MemoSlot&) : memo_(std::make_unique<Memo>()) {}

// The copy's RunText is the original's, which this memo may never have seen.
// Copies are made between runs, when StrResult holds its own value.
MemoSlot& MemoSlot::operator=(const MemoSlot&) {
  ForgetAll(*memo_, 0);
  memo_->strFrom = nullptr;
  // Moves the count on, so no NameCache filled before the assignment still matches.
  ++memo_->globals;
  return *this;
}

namespace {

void Clear(MemoPool& pool) {
  pool.statements.clear();
  pool.names.clear();
  pool.exprs.clear();
  pool.steps.clear();
  pool.keys.clear();
}

}  // namespace

void ForgetAll(Memo& m, size_t headSize) {
  for (std::vector<int32_t>& at : m.at) at.clear();
  Clear(m.head);
  Clear(m.command);
  m.headSize = headSize;
}

void ForgetCommand(Memo& m) {
  // The keys give the positions to zero, which spares a sweep of whole tables.
  for (const auto& [table, pos] : m.command.keys) m.at[table][static_cast<size_t>(pos)] = 0;
  Clear(m.command);
}

bool MayLearn(const Memo& m, const Script& s, int32_t pos, int32_t end) {
  return m.learning && pos >= 0 && end <= static_cast<int32_t>(s.RunText.size());
}

MemoPool& PoolFor(Memo& m, int32_t bound) {
  // With headSize 10, a bound of 11 still goes to head and 12 to command.
  return static_cast<size_t>(bound) <= m.headSize + 1 ? m.head : m.command;
}

void Learnt(Memo& m, Memo::Table table, int32_t pos, MemoPool& pool, size_t index, size_t textSize) {
  std::vector<int32_t>& at = m.at[table];
  if (at.size() < textSize + 1) at.resize(textSize + 1, 0);
  const auto code = static_cast<int32_t>(index + 1);
  // Index 0 becomes 1 in head and -1 in command, as 0 means nothing learnt.
  at[static_cast<size_t>(pos)] = &pool == &m.head ? code : -code;
  pool.keys.emplace_back(table, pos);
}

void StepRecorder::Learn(const Script& s, Memo::Table table, int32_t pos, int32_t end) {
  if (!Learnable() || !MayLearn(m_, s, pos, end)) return;
  MemoPool& pool = PoolFor(m_, end);
  ExprMemo e;
  e.first = static_cast<uint32_t>(pool.steps.size());
  e.count = static_cast<uint32_t>(m_.scratch.size() - base_);
  e.end = end;
  // Nested readings have already cut their own steps off, so everything from base_ on belongs to
  // this one.
  pool.steps.insert(pool.steps.end(), m_.scratch.begin() + static_cast<std::ptrdiff_t>(base_), m_.scratch.end());
  pool.exprs.push_back(e);
  Learnt(m_, table, pos, pool, pool.exprs.size() - 1, s.RunText.size());
}

}  // namespace quorvex::script
