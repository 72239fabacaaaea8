/*
 * Hands tasks to the renderer's thread pool and wakes the event loop of the interface.
 */
#include "ui/pool_job.h"

#include "render/render.h"
#include "ui-support/native_window.h"

namespace brendosta::ui {

bool post_to_render_pool(std::function<void()> task) {
    return render::render_pool().post(std::move(task));
}

void wake_interface() {
    ui_support::wake_event_loop();
}

}  // namespace brendosta::ui
