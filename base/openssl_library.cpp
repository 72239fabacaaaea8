/*
 * Opens the OpenSSL shared libraries on demand and finds functions in them by name. Every entry
 * point goes through handle_of, whose static handles keep the first outcome, so a failed load is
 * not retried.
 */
#include "base/openssl_library.h"

#include <cstdio>
#include <cstdlib>

#include <dlfcn.h>

#define BRENDOSTA_STRINGIFY_(x) #x
// The extra level expands the argument before # quotes it: major version 3 gives "3", not the
// macro's name.
#define BRENDOSTA_STRINGIFY(x) BRENDOSTA_STRINGIFY_(x)

namespace brendosta::base {
namespace {

// The libraries of the OpenSSL the program was built against.
constexpr const char* kCrypto = "libcrypto.so." BRENDOSTA_STRINGIFY(OPENSSL_VERSION_MAJOR);
constexpr const char* kSsl = "libssl.so." BRENDOSTA_STRINGIFY(OPENSSL_VERSION_MAJOR);

void* handle_of(OpenSslLibrary library) {
    // Opened once each and never closed: the calls keep pointers into them.
    static void* const crypto = dlopen(kCrypto, RTLD_NOW | RTLD_LOCAL);
    if (library == OpenSslLibrary::crypto) return crypto;
    // Reached only for libssl, so asking for libcrypto alone never loads it.
    static void* const ssl = dlopen(kSsl, RTLD_NOW | RTLD_LOCAL);
    return ssl;
}

}  // namespace

void* openssl_symbol(OpenSslLibrary library, const char* name) {
    void* handle = handle_of(library);
    // In glibc a null handle is RTLD_DEFAULT, and dlsym would search the whole program.
    return handle ? dlsym(handle, name) : nullptr;
}

bool openssl_available(OpenSslLibrary library) {
    return handle_of(library) != nullptr;
}

void openssl_missing(OpenSslLibrary library, const char* name) {
    const char* file = library == OpenSslLibrary::crypto ? kCrypto : kSsl;
    if (handle_of(library))
        std::fprintf(stderr, "%s has no function %s: reinstall OpenSSL %d\n", file, name,
                     OPENSSL_VERSION_MAJOR);
    else {
        // Null when no error is pending, for instance once an earlier dlerror call has consumed
        // it.
        const char* why = dlerror();
        std::fprintf(stderr, "cannot load %s (%s): install OpenSSL %d\n", file, why ? why : "not found",
                     OPENSSL_VERSION_MAJOR);
    }
    std::abort();
}

}  // namespace brendosta::base
