#pragma once
// An image file for a paint being read on a thread of its own (ui/panels/color_picker/picked_image).

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "ui/state/color_picker_target.h"

namespace brendosta::ui {

// What the reader hands back: the bytes, or why there are none.
struct PickedImageSlot {
    std::mutex mutex;
    bool done = false;
    std::optional<std::string> bytes;
    std::string error;
};
struct PickedImageRead {
    ColorPickerTarget target;
    std::shared_ptr<PickedImageSlot> slot;
};

}  // namespace brendosta::ui
