// Per-user protection of small secrets stored in data files (the account's password digest).
//
// Values are sealed with AES-256-GCM under a random key made once per user and kept, readable
// only by that user, in $XDG_CONFIG_HOME/orvanta/data-protection.key (or ~/.config/…). A data
// file copied to another user or machine therefore cannot be unprotected there.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The protected form: "protected:v1:" followed by Base64 of nonce, ciphertext and tag. Makes the
// key on first use. Throws std::runtime_error when no key can be read or made; there is no
// fallback to the clear text.
std::string protect_text(std::string_view plain);

// The plain text of a value made by protect_text, or nullopt when it cannot be recovered: no
// key, another user's key, damaged or altered text, or a value that is not in the protected form.
// Never makes a key.
std::optional<std::string> unprotect_text(std::string_view stored);

// Whether the text carries the protected form's prefix (older files hold the plain digest).
bool is_protected_text(std::string_view stored);

}  // namespace platform
