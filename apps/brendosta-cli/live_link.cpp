/*
 * Gives a session a live network with a do-nothing callback, turning background requests off
 * before the pointer is moved away.
 */
#include "apps/brendosta-cli/live_link.h"

#include <memory>

#include "collab-net/link.h"

namespace brendosta::cli {

void install_live_link(engine::Session& session) {
    auto network = std::make_shared<collab_net::LiveNetwork>(collab_net::new_live_options([] {}));
    network->background_requests = false;
    session.live.link = std::move(network);
}

}  // namespace brendosta::cli
