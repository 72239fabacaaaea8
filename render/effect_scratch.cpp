/*
 * Counts the scratch memory of effects against a pixel budget held per thread. An
 * EffectBudgetScope installs the budget; the make functions then acquire bytes from it, and the
 * returned objects give them back when destroyed. Each object keeps its own pointer to that
 * budget, so the budget must outlive the object, though the scope may end sooner. With no budget
 * installed, a request is checked only by itself and is not added to others.
 */
#include "render/effect_scratch.h"

#include <new>

namespace brendosta::render {

namespace {
thread_local PixelBudget* tl_effect_budget = nullptr;
}

PixelBudget* current_effect_budget() {
    return tl_effect_budget;
}

EffectBudgetScope::EffectBudgetScope(PixelBudget* budget) : previous_(tl_effect_budget) {
    tl_effect_budget = budget;
}

// Scopes on one thread must end in reverse order of creation, or an outer budget is restored too
// early.
EffectBudgetScope::~EffectBudgetScope() {
    tl_effect_budget = previous_;
}

std::optional<ScratchPixmap> ScratchPixmap::make(std::uint32_t w, std::uint32_t h) {
    if (w == 0 || h == 0 || w > kMaxScratchSide || h > kMaxScratchSide) return std::nullopt;
    const std::uint64_t bytes = std::uint64_t(w) * h * 4;
    ScratchPixmap s;
    if (PixelBudget* b = tl_effect_budget) {
        // s takes the budget pointer only after a successful acquire, so destroying it on refusal
        // releases nothing.
        if (!b->acquire(bytes)) {
            ++b->refused;
            return std::nullopt;
        }
        s.budget_ = b;
        s.bytes_ = bytes;
    } else if (bytes > kDefaultPassPixelBytes) {
        return std::nullopt;
    }
    s.pixmap.width = w;
    s.pixmap.height = h;
    s.pixmap.data.assign(bytes, 0);
    return s;
}

ScratchPixmap::ScratchPixmap(ScratchPixmap&& o) noexcept
    : pixmap(std::move(o.pixmap)), budget_(o.budget_), bytes_(o.bytes_) {
    // The source forgets its budget, otherwise both destructors would release the same bytes.
    o.budget_ = nullptr;
    o.bytes_ = 0;
    o.pixmap = Pixmap();
}

ScratchPixmap& ScratchPixmap::operator=(ScratchPixmap&& o) noexcept {
    if (this == &o) return *this;
    if (budget_) budget_->release(bytes_);
    pixmap = std::move(o.pixmap);
    budget_ = o.budget_;
    bytes_ = o.bytes_;
    o.budget_ = nullptr;
    o.bytes_ = 0;
    o.pixmap = Pixmap();
    return *this;
}

ScratchPixmap::~ScratchPixmap() {
    if (budget_) budget_->release(bytes_);
}

// Releases the count first and clears the budget pointer, so the destructor does not release it
// again.
Pixmap ScratchPixmap::take() {
    if (budget_) budget_->release(bytes_);
    budget_ = nullptr;
    bytes_ = 0;
    Pixmap out = std::move(pixmap);
    pixmap = Pixmap();
    return out;
}

std::optional<ScratchReservation> ScratchReservation::make(std::uint64_t bytes) {
    ScratchReservation r;
    if (PixelBudget* b = tl_effect_budget) {
        if (!b->acquire(bytes)) {
            ++b->refused;
            return std::nullopt;
        }
        r.budget_ = b;
        r.bytes_ = bytes;
    } else if (bytes > kDefaultPassPixelBytes) {
        return std::nullopt;
    }
    return r;
}

ScratchReservation::ScratchReservation(ScratchReservation&& o) noexcept
    : budget_(o.budget_), bytes_(o.bytes_) {
    o.budget_ = nullptr;
    o.bytes_ = 0;
}

ScratchReservation::~ScratchReservation() {
    if (budget_) budget_->release(bytes_);
}

std::optional<ScratchPixmap> scratch_copy(const Pixmap& p) {
    auto s = ScratchPixmap::make(p.width, p.height);
    if (!s) return std::nullopt;
    s->pixmap.data = p.data;
    return s;
}

}  // namespace brendosta::render
