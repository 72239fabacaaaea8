#pragma once
// Scratch pixmaps of the effects. An effect may need more room than any output (a layer pixmap grown by
// its blur or shadow margin on every side), so scratch sides go up to kMaxScratchSide; the bytes are
// counted against the drawing pass's pixel budget while they live.

#include <cstdint>
#include <optional>

#include "render/draw.h"
#include "render/pixmap.h"

namespace brendosta::render {

// 16384 plus twice the largest effect margin (2048 pixels and a little slack).
inline constexpr std::uint32_t kMaxScratchSide = 20488;

// The budget effect scratch is counted against on this thread; none outside a pass, where each scratch
// pixmap alone may take at most the default pass budget.
PixelBudget* current_effect_budget();

// Makes `budget` the effect budget of this thread while it lives.
class EffectBudgetScope {
  public:
    explicit EffectBudgetScope(PixelBudget* budget);
    ~EffectBudgetScope();
    EffectBudgetScope(const EffectBudgetScope&) = delete;
    EffectBudgetScope& operator=(const EffectBudgetScope&) = delete;

  private:
    PixelBudget* previous_;
};

// A transparent pixmap of up to kMaxScratchSide a side under the effect budget.
class ScratchPixmap {
  public:
    static std::optional<ScratchPixmap> make(std::uint32_t w, std::uint32_t h);
    ScratchPixmap(ScratchPixmap&& o) noexcept;
    ScratchPixmap& operator=(ScratchPixmap&& o) noexcept;
    ScratchPixmap(const ScratchPixmap&) = delete;
    ~ScratchPixmap();
    Pixmap pixmap;
    // The pixels, no longer counted.
    Pixmap take();

  private:
    ScratchPixmap() = default;
    PixelBudget* budget_ = nullptr;
    std::uint64_t bytes_ = 0;
};

// Bytes of other effect buffers (planes of alpha, distances, accumulators) held against the effect
// budget while the reservation lives.
class ScratchReservation {
  public:
    static std::optional<ScratchReservation> make(std::uint64_t bytes);
    ScratchReservation(ScratchReservation&& o) noexcept;
    ScratchReservation& operator=(ScratchReservation&&) = delete;
    ScratchReservation(const ScratchReservation&) = delete;
    ~ScratchReservation();

  private:
    ScratchReservation() = default;
    PixelBudget* budget_ = nullptr;
    std::uint64_t bytes_ = 0;
};

// A copy of the pixmap under the effect budget; none when it does not fit.
std::optional<ScratchPixmap> scratch_copy(const Pixmap& p);

}  // namespace brendosta::render
