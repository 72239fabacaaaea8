#pragma once
// The window's hook for the end of the user's session: one process-wide callback, registered at most
// once, to which the window hands the session manager's notices (false: the session may end soon; true:
// it is ending now). The hook only delivers; it never delays or refuses the end.

#include <functional>

namespace brendosta::ui_support {

// Registers the callback; false, and the callback dropped, when one was registered before.
bool hook_session_end(std::function<void(bool ending)> callback);
// Calls the registered callback, if any, on the calling (the window's) thread.
void deliver_session_end(bool ending);

}  // namespace brendosta::ui_support
