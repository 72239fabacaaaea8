/*
 * Builds the window failure message by appending the error, one of two pieces of advice and the
 * report link, with blank lines between them.
 */
#include "apps/brendosta/window_failure.h"

namespace brendosta::app {

std::string window_open_failure_message(std::string_view error, bool gl_variable_set) {
    std::string text = "Pelto couldn't open its window: ";
    // Inserted as it is; an empty error leaves the first line ending after the colon and space.
    text += error;
    text += "\n\n";
    if (gl_variable_set) {
        text +=
            "BRENDOSTA_GL is set and names the graphics API to use (gl3 or gl2); unset it to let Pelto "
            "choose.";
    } else {
        text +=
            "Updating the graphics driver often helps. To use OpenGL 2.1 only, start Pelto from a terminal "
            "with:\n\nexport BRENDOSTA_GL=gl2\nbrendosta";
    }
    text += "\n\nIf it keeps happening, please report it at ";
    text += kIssueLink;
    text += " with this message.";
    return text;
}

}  // namespace brendosta::app
