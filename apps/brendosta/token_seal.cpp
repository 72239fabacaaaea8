/*
 * Loads or creates the key file, and seals and opens tokens with it through OpenSSL's AES-256-GCM.
 * A caller gets a key from load_token_key or load_or_create_token_key and passes it to seal_token
 * and open_token, which keep no state between calls. The two agree on one layout: nonce,
 * ciphertext, tag, then base64 behind the prefix. Key errors come back as text, while a token that
 * can't be opened comes back empty.
 */
#include "apps/brendosta/token_seal.h"

#include <fcntl.h>

#include <memory>

#include "base/base64.h"
#include "base/openssl_library.h"
#include "format/staging_write.h"
#include "platform/files.h"

namespace brendosta::app {
namespace {

// Both sides of the format depend on these sizes; changing one makes stored tokens unreadable.
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;

// Frees the context on every way out of seal_token and open_token, early returns included.
struct CipherFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

const unsigned char* bytes_of(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

}  // namespace

tl::expected<std::optional<TokenKey>, std::string> load_token_key(const std::string& folder, bool create) {
    const std::string path = folder + "/" + std::string(kTokenKeyFile);
    auto read = [&]() -> tl::expected<std::optional<TokenKey>, std::string> {
        auto fd = platform::open_path(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (!fd) return tl::unexpected(fd.error().message);
        // The limit is one byte over the key's 32, so a longer file can't be cut to size and pass
        // for a key.
        auto bytes = platform::read_regular_file(fd->get(), sizeof(TokenKey) + 1);
        if (!bytes) return tl::unexpected(bytes.error().message);
        if (bytes->size() != sizeof(TokenKey)) return tl::unexpected(path + " is not a key of 32 bytes");
        TokenKey key;
        std::copy(bytes->begin(), bytes->end(), key.begin());
        return key;
    };
    // ENOENT alone leads on to creation. Other failures, such as a symbolic link refused by
    // O_NOFOLLOW, go through read() and come back as its error, so a key that exists but can't be
    // read is not replaced.
    if (auto fd = platform::open_path(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        fd || fd.error().code != ENOENT)
        return read();
    if (!create) return std::optional<TokenKey>();
    if (auto made = platform::make_folders(folder); !made) return tl::unexpected(made.error().message);
    TokenKey key;
    // Drawn before the file is created, so a failure here leaves no empty key file behind.
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1)
        return tl::unexpected(std::string("no random bytes for the token key"));
    // Created empty and the user's own first: the staging write keeps the mode of what it replaces.
    auto fresh = platform::open_path(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (!fresh) {
        if (fresh.error().code == EEXIST) return read();  // another editor made it meanwhile
        return tl::unexpected(fresh.error().message);
    }
    const std::string_view bytes(reinterpret_cast<const char*>(key.data()), key.size());
    if (auto w = format::staging_path_next_to(path, bytes); !w) return tl::unexpected(w.error().message);
    return key;
}

tl::expected<TokenKey, std::string> load_or_create_token_key(const std::string& folder) {
    auto key = load_token_key(folder, true);
    if (!key) return tl::unexpected(key.error());
    // With create set, load_token_key ends in a key or an error, so the inner optional holds a
    // value here.
    return **key;
}

std::string seal_token(const TokenKey& key, std::string_view token) {
    if (token.empty()) return {};
    // Sized for all three parts: a 20-byte token takes 12 + 20 + 16 = 48 bytes, which is 64
    // characters in base64 and 67 with the prefix.
    std::string out(kNonceBytes + token.size() + kTagBytes, '\0');
    auto* buf = reinterpret_cast<unsigned char*>(out.data());
    Cipher c(EVP_CIPHER_CTX_new());
    int len = 0, tail = 0;
    // The steps must run in this order: the nonce is filled before it is used to start the cipher,
    // and the tag exists only after the final call. A new nonce for each call matters because GCM
    // must not repeat one under the same key.
    if (!c || RAND_bytes(buf, kNonceBytes) != 1 ||
        EVP_EncryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, key.data(), buf) != 1 ||
        EVP_EncryptUpdate(c.get(), buf + kNonceBytes, &len, bytes_of(token),
                          static_cast<int>(token.size())) != 1 ||
        EVP_EncryptFinal_ex(c.get(), buf + kNonceBytes + len, &tail) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, buf + kNonceBytes + token.size()) != 1)
        return std::string(token);  // the file is the user's own: plain beats losing the token
    return std::string(kSealedTokenPrefix) + base::base64_encode(out);
}

std::string open_token(const std::optional<TokenKey>& key, std::string_view stored) {
    if (!stored.starts_with(kSealedTokenPrefix)) return std::string(stored);
    if (!key) return {};
    const auto raw = base::base64_decode(stored.substr(kSealedTokenPrefix.size()));
    // At least 28 bytes are needed; without this check the subtraction below would wrap around.
    if (!raw || raw->size() < kNonceBytes + kTagBytes) return {};
    const std::size_t n = raw->size() - kNonceBytes - kTagBytes;
    const auto* in = bytes_of(*raw);
    std::string out(n, '\0');
    Cipher c(EVP_CIPHER_CTX_new());
    int len = 0, tail = 0;
    auto* plain = reinterpret_cast<unsigned char*>(out.data());
    // Copied out because OpenSSL's ctrl call takes a non-const pointer.
    std::array<unsigned char, kTagBytes> tag;
    std::copy(in + kNonceBytes + n, in + kNonceBytes + n + kTagBytes, tag.begin());
    // The update call fills out before anything has been verified. The final call compares the
    // tag, so text made with another key or altered since is dropped and "" returned.
    if (!c || EVP_DecryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, key->data(), in) != 1 ||
        EVP_DecryptUpdate(c.get(), plain, &len, in + kNonceBytes, static_cast<int>(n)) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(c.get(), plain + len, &tail) != 1)
        return {};
    return out;
}

}  // namespace brendosta::app
