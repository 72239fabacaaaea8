#pragma once
// The plain document of the layer benchmark: a button component and a grid of screens, each with an
// auto-layout header, a card, instances of the button and a field of small shapes. One recipe for every
// size, so that timings of different sizes compare like with like.

#include <cstdint>

#include "engine/synthetic_ds/builders.h"

namespace brendosta::synthetic_ds {

inline constexpr std::uint64_t kMinSampleLayers = 10;
inline constexpr std::uint64_t kMaxSampleLayers = 2'000'000;

struct SampleDocument {
    model::Document document;
    NodeId page = 0;
};

// Exactly the clamped count of layers besides the page, brought up to date once at the end.
BuildResult<SampleDocument> build_synthetic_document(std::uint64_t requested);

// How the builder brings its layers up to date. `whole`: one sync of every layer at the end. `staged`
// (what build_synthetic_document does): the main first, then only the layers the sync can change; the
// documents are the same, the staged one is built in a fraction of the time.
enum class SyncScope { whole, staged };
BuildResult<SampleDocument> build_synthetic_document(std::uint64_t requested, SyncScope scope);

}  // namespace brendosta::synthetic_ds
