/*
 * Checks SHA-256 and SHA-1 on fixed messages, then turns to SipHash-1-3, one-shot and streaming.
 * One table indexed by message length serves the keyed tests: entry n is the hash of the n bytes
 * that counting_bytes(n) builds, under the key kK0, kK1. The streaming tests feed the same bytes
 * in different pieces and widths and must land on the same entries, so the way a message is split
 * cannot affect its hash.
 */
#include "base/hash.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace brendosta::base {
namespace {

TEST(BaseHash, Sha256) {
    EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha256_hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // The raw digest starts with the byte that the hex form above writes first, "ba".
    EXPECT_EQ(sha256("abc")[0], 0xba);
}

TEST(BaseHash, Sha1) {
    const auto d = sha1("abc");
    EXPECT_EQ(hex_lower(std::string_view(reinterpret_cast<const char*>(d.data()), d.size())),
              "a9993e364706816aba3e25717850c26c9cd0d89d");
}

// SipHash-1-3 with key 00 01 .. 0f over the messages "", 00, 00 01, ..., 00 .. 3e.
constexpr std::uint64_t kSip13Vectors[64] = {
    0xabac0158050fc4dcULL, 0xc9f49bf37d57ca93ULL, 0x82cb9b024dc7d44dULL, 0x8bf80ab8e7ddf7fbULL,
    0xcf75576088d38328ULL, 0xdef9d52f49533b67ULL, 0xc50d2b50c59f22a7ULL, 0xd3927d989bb11140ULL,
    0x369095118d299a8eULL, 0x25a48eb36c063de4ULL, 0x79de85ee92ff097fULL, 0x70c118c1f94dc352ULL,
    0x78a384b157b4d9a2ULL, 0x306f760c1229ffa7ULL, 0x605aa111c0f95d34ULL, 0xd320d86d2a519956ULL,
    0xcc4fdd1a7d908b66ULL, 0x9cf2689063dbd80cULL, 0x8ffc389cb473e63eULL, 0xf21f9de58d297d1cULL,
    0xc0dc2f46a6cce040ULL, 0xb992abfe2b45f844ULL, 0x7ffe7b9ba320872eULL, 0x525a0e7fdae6c123ULL,
    0xf464aeb267349c8cULL, 0x45cd5928705b0979ULL, 0x3a3e35e3ca9913a5ULL, 0xa91dc74e4ade3b35ULL,
    0xfb0bed02ef6cd00dULL, 0x88d93cb44ab1e1f4ULL, 0x540f11d643c5e663ULL, 0x2370dd1f8c21d1bcULL,
    0x81157b6c16a7b60dULL, 0x4d54b9e57a8ff9bfULL, 0x759f12781f2a753eULL, 0xcea1a3bebf186b91ULL,
    0x2cf508d3ada26206ULL, 0xb6101c2da3c33057ULL, 0xb3f47496ae3a36a1ULL, 0x626b57547b108392ULL,
    0xc1d2363299e41531ULL, 0x667cc1923f1ad944ULL, 0x65704ffec8138825ULL, 0x24f280d1c28949a6ULL,
    0xc2ca1cedfaf8876bULL, 0xc2164bfc9f042196ULL, 0xa16e9c9368b1d623ULL, 0x49fb169c8b5114fdULL,
    0x9f3143f8df074c46ULL, 0xc6fdaf2412cc86b3ULL, 0x7eaf49d10a52098fULL, 0x1cf313559d292f9aULL,
    0xc44a30dda2f41f12ULL, 0x36fae98943a71ed0ULL, 0x318fb34c73f0bce6ULL, 0xa27abf3670a7e980ULL,
    0xb4bcc0db243c6d75ULL, 0x23f8d852fdb71513ULL, 0x8f035f4da67d8a08ULL, 0xd89cd0e5b7e8f148ULL,
    0xf6f4e6bcf7a644eeULL, 0xaec59ad80f1837f2ULL, 0xc3b2f6154b6694e0ULL, 0x9d199062b7bbb3a8ULL,
};
// Key bytes 00 to 07 read as a little-endian word, so byte 00 ends up lowest; kK1 holds 08 to 0f
// the same way.
constexpr std::uint64_t kK0 = 0x0706050403020100ULL;
constexpr std::uint64_t kK1 = 0x0f0e0d0c0b0a0908ULL;

// n = 3 gives 00 01 02. Appending byte by byte keeps the leading NUL, which building from a C
// string would lose.
std::string counting_bytes(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s += static_cast<char>(i);
    return s;
}

TEST(BaseHash, SipHash13ReferenceVectors) {
    // Lengths 0 to 63 meet each remainder modulo the 8-byte word eight times, with zero to seven
    // whole words before it.
    for (std::size_t n = 0; n < 64; ++n) {
        EXPECT_EQ(siphash13(counting_bytes(n), kK0, kK1), kSip13Vectors[n]) << n;
    }
    EXPECT_EQ(siphash13(""), 0xd1fba762150c532cULL);  // key zero
    EXPECT_EQ(siphash13("abc"), 0xc03bc3a0042630f2ULL);
}

TEST(BaseHash, SipHash13IgnoresHowBytesAreSplit) {
    const std::string msg = counting_bytes(63);
    for (std::size_t a = 0; a <= msg.size(); a += 5) {
        // b starts at a, so the middle piece is empty on the first pass; with a = 0 the first
        // piece is empty too. An empty write must leave the hash unchanged.
        for (std::size_t b = a; b <= msg.size(); b += 3) {
            SipHasher13 h(kK0, kK1);
            h.write(msg.substr(0, a));
            h.write(msg.substr(a, b - a));
            h.write(msg.substr(b));
            ASSERT_EQ(h.finish(), kSip13Vectors[63]) << a << ' ' << b;
        }
    }
    SipHasher13 h(kK0, kK1);
    for (char c : msg)
        h.write_u8(static_cast<std::uint8_t>(c));
    EXPECT_EQ(h.finish(), kSip13Vectors[63]);
    EXPECT_EQ(h.finish(), kSip13Vectors[63]);  // finishing leaves the state as it was
}

// Fixed-width writes at every offset in a word, amid pieces of any length up to a word and a half, hash
// as the whole message does.
TEST(BaseHash, SipHash13FixedWidthWritesAtAnyOffset) {
    const std::string msg = counting_bytes(63);
    // Reads n message bytes as a little-endian number by going from the last byte down: le(4, 4)
    // gives 0x07060504. Writing that number must then equal writing those bytes.
    auto le = [&](std::size_t at, int n) {
        std::uint64_t v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(msg[at + static_cast<std::size_t>(i)]);
        return v;
    };
    for (unsigned seed = 0; seed < 300; ++seed) {
        std::mt19937 rng(seed);
        SipHasher13 h(kK0, kK1);
        std::size_t at = 0;
        while (at < msg.size()) {
            const std::size_t left = msg.size() - at;
            // A fixed-width write happens only when enough bytes remain; otherwise the turn falls
            // to a piece of 0 to 12 bytes, cut to what is left. A zero-length piece just costs
            // another round, and the loop ends exactly at byte 63.
            const unsigned kind = rng() % 3;
            if (kind == 0 && left >= 8) {
                h.write_u64(le(at, 8));
                at += 8;
            } else if (kind == 1 && left >= 4) {
                h.write_u32(static_cast<std::uint32_t>(le(at, 4)));
                at += 4;
            } else {
                const std::size_t n = std::min<std::size_t>(left, rng() % 13);
                h.write(std::string_view(msg).substr(at, n));
                at += n;
            }
        }
        ASSERT_EQ(h.finish(), kSip13Vectors[63]) << seed;
    }
}

TEST(BaseHash, SipHash13FixedWidthWritesAreLittleEndian) {
    SipHasher13 words(kK0, kK1);
    words.write_u32(0x03020100u);
    // Coming after four bytes, this write begins mid-word and spills into the next one. Together
    // the two writes lay down 00 to 0b, twelve bytes, hence entry 12.
    words.write_u64(0x0b0a090807060504ULL);
    EXPECT_EQ(words.finish(), kSip13Vectors[12]);

    auto of_f64 = [](double v) {
        SipHasher13 h;
        h.write_f64(v);
        return h.finish();
    };
    std::uint64_t pattern;
    const double v = 2.5;
    std::memcpy(&pattern, &v, 8);
    SipHasher13 direct;
    direct.write_u64(pattern);
    EXPECT_EQ(of_f64(2.5), direct.finish());
    // The two zeros compare equal as doubles but differ in the sign bit, and the hash must follow
    // the bits.
    EXPECT_NE(of_f64(0.0), of_f64(-0.0));

    SipHasher13 f(kK0, kK1);
    f.write_f32(std::bit_cast<float>(0x03020100u));
    EXPECT_EQ(f.finish(), kSip13Vectors[4]);
}

}  // namespace
}  // namespace brendosta::base
