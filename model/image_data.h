#pragma once
// Image bytes shared by every holder of one image. Bytes held compressed (an archive's DEFLATE entry)
// are inflated on first use, once, whichever thread asks first; until then only their compressed form
// and their size are kept.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace brendosta::model {

using ImageBytes = std::vector<std::uint8_t>;

class ImageData {
  public:
    // Reads the bytes; nothing (or empty bytes) when they cannot be had.
    using Loader = std::function<std::shared_ptr<const ImageBytes>()>;

    ImageData() = default;
    ImageData(std::nullptr_t) {}  // NOLINT: reads as an empty pointer
    ImageData(std::shared_ptr<const ImageBytes> bytes) : ready_(std::move(bytes)) {}  // NOLINT
    ImageData(std::shared_ptr<ImageBytes> bytes) : ready_(std::move(bytes)) {}        // NOLINT

    // Bytes read by `load` when first asked for; `size` is their length, known without reading.
    static ImageData deferred(std::uint64_t size, Loader load);

    explicit operator bool() const { return ready_ != nullptr || cell_ != nullptr; }
    // Deferred bytes are read here; empty bytes when that fails.
    const ImageBytes& operator*() const { return *shared(); }
    const ImageBytes* operator->() const { return shared().get(); }
    std::shared_ptr<const ImageBytes> shared() const;
    // The length, without reading deferred bytes.
    std::uint64_t size() const;
    // Whether the bytes are in memory.
    bool loaded() const;

    // The same bytes by identity: one shared buffer or one deferred read.
    bool operator==(const ImageData& other) const { return ready_ == other.ready_ && cell_ == other.cell_; }

  private:
    struct Cell {
        std::uint64_t size = 0;
        std::once_flag once;
        std::atomic<bool> done{false};
        Loader load;
        std::shared_ptr<const ImageBytes> bytes;
    };
    std::shared_ptr<const ImageBytes> ready_;
    std::shared_ptr<Cell> cell_;
};

}  // namespace brendosta::model
