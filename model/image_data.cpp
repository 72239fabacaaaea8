/*
 * Serves image bytes either from a buffer already in memory or from a cell shared by copies, whose
 * loader runs on the first read and leaves its result there.
 */
#include "model/image_data.h"

namespace brendosta::model {

namespace {
const std::shared_ptr<const ImageBytes>& no_bytes() {
    static const auto empty = std::make_shared<const ImageBytes>();
    return empty;
}
}  // namespace

ImageData ImageData::deferred(std::uint64_t size, Loader load) {
    ImageData out;
    out.cell_ = std::make_shared<Cell>();
    out.cell_->size = size;
    out.cell_->load = std::move(load);
    return out;
}

std::shared_ptr<const ImageBytes> ImageData::shared() const {
    if (ready_) return ready_;
    if (!cell_) return no_bytes();
    // Threads that arrive during the load wait here, so the read of bytes after it needs no lock.
    // A loader that throws leaves the flag unset, and the next call tries again.
    std::call_once(cell_->once, [cell = cell_.get()] {
        cell->bytes = cell->load ? cell->load() : nullptr;
        // A null result is kept as empty bytes and not retried, though size() still reports the
        // promised length.
        if (!cell->bytes) cell->bytes = no_bytes();
        cell->load = nullptr;  // frees the compressed form
        cell->done.store(true, std::memory_order_release);
    });
    return cell_->bytes;
}

std::uint64_t ImageData::size() const {
    if (ready_) return ready_->size();
    return cell_ ? cell_->size : 0;
}

bool ImageData::loaded() const {
    return ready_ != nullptr || (cell_ && cell_->done.load(std::memory_order_acquire));
}

}  // namespace brendosta::model
