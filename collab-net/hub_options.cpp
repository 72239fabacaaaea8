/*
 * Builds the application's live-session options and derives guest configurations from them.
 */
#include "collab-net/hub_options.h"

namespace brendosta::collab_net {

LiveOptions new_live_options(Waker waker) {
    LiveOptions o;
    o.waker = std::make_shared<const Waker>(std::move(waker));
    // The inbox gets the same waker object as the options, not a second one.
    o.inbox = new_inbox(o.waker);
    return o;
}

GuestConfig new_guest_config(const LiveOptions& options, const ServerAddress& server, std::string file,
                             std::string token, std::optional<std::string> code, std::string name,
                             std::optional<Resume> resume) {
    GuestConfig c;
    c.initial_resume = std::move(resume);
    c.server = server;
    c.file = std::move(file);
    c.token = std::move(token);
    c.display_name = std::move(name);
    c.code = std::move(code);
    // The hook sees the caller's values already in place and may replace them; an empty hook is
    // skipped.
    if (options.guest_hook) c = options.guest_hook(std::move(c));
    c.settings = options.limits;
    return c;
}

}  // namespace brendosta::collab_net
