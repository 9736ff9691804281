// The lobby password as setup.dat keeps it: sealed with authenticated
// encryption (XChaCha20-Poly1305) under a key that only this user can read.
//
// The key is 32 random bytes in a file of its own (mode 0600, in a folder of
// mode 0700), by default in the user's config folder. It is made the first
// time a password is sealed. Another user, or a copy of setup.dat taken to
// another account, cannot open the line; a changed line fails its check.
//
// The sealed line is one line of ASCII: SealedPasswordPrefix followed by the
// base64 of nonce (24 bytes) + ciphertext (password + 16-byte tag).
//
// Passwords are never logged or printed by anything here.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace quorvex {

inline constexpr std::string_view SealedPasswordPrefix = "qvx-sealed1:";

struct PasswordKey {
  std::array<unsigned char, 32> bytes{};
};

// The key file of this user: the config folder (GenericConfigLocation) +
// "/quorvex/password.key"; empty when the user has no config folder.
std::string DefaultPasswordKeyPath();

// The key in keyPath; nullopt when the file is missing, unreadable or not
// exactly 32 bytes long. Never creates anything.
std::optional<PasswordKey> LoadPasswordKey(const std::string& keyPath);

// The key in keyPath, made first when there is none usable: 32 random bytes
// written to a private temporary file and moved into place, so a reader
// never sees half a key and two programs starting at once end with one key.
// The key's folder is created with mode 0700 when missing. Throws GameError
// when the key can be neither read nor made (an empty keyPath included).
PasswordKey LoadOrCreatePasswordKey(const std::string& keyPath);

// True when the line has the sealed form's prefix.
bool IsSealedPassword(std::string_view line);

// The sealed line of a password (any bytes, Windows-1251 in practice). A
// fresh random nonce each time, so equal passwords give different lines.
std::string SealPassword(const PasswordKey& key, std::string_view password);

// The password of a sealed line; nullopt when it is no sealed line or does
// not open with `key` (another user's key, a changed or cut line).
std::optional<std::string> OpenSealedPassword(const PasswordKey& key, std::string_view line);

// The password a setup.dat line stands for: a line without the sealed
// prefix is the password itself; a sealed line gives its password when it
// opens with `key`, and an empty password when it does not (no key, another
// user's key, a changed or cut line).
std::string OpenPasswordLine(const std::optional<PasswordKey>& key, std::string_view line);

}  // namespace quorvex
