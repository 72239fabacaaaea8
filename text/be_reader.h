/*
 * Decodes big-endian integers and 16.16 numbers from a byte span it does not own, so the bytes
 * must outlive the reader and its sub-readers. Reads go through has(), and sub() narrows the
 * range, with offsets then counted from its start.
 */
#pragma once
// Bounds-checked big-endian reads over a font table: every read past the end gives nullopt, never UB.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace brendosta::text {

class BeReader {
  public:
    BeReader() = default;
    explicit BeReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t size() const { return bytes_.size(); }
    std::span<const std::uint8_t> bytes() const { return bytes_; }
    bool has(std::size_t offset, std::size_t length) const {
        // Subtracting avoids the wrap that offset + length could have. With 10 bytes, offset 8 and
        // length 4 fail as 4 > 2, while offset 10 with length 0 fits.
        return offset <= bytes_.size() && length <= bytes_.size() - offset;
    }
    std::optional<std::uint8_t> u8(std::size_t at) const {
        if (!has(at, 1)) return std::nullopt;
        return bytes_[at];
    }
    std::optional<std::uint16_t> u16(std::size_t at) const {
        if (!has(at, 2)) return std::nullopt;
        return static_cast<std::uint16_t>(bytes_[at] << 8 | bytes_[at + 1]);
    }
    std::optional<std::int16_t> i16(std::size_t at) const {
        auto v = u16(at);
        if (!v) return std::nullopt;
        return static_cast<std::int16_t>(*v);
    }
    std::optional<std::uint32_t> u32(std::size_t at) const {
        if (!has(at, 4)) return std::nullopt;
        // Widened first, since a byte promotes to signed int, too narrow for 0x80 shifted by 24.
        return static_cast<std::uint32_t>(bytes_[at]) << 24 |
               static_cast<std::uint32_t>(bytes_[at + 1]) << 16 |
               static_cast<std::uint32_t>(bytes_[at + 2]) << 8 | static_cast<std::uint32_t>(bytes_[at + 3]);
    }
    // 16.16 fixed point.
    std::optional<double> fixed(std::size_t at) const {
        // Signed: 0x00018000 gives 1.5 and 0xFFFF0000 gives -1.
        auto v = u32(at);
        if (!v) return std::nullopt;
        return static_cast<double>(static_cast<std::int32_t>(*v)) / 65536.0;
    }
    // A sub-range; empty when it does not fit.
    BeReader sub(std::size_t offset, std::size_t length) const {
        if (!has(offset, length)) return BeReader{};
        return BeReader(bytes_.subspan(offset, length));
    }

  private:
    std::span<const std::uint8_t> bytes_;
};

}  // namespace brendosta::text
