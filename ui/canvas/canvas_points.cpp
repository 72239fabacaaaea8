/*
 * Maps page points to screen points through a ScreenMapping built for each call, after checking
 * that the active tab index names a tab.
 */
#include "ui/canvas/canvas_points.h"

namespace brendosta::ui {

ScreenPoint doc_to_screen(const engine::ViewState& view, ScreenPoint origin, PagePoint p) {
    return ScreenMapping(view, origin)(p);
}

ScreenPoint doc_to_screen(const AppState& app, ScreenPoint origin, PagePoint p) {
    if (app.session.active >= app.session.tabs.size()) return {};
    return doc_to_screen(app.session.tabs[app.session.active].view, origin, p);
}

}  // namespace brendosta::ui
