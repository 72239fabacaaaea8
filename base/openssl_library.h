#pragma once
// OpenSSL's libraries, loaded on first use. Mapping libcrypto and libssl when a program starts costs more
// than a megabyte and a half resident, and most runs never hash or open TLS. Code in namespace brendosta
// that includes this header calls OpenSSL by its own names (and through its macros, which call those names
// unqualified): the names below are found before the global ones, so no object refers to the libraries.

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/opensslv.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <type_traits>

namespace brendosta::base {

enum class OpenSslLibrary { crypto, ssl };

// Loads the library on the first call; null when it cannot be loaded or has no such symbol.
void* openssl_symbol(OpenSslLibrary library, const char* name);
// Whether the library loads (loading it when it has not been yet).
bool openssl_available(OpenSslLibrary library);
// Stops the program with a message naming the library and the function it lacks.
[[noreturn]] void openssl_missing(OpenSslLibrary library, const char* name);

template <class F>
class OpenSslCall;

// A call of one OpenSSL function, found on its first use. Without libssl it fails as OpenSSL's calls fail
// (a null pointer, a zero, nothing done), and TLS reports its errors. Without libcrypto the program stops,
// as it did at start when the library was linked: a digest would come back zeroed and pass for a real one.
template <class R, class... P>
class OpenSslCall<R (*)(P...)> {
  public:
    constexpr OpenSslCall(OpenSslLibrary library, const char* name) : library_(library), name_(name) {}
    R operator()(P... args) const {
        R (*f)(P...) = fn_.load(std::memory_order_acquire);
        if (!f) {
            f = reinterpret_cast<R (*)(P...)>(openssl_symbol(library_, name_));
            if (!f) {
                if (library_ == OpenSslLibrary::crypto) openssl_missing(library_, name_);
                if constexpr (std::is_void_v<R>)
                    return;
                else
                    return R{};
            }
            fn_.store(f, std::memory_order_release);
        }
        return f(args...);
    }

  private:
    OpenSslLibrary library_;
    const char* name_;
    mutable std::atomic<R (*)(P...)> fn_{nullptr};
};

}  // namespace brendosta::base

namespace brendosta {

#define BRENDOSTA_OPENSSL_CALL(library, name) \
    inline const base::OpenSslCall<decltype(&::name)> name{base::OpenSslLibrary::library, #name};

// libcrypto
BRENDOSTA_OPENSSL_CALL(crypto, EVP_Digest)
BRENDOSTA_OPENSSL_CALL(crypto, EVP_sha256)
BRENDOSTA_OPENSSL_CALL(crypto, EVP_sha1)
BRENDOSTA_OPENSSL_CALL(crypto, SHA1)
BRENDOSTA_OPENSSL_CALL(crypto, EVP_aes_256_gcm)
BRENDOSTA_OPENSSL_CALL(crypto, EVP_CIPHER_CTX_new)
BRENDOSTA_OPENSSL_CALL(crypto, EVP_CIPHER_CTX_free)
BRENDOSTA_OPENSSL_CALL(crypto, EVP_CIPHER_CTX_ctrl)
BRENDOSTA_OPENSSL_CALL(crypto, EVP_EncryptInit_ex)
BRENDOSTA_OPENSSL_CALL(crypto, EVP_EncryptUpdate)
BRENDOSTA_OPENSSL_CALL(crypto, EVP_EncryptFinal_ex)
BRENDOSTA_OPENSSL_CALL(crypto, EVP_DecryptInit_ex)
BRENDOSTA_OPENSSL_CALL(crypto, EVP_DecryptUpdate)
BRENDOSTA_OPENSSL_CALL(crypto, EVP_DecryptFinal_ex)
BRENDOSTA_OPENSSL_CALL(crypto, RAND_bytes)
BRENDOSTA_OPENSSL_CALL(crypto, ERR_clear_error)
BRENDOSTA_OPENSSL_CALL(crypto, ERR_get_error)
BRENDOSTA_OPENSSL_CALL(crypto, ERR_peek_last_error)
BRENDOSTA_OPENSSL_CALL(crypto, ERR_error_string_n)
BRENDOSTA_OPENSSL_CALL(crypto, CRYPTO_free)
BRENDOSTA_OPENSSL_CALL(crypto, BIO_new)
BRENDOSTA_OPENSSL_CALL(crypto, BIO_new_file)
BRENDOSTA_OPENSSL_CALL(crypto, BIO_free)
BRENDOSTA_OPENSSL_CALL(crypto, BIO_s_mem)
BRENDOSTA_OPENSSL_CALL(crypto, BIO_read)
BRENDOSTA_OPENSSL_CALL(crypto, BIO_write)
BRENDOSTA_OPENSSL_CALL(crypto, BIO_ctrl)
BRENDOSTA_OPENSSL_CALL(crypto, BIO_ctrl_pending)
BRENDOSTA_OPENSSL_CALL(crypto, PEM_read_bio)
BRENDOSTA_OPENSSL_CALL(crypto, X509_free)
BRENDOSTA_OPENSSL_CALL(crypto, X509_check_ca)
BRENDOSTA_OPENSSL_CALL(crypto, X509_verify_cert_error_string)
BRENDOSTA_OPENSSL_CALL(crypto, X509_STORE_add_cert)
BRENDOSTA_OPENSSL_CALL(crypto, X509_VERIFY_PARAM_set1_ip_asc)
BRENDOSTA_OPENSSL_CALL(crypto, d2i_X509)
BRENDOSTA_OPENSSL_CALL(crypto, d2i_X509_AUX)

// libssl
BRENDOSTA_OPENSSL_CALL(ssl, TLS_client_method)
BRENDOSTA_OPENSSL_CALL(ssl, SSL_CTX_new)
BRENDOSTA_OPENSSL_CALL(ssl, SSL_CTX_free)
BRENDOSTA_OPENSSL_CALL(ssl, SSL_CTX_ctrl)
BRENDOSTA_OPENSSL_CALL(ssl, SSL_CTX_get_cert_store)
BRENDOSTA_OPENSSL_CALL(ssl, SSL_CTX_set_default_verify_paths)
BRENDOSTA_OPENSSL_CALL(ssl, SSL_CTX_set_verify)
BRENDOSTA_OPENSSL_CALL(ssl, SSL_new)
BRENDOSTA_OPENSSL_CALL(ssl, SSL_free)
BRENDOSTA_OPENSSL_CALL(ssl, SSL_ctrl)
BRENDOSTA_OPENSSL_CALL(ssl, SSL_set_bio)
BRENDOSTA_OPENSSL_CALL(ssl, SSL_set_connect_state)
BRENDOSTA_OPENSSL_CALL(ssl, SSL_set1_host)
BRENDOSTA_OPENSSL_CALL(ssl, SSL_get0_param)
BRENDOSTA_OPENSSL_CALL(ssl, SSL_get_rbio)
BRENDOSTA_OPENSSL_CALL(ssl, SSL_get_wbio)
BRENDOSTA_OPENSSL_CALL(ssl, SSL_do_handshake)
BRENDOSTA_OPENSSL_CALL(ssl, SSL_read_ex)
BRENDOSTA_OPENSSL_CALL(ssl, SSL_write_ex)
BRENDOSTA_OPENSSL_CALL(ssl, SSL_get_error)
BRENDOSTA_OPENSSL_CALL(ssl, SSL_get_verify_result)

#undef BRENDOSTA_OPENSSL_CALL

}  // namespace brendosta
