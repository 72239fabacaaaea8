#pragma once
// Numbers drawn from fuzz input: mostly from a palette that reaches the edges of the doubles (huge,
// tiny, subnormal, signed zero) and a few ordinary sizes, sometimes the raw bits of a double.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>

namespace brendosta::fuzz {

class ByteSource {
  public:
    ByteSource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return pos_ >= size_; }
    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    std::size_t below(std::size_t n) { return n == 0 ? 0 : byte() % n; }

    // A finite double; `raw` lets the raw bits through, NaN and infinity included.
    double number(bool raw = false) {
        static constexpr double kPalette[] = {
            0,
            1,
            -1,
            0.5,
            2,
            3,
            10,
            -10,
            100,
            0.01,
            1e-9,
            1e6,
            -1e6,
            1e12,
            1e15,
            -1e16,
            1e100,
            -1e154,
            1e200,
            1e300,
            -0.0,
            5e-324,
            1e-300,
            1.7e-313,
            0.1,
            7,
            -3.5,
            0.015625,
            255,
            std::numeric_limits<double>::max(),
            -std::numeric_limits<double>::max(),
            42.25,
        };
        const std::uint8_t b = byte();
        if (b >= 240 && raw) {
            double d = 0;
            std::uint8_t bits[8] = {};
            for (auto& x : bits)
                x = byte();
            std::memcpy(&d, bits, sizeof d);
            return d;
        }
        const double base = kPalette[b % std::size(kPalette)];
        // A small factor spreads the palette without leaving it.
        if (b < 128) return base;
        const double spread = base * (1 + (byte() % 16) / 8.0);
        return spread - spread == 0 ? spread : base;  // not past the largest double
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

}  // namespace brendosta::fuzz
