/*
 * Passes one application state to seven installers in turn, six from the interface and one from
 * the host services, and an installer missing from this list leaves its hooks out of this call.
 */
#include "apps/brendosta/request_hooks.h"

#include "apps/brendosta/host_services.h"
#include "ui/dialogs/host.h"
#include "ui/files/file_actions.h"
#include "ui/panels/layers/left_panel.h"
#include "ui/panels/versions/version_list.h"
#include "ui/player/present_window.h"
#include "ui/player/preview_pane.h"

namespace brendosta::app {

void install_request_hooks(ui::AppState& app) {
    ui::install_layer_tree_requests(app);
    ui::install_version_form_requests(app);
    ui::install_file_dialog_hooks(app);
    ui::install_preview_hooks(app);
    ui::install_present_hooks(app);
    ui::install_dialog_requests(app);
    install_host_request_hooks(app);
}

}  // namespace brendosta::app
