#pragma once
// X errors as log lines. Xlib's own handler ends the process on any error, and some are ordinary: an
// answer sent to a window that has gone (a clipboard reader that stopped waiting) fails with BadWindow.

namespace brendosta::ui_support {

inline constexpr const char* kX11Target = "brendosta::x11";

// Installs the handler for every connection of the process (after the window system's own start-up,
// which installs one of its own).
void install_x11_error_handler();

}  // namespace brendosta::ui_support
