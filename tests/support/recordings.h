// Reading a recording file's bytes the way its format lays them out, for
// tests that damage or cut recordings on purpose.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/replay/replay_format.h"

namespace quorvex::test {

// Where each block of a recording file begins: after the preamble, each
// block is its length (4 bytes, little-endian) and that many bytes.
inline std::vector<size_t> BlockOffsets(const std::string& bytes) {
  std::vector<size_t> offsets;
  for (size_t pos = ReplayPreambleSize; pos + 4 <= bytes.size();) {
    offsets.push_back(pos);
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length |= uint32_t{static_cast<uint8_t>(bytes[pos + i])} << (8 * i);
    pos += 4 + length;
  }
  return offsets;
}

}  // namespace quorvex::test
