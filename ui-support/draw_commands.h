#pragma once
// Draw commands joined after a frame is built: every change of clip rectangle starts a command of its own,
// and each costs a software GL dearly, though most clips cut nothing (a field's text that fits).

#include <imgui.h>

namespace brendosta::ui_support {

// How the renderer turns a clip into a scissor: points less `offset`, times `scale`, in a framebuffer
// `height` pixels tall, cut to whole pixels as the OpenGL back ends cut them.
struct ScissorSpace {
    ImVec2 offset{0, 0};
    ImVec2 scale{1, 1};
    float height = 0;
};

// Joins each run of neighbouring commands of one texture whose scissors make no difference to the pixels
// they draw: a command none of whose pixels its scissor cuts may take any scissor that cuts none of them
// either. The pixels drawn stay the same; only the commands change. Callbacks are left as they are.
void join_unclipped_commands(ImDrawList& list, const ScissorSpace& space);
void join_unclipped_commands(ImDrawData& data);

}  // namespace brendosta::ui_support
