#pragma once
// SHA-256 and SHA-1 (OpenSSL) and SipHash-1-3.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace brendosta::base {

// 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view bytes);
std::array<std::uint8_t, 32> sha256(std::string_view bytes);
std::array<std::uint8_t, 20> sha1(std::string_view bytes);
// Two lower-case hexadecimal digits per byte.
std::string hex_lower(std::string_view bytes);

// SipHash-1-3 fed incrementally; the result depends only on the byte sequence fed, not on how it was
// split into writes.
class SipHasher13 {
  public:
    explicit SipHasher13(std::uint64_t k0 = 0, std::uint64_t k1 = 0);
    void write(const void* data, std::size_t size);
    void write(std::string_view bytes) { write(bytes.data(), bytes.size()); }
    void write_u8(std::uint8_t v) { write(&v, 1); }
    void write_u32(std::uint32_t v);  // little-endian
    void write_u64(std::uint64_t v);  // little-endian
    void write_f32(float v);          // the 32-bit pattern, little-endian
    void write_f64(double v);         // the 64-bit pattern, little-endian
    std::uint64_t finish() const;

  private:
    std::uint64_t v0_, v1_, v2_, v3_;
    std::uint64_t tail_ = 0;  // pending bytes, little-endian
    std::size_t ntail_ = 0;
    std::uint64_t length_ = 0;
};

std::uint64_t siphash13(std::string_view bytes, std::uint64_t k0 = 0, std::uint64_t k1 = 0);

}  // namespace brendosta::base
