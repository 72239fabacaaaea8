#include "ui-support/x11_errors.h"

#include <fmt/format.h>

#include "base/log.h"

// Last: its macros (None, Status, Bool) would break the headers above.
#include <X11/Xlib.h>

namespace brendosta::ui_support {
namespace {

int log_x11_error(Display* d, XErrorEvent* e) {
    char text[256] = {};
    // Local: XGetErrorText asks the server nothing, as a handler must not.
    XGetErrorText(d, e->error_code, text, sizeof text);
    base::log(kX11Target, base::LogLevel::Warn,
              fmt::format("X error: {} (request {}.{}, resource {:#x})", text, e->request_code, e->minor_code,
                          e->resourceid));
    return 0;
}

}  // namespace

void install_x11_error_handler() {
    XSetErrorHandler(log_x11_error);
}

}  // namespace brendosta::ui_support
