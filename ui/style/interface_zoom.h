#pragma once
// The interface zoom of the main window: the size preference, lowered when the window could not offer
// 800 × 500 points at it, but never below the system's own size for that reason alone.

namespace brendosta::ui {

struct InterfaceZoom {
    double zoom = 1;       // the toolkit's zoom factor
    double drawn = 1;      // pixels per point drawn: the native ones times the zoom
    bool limited = false;  // lowered below the preference to fit the window
    bool operator==(const InterfaceZoom&) const = default;
};

// `ui_scale` is the preference; `native_ppp` the platform's pixels per point; the window's size in
// physical pixels. Values that are not positive and finite fall back to 1 (the size: to the preference).
InterfaceZoom interface_zoom(double ui_scale, double native_ppp, double width_px, double height_px);

}  // namespace brendosta::ui
