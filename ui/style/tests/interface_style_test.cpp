#include "ui/style/interface_style.h"

#include <cmath>

#include <gtest/gtest.h>

namespace brendosta::ui {
namespace {

std::optional<std::string> table(const PasteModifiers& m) {
    if (m.command && m.shift && !m.alt) return std::string("edit.pasteOver");
    if (m.command && m.alt && !m.shift) return std::string("edit.pasteProperties");
    if (m.command && !m.shift && !m.alt) return std::string("edit.paste");
    return std::nullopt;
}

PasteWatchEvent mods(bool shift, bool alt = false) {
    PasteWatchEvent e;
    e.kind = PasteWatchEvent::Kind::modifiers;
    e.modifiers = {alt, true, shift, false, true};
    return e;
}

PasteWatchEvent paste() {
    PasteWatchEvent e;
    e.kind = PasteWatchEvent::Kind::paste;
    return e;
}

TEST(InterfaceStyle, MotionAndScrolling) {
    const InterfaceStyle normal = interface_style(false);
    EXPECT_EQ(normal.animation_time, 0.2f);
    EXPECT_EQ(normal.scroll_min_time, 0.1f);
    EXPECT_EQ(normal.scroll_max_time, 0.3f);
    EXPECT_EQ(normal.scroll_speed, 1000);
    EXPECT_FLOAT_EQ(scroll_animation_seconds(normal, 200), 0.2f);
    EXPECT_FLOAT_EQ(scroll_animation_seconds(normal, 10), 0.1f);
    EXPECT_FLOAT_EQ(scroll_animation_seconds(normal, 5000), 0.3f);
    const InterfaceStyle reduced = interface_style(true);
    EXPECT_EQ(reduced.animation_time, 0);
    EXPECT_TRUE(std::isinf(reduced.scroll_speed));
    EXPECT_EQ(scroll_animation_seconds(reduced, 200), 0);
    EXPECT_EQ(normal.heading.size, 13);
    EXPECT_EQ(normal.heading.family, ui_support::FontFamily::semibold);
}

TEST(PasteWatch, PasteEventsWithExtraModifiersRunTheirCommand) {
    {
        PasteWatchState s;
        PasteWatchOutput out;
        const PasteWatchEvent events[] = {mods(true), paste()};
        paste_watch(s, events, table, out);
        EXPECT_EQ(out.pending_command, "edit.pasteOver");
        EXPECT_TRUE(out.paste_seen);
    }
    {
        PasteWatchState s;
        PasteWatchOutput out;
        const PasteWatchEvent events[] = {mods(false), paste()};
        paste_watch(s, events, table, out);
        EXPECT_FALSE(out.pending_command);  // the ordinary paste path takes plain Ctrl+V
    }
    {
        PasteWatchState s;
        PasteWatchOutput out;
        PasteWatchEvent release_v;
        release_v.kind = PasteWatchEvent::Kind::key_v;
        const PasteWatchEvent events[] = {mods(true), paste(), mods(false, true), release_v, paste()};
        paste_watch(s, events, table, out);
        EXPECT_EQ(out.pending_command, "edit.pasteOver");  // the first pending command stays
    }
    {
        PasteWatchState s;
        PasteWatchOutput out;
        PasteWatchEvent focus;
        focus.kind = PasteWatchEvent::Kind::focus_gained;
        PasteWatchEvent release_v;
        release_v.kind = PasteWatchEvent::Kind::key_v;
        const PasteWatchEvent events[] = {focus, release_v};
        paste_watch(s, events, table, out);
        EXPECT_FALSE(out.pending_command);  // a bare V release right after focus does nothing
    }
}

}  // namespace
}  // namespace brendosta::ui
