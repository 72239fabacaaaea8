#include "base/hash.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/openssl_library.h"

namespace brendosta::base {
namespace {

template <std::size_t N>
std::array<std::uint8_t, N> digest(const EVP_MD* md, std::string_view bytes) {
    std::array<std::uint8_t, N> out{};
    unsigned int len = 0;
    // One-shot EVP digests only fail on allocation failure; the zeroed result stands then.
    EVP_Digest(bytes.data(), bytes.size(), out.data(), &len, md, nullptr);
    return out;
}

std::string_view as_chars(const std::uint8_t* p, std::size_t n) {
    return std::string_view(reinterpret_cast<const char*>(p), n);
}

constexpr std::uint64_t rotl(std::uint64_t x, int b) {
    return std::rotl(x, b);
}

inline void sip_round(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3) {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
}

// Little-endian loads of 8, 4 and 2 bytes, one move each where the machine is little-endian: put
// together a byte at a time, the compiler keeps the bytes apart.
template <class T>
T load_le(const unsigned char* p) {
    T m;
    std::memcpy(&m, p, sizeof m);
    if constexpr (std::endian::native == std::endian::big) {
        T r = 0;
        for (std::size_t i = 0; i < sizeof m; ++i)
            r = static_cast<T>((r << 8) | ((m >> (8 * i)) & 0xFF));
        m = r;
    }
    return m;
}

std::uint64_t load_le64(const unsigned char* p) {
    return load_le<std::uint64_t>(p);
}

// The n (below 8) bytes at p as the low bytes of a word, little-endian: a piece of four, of two and
// a byte at most, instead of a step per byte.
std::uint64_t load_le_partial(const unsigned char* p, std::size_t n) {
    std::uint64_t m = 0;
    std::size_t at = 0;
    if ((n & 4) != 0) {
        m = load_le<std::uint32_t>(p);
        at = 4;
    }
    if ((n & 2) != 0) {
        m |= std::uint64_t{load_le<std::uint16_t>(p + at)} << (8 * at);
        at += 2;
    }
    if ((n & 1) != 0) m |= std::uint64_t{p[at]} << (8 * at);
    return m;
}

}  // namespace

std::array<std::uint8_t, 32> sha256(std::string_view bytes) {
    return digest<32>(EVP_sha256(), bytes);
}
std::array<std::uint8_t, 20> sha1(std::string_view bytes) {
    return digest<20>(EVP_sha1(), bytes);
}

std::string hex_lower(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

std::string sha256_hex(std::string_view bytes) {
    const auto d = sha256(bytes);
    return hex_lower(as_chars(d.data(), d.size()));
}

SipHasher13::SipHasher13(std::uint64_t k0, std::uint64_t k1)
    : v0_(k0 ^ 0x736f6d6570736575ULL),
      v1_(k1 ^ 0x646f72616e646f6dULL),
      v2_(k0 ^ 0x6c7967656e657261ULL),
      v3_(k1 ^ 0x7465646279746573ULL) {}

void SipHasher13::write(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    length_ += size;
    std::size_t i = 0;
    // Top up the pending word first.
    if (ntail_ != 0) {
        i = std::min(size, 8 - ntail_);
        tail_ |= load_le_partial(p, i) << (8 * ntail_);
        ntail_ += i;
        if (ntail_ < 8) return;
        v3_ ^= tail_;
        sip_round(v0_, v1_, v2_, v3_);
        v0_ ^= tail_;
        tail_ = 0;
        ntail_ = 0;
    }
    // The state in locals: stores through the byte pointer could otherwise alias it.
    std::uint64_t v0 = v0_, v1 = v1_, v2 = v2_, v3 = v3_;
    for (; i + 8 <= size; i += 8) {
        const std::uint64_t m = load_le64(p + i);
        v3 ^= m;
        sip_round(v0, v1, v2, v3);
        v0 ^= m;
    }
    v0_ = v0;
    v1_ = v1;
    v2_ = v2;
    v3_ = v3;
    // The pending word is empty here.
    if (i < size) {
        tail_ = load_le_partial(p + i, size - i);
        ntail_ = size - i;
    }
}

// The fixed-width writes put their bytes straight into the pending word, as writing them one by one
// would.
void SipHasher13::write_u32(std::uint32_t v) {
    length_ += 4;
    if (ntail_ < 4) {
        tail_ |= std::uint64_t{v} << (8 * ntail_);
        ntail_ += 4;
        return;
    }
    const std::uint64_t m = tail_ | (std::uint64_t{v} << (8 * ntail_));
    v3_ ^= m;
    sip_round(v0_, v1_, v2_, v3_);
    v0_ ^= m;
    tail_ = std::uint64_t{v} >> (64 - 8 * ntail_);
    ntail_ -= 4;
}

void SipHasher13::write_u64(std::uint64_t v) {
    length_ += 8;
    const std::uint64_t m = ntail_ == 0 ? v : tail_ | (v << (8 * ntail_));
    v3_ ^= m;
    sip_round(v0_, v1_, v2_, v3_);
    v0_ ^= m;
    tail_ = ntail_ == 0 ? 0 : v >> (64 - 8 * ntail_);
}

void SipHasher13::write_f32(float v) {
    write_u32(std::bit_cast<std::uint32_t>(v));
}
void SipHasher13::write_f64(double v) {
    write_u64(std::bit_cast<std::uint64_t>(v));
}

std::uint64_t SipHasher13::finish() const {
    std::uint64_t v0 = v0_, v1 = v1_, v2 = v2_, v3 = v3_;
    // Last block: the pending bytes with the message length (mod 256) in the top byte.
    const std::uint64_t b = (length_ << 56) | tail_;
    v3 ^= b;
    sip_round(v0, v1, v2, v3);
    v0 ^= b;
    v2 ^= 0xff;
    for (int i = 0; i < 3; ++i)
        sip_round(v0, v1, v2, v3);
    return v0 ^ v1 ^ v2 ^ v3;
}

std::uint64_t siphash13(std::string_view bytes, std::uint64_t k0, std::uint64_t k1) {
    SipHasher13 h(k0, k1);
    h.write(bytes);
    return h.finish();
}

}  // namespace brendosta::base
