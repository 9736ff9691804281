// MD5 digests of the program, the campaign file and its script file; the
// network handshake compares them between host and client.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvex {

using Digest = std::array<uint8_t, 16>;

Digest Md5Of(std::string_view bytes);

// MD5 of a file's bytes; nullopt when the file cannot be read.
std::optional<Digest> Md5OfFile(const std::string& path);

std::string DigestHex(const Digest& d);

}  // namespace quorvex
