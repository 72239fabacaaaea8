/*
 * Draws the Preferences dialog for one frame and turns what the user did into commands.
 * preferences_view copies session, settings and platform state into a plain PreferencesView;
 * preferences_body draws from that copy and returns DialogCommand values, writing no preference
 * itself. A change therefore becomes visible after the caller has run the commands and built a new
 * view. The language helpers share one numbering, row 0 for the system language and row i + 1 for
 * table entry i, so they have to change together.
 */
#include "ui/dialogs/preferences.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "base/ascii.h"
#include "engine/live/invite_links.h"
#include "ui/i18n/lookup.h"
#include "ui/state/app_state.h"
#include "ui/widgets/dialog_rows.h"
#include "ui/widgets/text_fields.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

namespace {

using ui_support::child_id;
using ui_support::key_id;
using ui_support::Rect;
using ui_support::WidgetId;

// Width given to the labels in labelled rows, so that their fields start at the same x.
constexpr float kLabelColumn = 150;
// Longest preference text that is looked up for display; a longer one shows as "System" without a
// search of the table.
constexpr std::size_t kMaxLanguageBytes = 15;

// JSON numbers cannot hold NaN or infinity. std::clamp hands a NaN back unchanged, because its
// comparisons with the bounds are false, so a clamped nudge value can still need this.
json::Json finite_or_null(double v) {
    return std::isfinite(v) ? json::Json(v) : json::Json(nullptr);
}

}  // namespace

// Builds the copy afresh from the current state; since the body reads nothing else of the
// preferences, a field left out here would show its default from PreferencesView.
PreferencesView preferences_view(const AppState& app) {
    const engine::Preferences& p = app.session.prefs;
    PreferencesView v;
    v.keep_tool = p.keep_tool;
    v.highlight_hover = p.highlight_on_hover;
    v.rename_duplicates = p.rename_duplicates;
    v.show_dimensions = p.show_dimensions;
    v.number_keys_opacity = p.number_keys_opacity;
    v.reduce_motion = p.reduce_motion;
    v.auto_save = p.auto_save;
    v.start_on_home = p.start_on_home;
    // The platform hook is optional: it is tested before the call, and a missing hook counts as no
    // wish for reduced motion.
    v.system_reduces_motion = app.platform.system_reduces_motion && app.platform.system_reduces_motion();
    // Without a registrar the optional stays empty and the body leaves the row out. With one, the
    // user's stored choice wins, and the registrar's default is asked for as long as nothing was
    // chosen.
    if (engine::InviteSchemeRegistrar* r = app.session.live.invite_registrar.get())
        v.invite_links = p.invite_links ? *p.invite_links : r->on_by_default();
    // The default name shows as the field's hint, in the interface's language.
    v.user_name = p.user_name == "You" ? std::string() : p.user_name;
    v.publish_server = p.publish_server;
    v.nudge_small = p.nudge_small;
    v.nudge_big = p.nudge_big;
    v.ui_scale = p.ui_scale;
    // The drawn scale differs from the preferred one only while the scale is limited, so an
    // unlimited view gives the body no reason for its size note.
    v.ui_drawn = app.settings.ui_scale_limited ? app.settings.ui_zoom : p.ui_scale;
    v.scale_limited = app.settings.ui_scale_limited;
    v.theme = p.theme;
    v.language = p.language;
    v.draft_notice = i18n::draft_notice();
    return v;
}

// 1.234 becomes 123.4 and rounds to "123%"; -3 is raised to "0%" and 5000 is cut to "100000%". The
// finite test comes before the clamp since NaN would pass through it and has no defined conversion
// to an integer; infinity also ends as 0, not as the upper bound.
std::string percent_text(double scale) {
    double percent = std::round(scale * 100);
    if (!std::isfinite(percent)) percent = 0;
    percent = std::clamp(percent, 0.0, 100000.0);
    return i18n::tr_format("{percent}%", {{"percent", static_cast<std::uint64_t>(percent)}});
}

// "system" is tried before the table and takes row 0; table entry 14 gives row 15. An unknown code
// gives no row at all, which is different from row 0: the menu then has no tick.
std::optional<std::size_t> checked_language_row(std::string_view preference) {
    if (base::ascii_iequal(preference, "system")) return 0;
    const auto& table = i18n::language_table();
    for (std::size_t i = 0; i < table.size(); ++i)
        if (base::ascii_iequal(preference, table[i].code)) return i + 1;
    return std::nullopt;
}

