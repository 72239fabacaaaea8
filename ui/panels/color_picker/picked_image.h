#pragma once
// An image file chosen for a paint: read on a thread of its own, then sent with the paint as its bytes,
// so the engine stores it under its content key inside the command (one undo step).

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "json/value.h"
#include "ui/panels/ui_step.h"
#include "ui/state/color_picker_target.h"
#include "ui/state/picked_image_read.h"

namespace brendosta::ui {

struct AppState;

inline constexpr std::uint64_t kMaxPickedImageBytes = 256ull << 20;

// The file's bytes, at most `limit`; none when it cannot be read or is larger.
std::optional<std::string> read_image_file(const std::string& path, std::uint64_t limit, std::string& error);
// Starts the reader (one at a time; a new choice replaces the one waited for).
void start_picked_image_read(AppState& app, const ColorPickerTarget& target, std::string path);
// Called each frame: once the bytes are in, the target's paint becomes an image paint of them.
void poll_picked_image(AppState& app);
// The command that makes the target's paint an image of these bytes (base64 under the paint's `data`);
// none for targets without an image paint, or when the target's paint is gone.
std::optional<Command> picked_image_command(const AppState& app, const ColorPickerTarget& target,
                                            std::string_view bytes);

}  // namespace brendosta::ui
