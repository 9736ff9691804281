// Numbers from campaign files and scripts may hold any 32-bit value. Sums of
// them wrap around as 32-bit integers instead of overflowing, the same way on
// every machine.
#pragma once

#include <cstdint>

namespace quorvex {

inline int32_t Wrap(int64_t value) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

inline void AddTo(int32_t& field, int64_t amount) { field = Wrap(int64_t{field} + amount); }

}  // namespace quorvex