// Row 0, no match and an overlong text all fall through to "System". The test for a row above 0
// also keeps the subtraction below from wrapping around.
std::string language_display_name(std::string_view preference) {
    if (preference.size() <= kMaxLanguageBytes) {
        const auto row = checked_language_row(preference);
        if (row && *row > 0) return std::string(i18n::language_table()[*row - 1].native_name);
    }
    return std::string(i18n::tr_or_key("System"));
}

// The reverse of checked_language_row: row 15 reads table entry 14. A row past the table falls
// back to "system" instead of reading outside it.
std::string_view language_row_value(std::size_t row) {
    if (row == 0 || row > i18n::language_table().size()) return "system";
    return i18n::language_table()[row - 1].code;
}

// Draws the rows from top to bottom and appends commands in the same order. Drop-down lists are
// held back as paint functions until the rows are done, so a new row belongs before those final
// calls.
std::vector<DialogCommand> preferences_body(ui_support::Ui& ui, const PreferencesView& v, float width) {
    std::vector<DialogCommand> out;
    const auto& t = ui.tokens();
    // Widget ids are derived from this root and a fixed command name, not from the label, so they
    // stay the same when the interface language changes.
    const WidgetId root = key_id("preferences");

    // Rows 1-9: a click asks for the switch; the box shows the stored value until the command ran.
    struct Switch {
        // The label is a translation key, looked up when the row is drawn; the command doubles as
        // the seed of the checkbox's id.
        std::string_view label, command;
        bool value;
    };
    const Switch editing[] = {
        {i18n::tr_key("Keep tool selected after use"), "pref.keepTool", v.keep_tool},
        {i18n::tr_key("Highlight layers on hover"), "pref.highlightHover", v.highlight_hover},
        {i18n::tr_key("Rename duplicated layers"), "pref.renameDuplicates", v.rename_duplicates},
        {i18n::tr_key("Show dimensions on objects"), "pref.showDimensions", v.show_dimensions},
        {i18n::tr_key("Use number keys for opacity"), "pref.numberKeysOpacity", v.number_keys_opacity},
        {i18n::tr_key("Reduce motion"), "pref.reduceMotion", v.reduce_motion},
    };
    // Holds views of string literals, which outlive the arrays they were listed in.
    std::vector<std::string_view> clicked;
    for (const Switch& s : editing)
        if (dialog_checkbox(ui, child_id(root, s.command), s.value, i18n::tr_or_key(s.label), width))
            clicked.push_back(s.command);
    if (v.system_reduces_motion)
        dialog_note(ui, i18n::tr_or_key("Your system asks for reduced motion: animations stay off."), width,
                    t[6]);
    const Switch saving[] = {
        {i18n::tr_key("Save files automatically"), "pref.autoSave", v.auto_save},
        {i18n::tr_key("Start on the Home screen"), "pref.startOnHome", v.start_on_home},
    };
    for (const Switch& s : saving)
        if (dialog_checkbox(ui, child_id(root, s.command), s.value, i18n::tr_or_key(s.label), width))
            clicked.push_back(s.command);
    // The parameters stay empty: the command gets no target value, unlike the invite row, which
    // names the state it wants.
    for (std::string_view id : clicked)
        out.push_back({std::string(id), json::Json::object()});

    // Rows 10-11.
    if (v.invite_links) {
        // Sends the opposite of what is shown: a box showing false asks for {"on": true}.
        if (dialog_checkbox(ui, child_id(root, "invite_links"), *v.invite_links,
                            i18n::tr_or_key("Open invite links in Pelto"), width))
            out.push_back({"collab.registerLinks", json::Json{{"on", !*v.invite_links}}});
        dialog_note(ui,
                    i18n::tr_or_key(
                        "pelto:// links from a browser, chat or email open this app and join the session."),
                    width, t[6]);
    }
    dialog_space(ui, width, 8);

    // Row 12.
    {
        const Rect row = labelled_row(ui, i18n::tr_or_key("Your name in comments"), width, kLabelColumn);
        const Rect field{row.x0, row.y0, row.x0 + 160, row.y1};
        // The test is on the optional, not on the text, so an emptied name is sent as well, as an
        // empty string.
        if (auto name = inline_text_field(ui, key_id("pref_user_name"), v.user_name, field,
                                          i18n::tr_or_key("You"), i18n::tr_or_key("Your name in comments")))
            out.push_back({"pref.userName", json::Json{{"name", *name}}});
    }
    // Rows 13-14.
    {
        const std::string_view label = i18n::tr_or_key("Server for online sharing");
        const Rect row = labelled_row(ui, label, width, kLabelColumn);
        // Reset sits on the field's row, after it, as wide as its word and inside the dialog: a longer
        // word ("Zurücksetzen") takes from the field.
        const std::string_view reset = i18n::tr_or_key("Reset");
        const float bw = text_button_width(ui, reset);
        // In a row 290 wide, a 50-wide button leaves 232, cut to 220; a 110-wide one leaves 172
        // for the field. The lower bound of 120 keeps room to type an address.
        const Rect field{row.x0, row.y0, row.x0 + std::clamp(row.width() - 8 - bw, 120.0f, 220.0f), row.y1};
        // The address goes out exactly as the field returned it; nothing is trimmed or checked
        // here.
        if (auto url =
                inline_text_field(ui, key_id("pref_publish_server"), v.publish_server, field, {}, label))
            out.push_back({"pref.publishServer", json::Json{{"url", *url}}});
        const Rect button{field.x1 + 8, row.y0, field.x1 + 8 + bw, row.y1};
        // An empty address also differs from the built-in one, so sharing that was turned off can
        // be brought back with Reset.
        const bool enabled = v.publish_server != engine::kBuiltInPublishServer;
        const ui_support::Response r =
            text_button_at(ui, child_id(root, "reset_server"), button, reset, false, enabled);
        const auto& in = ui.input();
        // The pointer may be absent, so both coordinates are tested before they are read. The
        // tooltip shows over a disabled button too.
        if (in.pointer_x && in.pointer_y && button.contains({*in.pointer_x, *in.pointer_y}))
            ui.set_tooltip(child_id(root, "reset_server"), i18n::tr_or_key("Back to the Pelto server"));
        // Leaving "url" out is what marks a reset; an empty "url" would be a different request.
        if (r.clicked && enabled) out.push_back({"pref.publishServer", json::Json::object()});
        if (v.publish_server.empty())
            dialog_note(ui,
                        i18n::tr_or_key("Online sharing is off: files are shared on the local network only."),
                        width, t[6]);
    }
    // Row 15.
    {
        const Rect row = labelled_row(ui, i18n::tr_or_key("Nudge amount"), width, kLabelColumn);
        const float w = 70;
        // Both values start from the view, since the command carries the pair: typing 0.01 as the
        // small nudge beside a big one of 10 sends 0.1 and 10.
        double small = v.nudge_small, big = v.nudge_big;
        bool changed = false;
        if (auto n = dialog_number_field(ui, key_id("pref_nudge_small"), small,
                                         {row.x0, row.y0, row.x0 + w, row.y1},
                                         i18n::tr_or_key("Small nudge, in pixels"))) {
            small = std::clamp(*n, 0.1, 100.0);
            changed = true;
        }
        if (auto n = dialog_number_field(ui, key_id("pref_nudge_big"), big,
                                         {row.x0 + w + 8, row.y0, row.x0 + 2 * w + 8, row.y1},
                                         i18n::tr_or_key("Big nudge (with Shift), in pixels"))) {
            big = std::clamp(*n, 1.0, 1000.0);
            changed = true;
        }
        if (changed)
            out.push_back(
                {"pref.nudge", json::Json{{"small", finite_or_null(small)}, {"big", finite_or_null(big)}}});
    }
    // Rows 16-18.
    std::optional<std::function<void()>> size_popup;
    {
        const std::string_view label = i18n::tr_or_key("Interface size");
        const Rect row = labelled_row(ui, label, width, kLabelColumn);
        const WidgetId field_id = key_id("pref_ui_scale");
        std::vector<std::string> labels;
        std::vector<bool> checks;
        for (double s : kInterfaceSizes) {
            labels.push_back(percent_text(s));
            // Compared with a tolerance, so a scale with a tiny rounding error still gets its
            // tick. A scale outside the list, such as 1.05, ticks nothing while the field reads
            // 105%.
            checks.push_back(std::abs(v.ui_scale - s) < 0.000001);
        }
        const DropdownPick pick =
            dialog_dropdown(ui, field_id, percent_text(v.ui_scale), {row.x0, row.y0, row.x0 + 120, row.y1},
                            labels, checks, label);
        // The chosen index is used directly on kInterfaceSizes, which holds as long as the labels
        // are built in that order: index 4 is 1.25.
        if (pick.chosen)
            out.push_back({"pref.uiScale", json::Json{{"scale", kInterfaceSizes[*pick.chosen]}}});
        size_popup = pick.paint;
    }
    dialog_note(ui,
                i18n::tr_or_key("Relative to your system's display scaling (100% is the system's own size). "
                                "Document zoom is separate."),
                width, t[6]);
    // Compares the rounded texts, so 1.0 drawn at 0.998 gives no note: both read 100%.
    if (v.scale_limited && percent_text(v.ui_drawn) != percent_text(v.ui_scale)) {
        // Gives the bare number, as the translated sentence supplies its own percent sign.
        auto whole = [](double s) {
            return static_cast<std::uint64_t>(std::clamp(std::round(s * 100), 0.0, 100000.0));
        };
        dialog_note(
            ui,
            i18n::tr_format("The window is too small for {size}%, so the interface is drawn at {drawn}%. "
                            "Make the window larger to use {size}%.",
                            {{"size", whole(v.ui_scale)}, {"drawn", whole(v.ui_drawn)}}),
            width, t[5]);
    }
    // Row 19.
    {
        const Rect row = labelled_row(ui, i18n::tr_or_key("Theme"), width, kLabelColumn);
        static constexpr std::string_view kThemes[] = {i18n::tr_key("Light"), i18n::tr_key("Dark"),
                                                       i18n::tr_key("System")};
        static constexpr std::string_view kCommands[] = {"view.themeLight", "view.themeDark",
                                                         "view.themeSystem"};
        for (std::size_t i = 0; i < 3; ++i) {
            const std::string_view shown = i18n::tr_or_key(kThemes[i]);
            const float bw = text_button_width(ui, shown);
            // The start is the sum of the earlier buttons plus gaps of 6: with widths 40 and 38
            // the third begins 90 to the right.
            float x = row.x0;
            for (std::size_t j = 0; j < i; ++j)
                x += text_button_width(ui, i18n::tr_or_key(kThemes[j])) + 6;
            // Compares with the untranslated key, so the selection does not depend on the
            // interface language.
            const bool selected = base::ascii_iequal(v.theme, kThemes[i]);
            if (text_button_at(ui, child_id(root, kCommands[i]), {x, row.y0, x + bw, row.y1}, shown, selected,
                               true)
                    .clicked)
                out.push_back({std::string(kCommands[i]), json::Json::object()});
        }
    }
    // Rows 20-21.
    std::optional<std::function<void()>> language_popup;
    {
        const std::string_view label = i18n::tr_or_key("Language");
        const Rect row = labelled_row(ui, label, width, kLabelColumn);
        std::vector<std::string> labels{std::string(i18n::tr_or_key("System"))};
        for (const i18n::LanguageInfo& l : i18n::language_table())
            labels.emplace_back(l.native_name);
        const auto checked = checked_language_row(v.language);
        // One flag per label, "System" included, so the checked row always fits; an unknown
        // preference leaves them all false.
        std::vector<bool> checks(labels.size(), false);
        if (checked) checks[*checked] = true;
        const DropdownPick pick =
            dialog_dropdown(ui, key_id("pref_language"), language_display_name(v.language),
                            {row.x0, row.y0, row.x0 + 220, row.y1}, labels, checks, label);
        if (pick.chosen)
            out.push_back(
                {"pref.language", json::Json{{"language", std::string(language_row_value(*pick.chosen))}}});
        language_popup = pick.paint;
    }
    if (v.draft_notice) dialog_note(ui, *v.draft_notice, width, t[6]);
    // The open list is painted last, over the rows below it.
    if (size_popup && *size_popup) (*size_popup)();
    if (language_popup && *language_popup) (*language_popup)();
    return out;
}

}  // namespace brendosta::ui
