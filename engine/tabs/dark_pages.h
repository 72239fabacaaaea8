#pragma once
// The interface theme as the editor reports it each frame. The first time it is known to be dark, the
// empty light pages of untouched documents turn dark, so a new file matches the interface; nothing is
// ever turned back to light.

#include "engine/session.h"
#include "model/colour.h"

namespace brendosta::engine {

inline constexpr float kLightPageGrey = 245.0f / 255.0f;
inline constexpr float kDarkPageGrey = 30.0f / 255.0f;

// No file, no history, no versions, no unsaved marks, and the document still the saved snapshot.
bool tab_untouched(const DocumentTab& tab);

void apply_dark_theme(Session& s, bool dark);

}  // namespace brendosta::engine
