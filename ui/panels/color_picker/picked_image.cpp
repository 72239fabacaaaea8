/*
 * Brings an image file into a paint without holding up the frame on the disk read. A detached
 * thread reads the file into a slot shared with the app state; a poll takes the result and turns
 * it into one command on the target's paint. The slot's mutex guards what the two threads
 * exchange, and the reader itself does not touch the app state.
 */
#include "ui/panels/color_picker/picked_image.h"

#include <fstream>
#include <thread>

#include "base/base64.h"
#include "platform/threads.h"
#include "ui/panels/color_picker/color_picker_model.h"
#include "ui/panels/color_picker/paint_edits.h"
#include "ui/panels/document_values.h"
#include "ui/state/app_state.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {

std::optional<std::string> read_image_file(const std::string& path, std::uint64_t limit, std::string& error) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        error = "can't read " + path;
        return std::nullopt;
    }
    // Opening at the end makes the position the file size, so the limit is checked before the
    // buffer is allocated. A file of exactly `limit` bytes passes.
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<std::uint64_t>(size) > limit) {
        error = "image too large: " + path;
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    // A read that ends early counts as unreadable; an empty file gives an empty string, not none.
    if (!in.read(bytes.data(), size)) {
        error = "can't read " + path;
        return std::nullopt;
    }
    return bytes;
}

void start_picked_image_read(AppState& app, const ColorPickerTarget& target, std::string path) {
    // Each choice gets its own slot, kept alive by the thread's copy, so a replaced read finishes
    // without disturbing the new one.
    auto slot = std::make_shared<PickedImageSlot>();
    app.picked_image = PickedImageRead{target, slot};
    std::thread([slot, path = std::move(path)] {
        platform::set_current_thread_name("picked-image");
        std::string error;
        std::optional<std::string> bytes = read_image_file(path, kMaxPickedImageBytes, error);
        const std::lock_guard lock(slot->mutex);
        slot->bytes = std::move(bytes);
        slot->error = std::move(error);
        slot->done = true;
    }).detach();
}

std::optional<Command> picked_image_command(const AppState& app, const ColorPickerTarget& target,
                                            std::string_view bytes) {
    const bool takes_image =
        std::holds_alternative<LayerPaintTarget>(target) || std::holds_alternative<StylePaintTarget>(target);
    if (!takes_image) return std::nullopt;
    const std::optional<model::Paint> current = picker_target_paint(app, target);
    if (!current) return std::nullopt;
    const model::Paint paint = paint_as_image(*current, "");
    std::optional<Command> c = color_picker_command(app, target, paint);
    if (!c) return std::nullopt;
    json::Json* slot = nullptr;
    // This command holds a list of paints, so the bytes go to the entry at the target's index, and
    // an index past the end gives no command.
    if (c->id == "style.update") {
        const std::size_t index = std::get<StylePaintTarget>(target).index;
        if (index < c->params["value"].size()) slot = &c->params["value"][index];
    } else {
        slot = &c->params["paint"];
    }
    if (!slot) return std::nullopt;
    slot->erase("image");
    (*slot)["data"] = base::base64_encode(bytes);
    return c;
}

void poll_picked_image(AppState& app) {
    if (!app.picked_image) return;
    std::shared_ptr<PickedImageSlot> slot = app.picked_image->slot;
    std::optional<std::string> bytes;
    {
        const std::lock_guard lock(slot->mutex);
        if (!slot->done) return;
        bytes = std::move(slot->bytes);
        if (!bytes) set_status_owned(app, slot->error);
    }
    // Copied out first, because the reset destroys the stored target.
    const ColorPickerTarget target = app.picked_image->target;
    app.picked_image.reset();
    if (!bytes) return;
    if (const std::optional<Command> c = picked_image_command(app, target, *bytes))
        run_ui_command(app, c->id, c->params);
}

}  // namespace brendosta::ui
