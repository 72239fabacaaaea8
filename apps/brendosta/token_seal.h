#pragma once
// Owner tokens of online files are sealed in state.json: AES-256-GCM under a 32-byte key of the user's
// own ($XDG_DATA_HOME/pelto/token.key, readable by the user alone), written as "p1:" and the base64 of
// nonce, ciphertext and tag. A value without the prefix is a token written before sealing and reads as
// it is; one that does not open under the key reads as "".

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

namespace brendosta::app {

inline constexpr std::string_view kTokenKeyFile = "token.key";
inline constexpr std::string_view kSealedTokenPrefix = "p1:";

using TokenKey = std::array<unsigned char, 32>;

// The key in the folder, made (and the folder with it) when there is none and `create` is set; none
// without a key file otherwise. An existing file of the wrong size is an error, never replaced: tokens
// sealed under it would be lost.
tl::expected<std::optional<TokenKey>, std::string> load_token_key(const std::string& folder, bool create);
tl::expected<TokenKey, std::string> load_or_create_token_key(const std::string& folder);

// "" stays "".
std::string seal_token(const TokenKey& key, std::string_view token);
std::string open_token(const std::optional<TokenKey>& key, std::string_view stored);

}  // namespace brendosta::app
