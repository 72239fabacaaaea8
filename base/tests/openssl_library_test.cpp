#include "base/openssl_library.h"

#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "base/hash.h"

namespace brendosta::base {
namespace {

bool mapped(const std::string& library) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find(library) != std::string::npos) return true;
    return false;
}

// In a process of its own (the test's executable started again), which has hashed nothing yet.
TEST(OpenSslLibrary, MappedOnlyOnceAHashIsAskedFor) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (mapped("libcrypto.so") || mapped("libssl.so")) std::_Exit(2);
            if (sha256_hex("abc") != "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad")
                std::_Exit(3);
            std::_Exit(mapped("libcrypto.so") && !mapped("libssl.so") ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(OpenSslLibrary, UnknownSymbolsAreNull) {
    EXPECT_TRUE(openssl_available(OpenSslLibrary::crypto));
    EXPECT_EQ(openssl_symbol(OpenSslLibrary::crypto, "no_such_openssl_function"), nullptr);
    EXPECT_NE(openssl_symbol(OpenSslLibrary::ssl, "SSL_new"), nullptr);
}

// A digest without libcrypto would be zeros that pass for a real one: the program stops instead.
TEST(OpenSslLibrary, ACryptoCallThatCannotBeFoundStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const OpenSslCall<int (*)()> call{OpenSslLibrary::crypto, "no_such_openssl_function"};
    EXPECT_DEATH(call(), "libcrypto.so.3 has no function no_such_openssl_function");
    const OpenSslCall<int (*)()> tls{OpenSslLibrary::ssl, "no_such_openssl_function"};
    EXPECT_EQ(tls(), 0);
}

}  // namespace
}  // namespace brendosta::base
