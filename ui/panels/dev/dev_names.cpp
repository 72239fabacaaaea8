/*
 * Turns interface state into stable text and back: a cursor becomes its report name, and a region
 * name becomes its enumerator. Resize cursors go through an angle lookup first; the other kinds
 * map directly or by the pen's mode.
 */
#include "ui/panels/dev/dev_names.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/params/annotation_params.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {

namespace {

// The standard resize cursors by the axis the angle names (degrees, y down).
std::string_view resize_name(double angle) {
    if (!std::isfinite(angle)) return "other";
    // An axis has no direction, so angles 180 degrees apart are equal. fmod keeps the sign, hence
    // the shift: -45 becomes 135 and gives "nesw-resize". Each name covers 45 degrees centred on
    // its axis.
    double a = std::fmod(angle, 180.0);
    if (a < 0) a += 180;
    if (a < 22.5 || a >= 157.5) return "ew-resize";
    if (a < 67.5) return "nwse-resize";
    if (a < 112.5) return "ns-resize";
    return "nesw-resize";
}

bool ascii_equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

std::string cursor_report_name(const engine::Cursor& cursor) {
    using K = engine::CursorKind;
    switch (cursor.kind) {
        case K::Pen:
            switch (cursor.pen) {
                case engine::PenCursorMode::Close:
                    return "pen-close";
                case engine::PenCursorMode::Add:
                    return "pen-add";
                case engine::PenCursorMode::Bend:
                    return "pen-bend";
                default:
                    return "pen";
            }
        case K::Eyedropper:
            return "eyedropper";
        case K::Comment:
            return "comment";
        case K::Rotate: {
            // Converting a non-finite value to an integer is undefined, so it becomes 0 first. The
            // integer also drops a negative zero: -0.4 reads "rotate 0".
            const double deg = std::isfinite(cursor.angle) ? std::round(cursor.angle) : 0.0;
            return fmt::format("rotate {}", static_cast<long long>(deg));
        }
        case K::Default:
            return "default";
        case K::Pointer:
            return "pointer";
        case K::Crosshair:
            return "crosshair";
        case K::Text:
            return "text";
        case K::Copy:
            return "copy";
        case K::Move:
            return "move";
        case K::NotAllowed:
            return "not-allowed";
        case K::Grab:
            return "grab";
        case K::Grabbing:
            return "grabbing";
        case K::Resize:
            return std::string(resize_name(cursor.angle));
    }
    return "other";
}

std::optional<UiRegion> ui_region_from_name(std::string_view name) {
    // The index is cast to the enumerator, so kUiRegionNames must keep the order of UiRegion.
    for (std::size_t i = 0; i < kUiRegionNames.size(); ++i)
        if (ascii_equal_ignoring_case(name, kUiRegionNames[i])) return static_cast<UiRegion>(i);
    return std::nullopt;
}

}  // namespace brendosta::ui
