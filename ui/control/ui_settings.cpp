/*
 * Puts parts of the interface into a requested state from one JSON object. Each key is looked up
 * through member, text or boolean, which separate an absent key from one with a usable value, and
 * is then written to AppState or passed to the panel that owns the state. The keys are handled in
 * source order, and several rely on that: an opening key such as devCompare or preview comes
 * before the keys that adjust what it opened. A failing step returns its error text at once,
 * without undoing earlier writes. ui_set runs the whole pass first and only then takes the
 * snapshot, so the reply shows the state after the changes.
 */
#include "ui/control/ui_settings.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/unicode.h"
#include "engine/dispatcher.h"
#include "model/colour_profile.h"
#include "ui/canvas/canvas_dispatch.h"
#include "ui/control/control_methods.h"
#include "ui/control/control_params.h"
#include "ui/control/ui_state_report.h"
#include "ui/files/recent_files.h"
#include "ui/menus/frame_popups.h"
#include "ui/panels/annotations/annotations.h"
#include "ui/panels/comments/comment_state.h"
#include "ui/panels/dev/dev_compare.h"
#include "ui/panels/dev/dev_names.h"
#include "ui/panels/plugins/plugins_model.h"
#include "ui/panels/prototype/mechanics.h"
#include "ui/panels/styles/style_picker_actions.h"
#include "ui/panels/versions/branch_review.h"
#include "ui/player/player_state.h"
#include "ui/state/ui_requests.h"

namespace brendosta::ui {
namespace {

// The pointer goes into `o` and lasts only as long as `o` is unchanged. A key that is present with
// a null value still gives a non-null pointer, which is how callers tell "close this" (null) from
// "leave it alone" (absent).
const json::Json* member(const json::Json& o, std::string_view key) {
    auto it = o.find(key);
    return it == o.end() ? nullptr : &*it;
}

// A value of another type reads the same as an absent key, so callers ignore it without an error.
const std::string* text(const json::Json& o, std::string_view key) {
    const json::Json* v = member(o, key);
    return v && v->is_string() ? &v->get_ref<const std::string&>() : nullptr;
}

// The outer optional says whether a boolean was given, the inner value which one. Callers must
// test both: `if (b)` alone is also true for a given false. Numbers and strings such as "true" do
// not count.
std::optional<bool> boolean(const json::Json& o, std::string_view key) {
    const json::Json* v = member(o, key);
    if (!v || !v->is_boolean()) return std::nullopt;
    return v->get<bool>();
}

// The first `limit` characters (Unicode scalar values) of valid UTF-8 text.
std::string first_chars(const std::string& s, std::size_t limit) {
    // `at` moves by whole characters, with the length read from the first byte: below 0x80 one
    // byte, below 0xE0 two, below 0xF0 three, else four. For "aéb" and a limit of 2 it goes 0, 1,
    // 3, so the cut falls after é and not inside it.
    std::size_t chars = 0, at = 0;
    while (at < s.size() && chars < limit) {
        const unsigned char c = static_cast<unsigned char>(s[at]);
        at += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        ++chars;
    }
    // The last step can pass the end if the text stops in the middle of a character, so the length
    // is held to the size.
    return s.substr(0, std::min(at, s.size()));
}

// Used for names that are matched exactly afterwards: " Open " becomes "open". Only ASCII letters
// are lowered.
std::string lowered_trim(std::string_view s) {
    return base::ascii_lowered(base::trim_blanks(s));
}

using Step = tl::expected<void, std::string>;

// An unknown name fails before anything is written, so the setting and the pending focus move
// change together or not at all.
Step focus_region(AppState& app, const std::string& given) {
    const std::optional<UiRegion> region = ui_region_from_name(given);
    if (!region) return tl::unexpected(fmt::format("unknown region `{}`", given));
    // The stored name comes from the table and not from the caller's text, so the setting holds
    // the table's spelling. This needs kUiRegionNames to be in the order of the UiRegion values.
    const std::string name(kUiRegionNames[static_cast<std::size_t>(*region)]);
    app.settings.focus_region = name;
    app.focus_move = FocusToRegion{name};
    return {};
}

// null closes the menu, an array [x, y] opens it there, and any other value is ignored without an
// error. "cmd" is read from the whole request, beside "contextMenu", and not from the value.
Step context_menu(AppState& app, const json::Json& params, const json::Json& value) {
    if (value.is_null()) {
        app.context_menu.reset();
        return {};
    }
    if (!value.is_array()) return {};
    // A missing or non-numeric coordinate counts as 0, so [40] opens the menu at (40, 0).
    auto coord = [&](std::size_t i) -> float {
        return i < value.size() && value[i].is_number() ? value[i].get<float>() : 0.0f;
    };
    const CanvasRect rect{app.canvas_rect[0], app.canvas_rect[1], app.canvas_rect[2], app.canvas_rect[3]};
    open_canvas_context_menu(app, rect, coord(0), coord(1), boolean(params, "cmd").value_or(false));
    return {};
}

// false or null closes the window; true opens it; an object opens it with its "collection" (an id or a
// name), "group" and "details" (a variable) chosen.
void variables_window(AppState& app, const json::Json& value) {
    if (value.is_null() || (value.is_boolean() && !value.get<bool>())) {
        app.variables_window.reset();
        return;
    }
    // State is created only when there is none. A window that is already open keeps its choices,
    // so an object with just "search" changes the search and leaves the chosen collection, group
    // and details as they were.
    if (!app.variables_window) app.variables_window = VariablesWindowState{};
    if (!value.is_object()) return;
    if (const std::string* t = text(value, "collection")) app.variables_window->collection = *t;
    if (const std::string* t = text(value, "group")) app.variables_window->group = *t;
    if (const std::string* t = text(value, "details")) app.variables_window->details_variable = *t;
    if (const std::string* t = text(value, "search")) app.variables_window->search = *t;
}

}  // namespace

tl::expected<void, std::string> apply_ui_settings(AppState& app, const json::Json& params) {
    // Anything but an object counts as a request without keys and succeeds.
    if (!params.is_object()) return {};
    InterfaceSettings& ui = app.settings;
    // A string other than "inspect" or "prototype" selects the design tab; a value that is not a
    // string leaves the tab alone. leftTab works the same way, with layers as its fallback.
    if (const std::string* t = text(params, "rightTab"))
        app.right_tab = *t == "inspect"     ? RightTab::inspect
                        : *t == "prototype" ? RightTab::prototype
                                            : RightTab::design;
    if (const std::string* t = text(params, "leftTab"))
        app.left_tab = *t == "assets" ? LeftTab::assets : LeftTab::layers;
    if (const std::string* t = text(params, "theme")) app.session.prefs.theme = *t;
    if (auto b = boolean(params, "home")) app.home_shown = *b;
    // Unlike the tabs above, an unknown section name has no fallback and keeps the current
    // section.
    if (const std::string* t = text(params, "homeSection")) {
        if (*t == "recents") app.home_section = HomeSection::recents;
        if (*t == "online") app.home_section = HomeSection::online;
        if (*t == "templates") app.home_section = HomeSection::templates;
    }
    // The limit counts characters and not bytes, so text outside ASCII may take more than
    // kMaxHomeSearch bytes.
    if (const std::string* t = text(params, "homeSearch")) ui.home_search = first_chars(*t, kMaxHomeSearch);
    // parse_recents_view yields true for the list and false for the grid. The setting is written
    // back as one of two fixed words because the state report compares it with "list".
    if (const std::string* t = text(params, "homeRecentsView"))
        if (const std::optional<bool> list = parse_recents_view(*t))
            ui.home_recents_view = *list ? "list" : "grid";
    // Choosing a sort also sets its usual direction: names ascending, dates descending. An unknown
    // sort changes neither.
    if (const std::string* t = text(params, "homeRecentsSort");
        t && (*t == "name" || *t == "created" || *t == "modified")) {
        ui.home_recents_sort = *t;
        ui.home_recents_order = *t == "name" ? "asc" : "desc";
    }
    // Must come after homeRecentsSort, which overwrites the order. With sort "name" and order
    // "desc" in one request, the sort first sets "asc" and this line then makes it "desc".
    if (const std::string* t = text(params, "homeRecentsOrder"); t && (*t == "asc" || *t == "desc"))
        ui.home_recents_order = *t;
    // Only a string that parses as a profile sets the choice. null, an unknown name or any other
    // type clears it, and the report then gives null. The parsed model value is translated into
    // the interface's own enum of the same two profiles.
    if (auto it = params.find("colorProfileDialog"); it != params.end()) {
        const std::optional<model::ColorProfile> profile =
            it->is_string() ? model::parse_color_profile(it->get_ref<const std::string&>()) : std::nullopt;
        if (!profile)
            app.color_profile_choice.reset();
        else
            app.color_profile_choice =
                *profile == model::ColorProfile::displayP3 ? ColorProfile::display_p3 : ColorProfile::srgb;
    }
    if (auto b = boolean(params, "palette")) app.palette_open = *b;
    // The About box's windows and Preferences, which their requests open only for the user.
    if (auto b = boolean(params, "about")) app.about_open = *b;
    // More info closes by its own button or Escape: the About box's request to open it lives in the
    // widget memory, out of reach here.
    if (auto b = boolean(params, "moreInfo"); b && *b) app.more_info_open = true;
    if (auto b = boolean(params, "preferences")) app.preferences_open = *b;
    if (auto b = boolean(params, "exportPreview")) ui.export_preview = *b;
    // A value that yields no node id, null included, closes the comparison. It is handled before
    // devCompareMode and devCompareSplit, so one request can open a comparison and set both.
    if (const json::Json* v = member(params, "devCompare")) {
        if (const std::optional<std::uint64_t> id = request_node_id(*v))
            open_dev_compare(app.dev, *id);
        else
            app.dev.compare.reset();
    }
    // A string opens a review by name and an object is passed on as it is; both can fail and end
    // the request. Any other value, null included, closes the review.
    if (const json::Json* v = member(params, "branchReview")) {
        if (v->is_string()) {
            if (auto r = open_branch_review_named(app, v->get<std::string>()); !r) return r;
        } else if (v->is_object()) {
            if (auto r = open_branch_review(app, *v); !r) return r;
        } else {
            app.branch_review.reset();
        }
    }
    // Comes after branchReview so that one request can open a review and then set its picks.
    if (const json::Json* v = member(params, "branchReviewPicks"))
        if (auto r = set_branch_review_picks(app, *v); !r) return r;
    if (const json::Json* v = member(params, "annotationFilter")) {
        // The filter is parsed against the active tab's document, or against a null pointer when
        // there is no tab or no document. The result is stored only on success, so a bad filter
        // leaves the old one in force.
        const engine::DocumentTab* tab = active_tab(app);
        auto f = parse_annotation_filter(tab && tab->document ? tab->document.get() : nullptr, *v);
        if (!f) return tl::unexpected(f.error());
        app.annotation_filter = *f;
    }
    // The mode and the split count only while the comparison is open.
    if (const std::string* t = text(params, "devCompareMode"); t && app.dev.compare) {
        // A wrong name is an error only here, with a comparison open; otherwise the key is skipped
        // before its text is checked. Entry 0 of the table is side by side and entry 1 is overlay.
        if (*t != kCompareModeNames[0] && *t != kCompareModeNames[1])
            return tl::unexpected(std::string("devCompareMode: sideBySide|overlay"));
        app.dev.compare->mode = *t == kCompareModeNames[1] ? CompareMode::overlay : CompareMode::side_by_side;
    }
    if (const json::Json* v = member(params, "devCompareSplit"); v && v->is_number() && app.dev.compare) {
        const double split = v->get<double>();
        // Clamping does not remove NaN, hence the finite test first. A split of 1.7 is stored as
        // 1.0; an infinite one is ignored and not clamped.
        if (std::isfinite(split)) app.dev.compare->split = static_cast<float>(std::clamp(split, 0.0, 1.0));
    }
    if (const json::Json* v = member(params, "variablesWindow")) variables_window(app, *v);
    if (const json::Json* v = member(params, "mainMenu")) popups_ui_set(app, "mainMenu", *v);
    if (const std::string* t = text(params, "focusRegion"))
        if (auto r = focus_region(app, *t); !r) return r;
    if (const json::Json* v = member(params, "contextMenu"))
        if (auto r = context_menu(app, params, *v); !r) return r;
    if (auto b = boolean(params, "contextSelectLayer")) ui.context_select_layer = *b;
    if (auto b = boolean(params, "iconGallery")) ui.icon_gallery = *b;
    // Both coordinates must be numbers. null, a missing "y" or any other shape drops the current
    // draft instead of failing.
    if (const json::Json* v = member(params, "commentDraft")) {
        const json::Json* x = v->is_object() ? member(*v, "x") : nullptr;
        const json::Json* y = v->is_object() ? member(*v, "y") : nullptr;
        if (x && y && x->is_number() && y->is_number())
            start_comment_draft_at(app, x->get<double>(), y->get<double>());
        else
            app.comment_draft.reset();
    }
    // Written in two places: the option, and the presenter that is already running, which holds
    // its own show_comments flag.
    if (auto b = boolean(params, "presentComments")) {
        app.presentation.comments = *b;
        if (app.presenter) app.presenter->show_comments = *b;
    }
    // Only an unsigned integer is taken as a thread id, so -1, 1.5 or "7" ends the request with an
    // error, where many other keys ignore a wrong type.
    if (const json::Json* v = member(params, "commentOpen")) {
        if (v->is_null())
            comment_draft_reset(app);
        else if (v->is_number_unsigned())
            comment_draft_begin(app, v->get<std::uint64_t>());
        else
            return tl::unexpected(std::string("commentOpen: a thread id or null"));
    }
    // commentOpen has already been handled at this point, so the test sees the thread state that
    // this request leaves, not the one it started from.
    if (const std::string* t = text(params, "commentReply")) {
        if (!app.comments.open_thread) return tl::unexpected(std::string("commentReply: no thread is open"));
        app.comments.reply_text = *t;
        app.comments.focus_reply_at = base::char_count(*t);  // the cursor after the text
    }
    if (const json::Json* v = member(params, "commentEdit")) {
        // The parts are looked up only in an object; for other types both pointers stay null and
        // the branches below decide.
        const json::Json* index = v->is_object() ? member(*v, "index") : nullptr;
        const json::Json* body = v->is_object() ? member(*v, "text") : nullptr;
        if (v->is_null()) {
            app.comments.edit.reset();
        } else if (app.comments.open_thread && index && index->is_number_unsigned() && body &&
                   body->is_string()) {
            // The edit is tied to the thread that is open now, since the request carries only the
            // index of the message and its text.
            app.comments.edit =
                MessageEdit{*app.comments.open_thread, index->get<std::size_t>(), body->get<std::string>()};
            // Mention candidates found for earlier text would not fit the new text.
            app.comments.mentions.clear();
        } else {
            return tl::unexpected(std::string("commentEdit: {index, text} while a thread is open, or null"));
        }
    }
    // A second way to write comment_filter: true gives "all" and false gives "open". commentFilter
    // comes next and wins when both are sent.
    if (auto b = boolean(params, "showResolvedComments")) ui.comment_filter = *b ? "all" : "open";
    if (const std::string* t = text(params, "commentFilter")) {
        // Case and surrounding blanks do not matter, but the normalised word must be one of the
        // five. The setting is written only after the check, so it never takes an unknown word
        // from here.
        const std::string f = lowered_trim(*t);
        if (f != "all" && f != "open" && f != "resolved" && f != "mine" && f != "unread")
            return tl::unexpected(std::string("commentFilter: open|resolved|mine|unread|all"));
        ui.comment_filter = f;
    }
    if (const std::string* t = text(params, "commentSort")) {
        const std::string f = lowered_trim(*t);
        if (f != "date" && f != "page") return tl::unexpected(std::string("commentSort: date|page"));
        ui.comment_sort = f;
    }
    if (const std::string* t = text(params, "commentSearch")) ui.comment_search = *t;
    if (const json::Json* v = member(params, "colorPicker")) {
        if (v->is_object())
            app.color_picker_target = color_picker_target_from_params(*v, app.session);
        else
            app.color_picker_target.reset();
    }
    // An unknown style name, null or a value that is not a string leaves `kind` empty, which
    // closes the picker. stylePickerEdit is read only when a picker is being opened; on its own it
    // has no effect.
    if (const json::Json* v = member(params, "stylePicker")) {
        std::optional<StylePickerKind> kind;
        if (v->is_string()) kind = style_kind_from_name(v->get<std::string>());
        if (kind) {
            std::optional<std::string> edit;
            if (const std::string* e = text(params, "stylePickerEdit")) edit = *e;
            open_style_picker_for_automation(app, *kind, std::move(edit));
        } else {
            app.style_picker.reset();
        }
    }
    // A string replaces the filter, cut to kMaxLayerFilter characters; any other type removes it.
    if (const json::Json* v = member(params, "layerFilter")) {
        if (v->is_string())
            ui.layer_filter = first_chars(v->get<std::string>(), kMaxLayerFilter);
        else
            ui.layer_filter.reset();
    }
    // The value is left as a request in the settings and nothing is opened here. [12, 0] asks for
    // interaction 0 of layer 12, and null hands over an empty pair. Other shapes, negative numbers
    // included, are errors.
    if (const json::Json* v = member(params, "protoEditor")) {
        if (v->is_null()) {
            ui.proto_editor_request = std::optional<std::pair<std::uint64_t, std::uint64_t>>{};
        } else if (v->is_array() && v->size() == 2 && (*v)[0].is_number_unsigned() &&
                   (*v)[1].is_number_unsigned()) {
            ui.proto_editor_request = std::pair{(*v)[0].get<std::uint64_t>(), (*v)[1].get<std::uint64_t>()};
        } else {
            return tl::unexpected(std::string("protoEditor: [layer id, interaction index] or null"));
        }
    }
    // null and false store an empty string instead of resetting the field. true, numbers and other
    // types leave the field as it was.
    if (const json::Json* v = member(params, "typeSettings")) {
        if (v->is_string())
            ui.type_settings_request = v->get<std::string>();
        else if (v->is_null() || (v->is_boolean() && !v->get<bool>()))
            ui.type_settings_request = std::string();
    }
    if (const json::Json* v = member(params, "preview")) {
        if (v->is_null() || (v->is_boolean() && !v->get<bool>())) {
            // null and false end the preview without running a command.
            app.preview_player.reset();
        } else if (v->is_boolean() || v->is_number()) {
            json::Json p = json::Json::object();
            // true runs the command without "start"; a number is passed on unchanged as "start".
            // Whether it names a usable place is for the command to decide.
            if (v->is_number()) p["start"] = *v;
            auto result = engine::execute_command(app.session, "proto.preview", p);
            // Draining comes before the result is checked, so it also happens after a failed
            // command.
            drain_ui_requests(app);
            if (!result) return tl::unexpected(error_message_string(result.error()));
        }
    }
    if (const json::Json* v = member(params, "presentScroll")) {
        // A running presentation takes precedence over the preview. As preview is handled above,
        // one request can start a preview and scroll it.
        PlayerState* playing = app.presenter ? app.presenter.get() : app.preview_player.get();
        if (!playing) return tl::unexpected(std::string("nothing is presented"));
        // With something playing, a value that is not a pair of numbers is ignored; without a
        // player even a well-formed pair is an error.
        if (v->is_array() && v->size() == 2 && (*v)[0].is_number() && (*v)[1].is_number() &&
            playing->document) {
            // The range belongs to the player's current frame, and the requested offset is fitted
            // to it before it is set.
            const geom::Vec2 range = frame_scroll_range(*playing, *playing->document, playing->current);
            const geom::Vec2 at =
                clamp_scroll_offset((*v)[0].get<double>(), (*v)[1].get<double>(), range.x, range.y);
            set_player_scroll(*playing, ScrollTarget{playing->current}, at.x, at.y);
        }
    }
    // Only true opens the window. Every other value closes it, and close_plugins_window runs only
    // when the window is open.
    if (const json::Json* v = member(params, "pluginsWindow")) {
        if (v->is_boolean() && v->get<bool>())
            app.plugins.window_open = true;
        else if (app.plugins.window_open)
            close_plugins_window(app);
    }
    if (const std::string* t = text(params, "pluginsTab"))
        app.plugins.tab = *t == "browse" ? PluginsTab::browse : PluginsTab::installed;
    // A string becomes the plugin waiting for confirmation; it is not installed here. Any other
    // value goes through cancel_plugin_install instead of just clearing the field.
    if (const json::Json* v = member(params, "pluginConfirm")) {
        if (v->is_string())
            app.plugins.install_candidate = v->get<std::string>();
        else
            cancel_plugin_install(app);
    }
    if (const json::Json* v = member(params, "pluginForm"))
        if (auto r = plugin_form_setting(app, *v); !r) return r;
    // A counter and not a flag: each true adds one, so two requests in a row remain distinct.
    // false does nothing.
    if (auto b = boolean(params, "collapseLayers"); b && *b) ++ui.collapse_layers;
    // Both are cleared together so that the frame count and the repaint causes cover the same
    // stretch of time.
    if (auto b = boolean(params, "resetFrameStats"); b && *b) {
        ui.frames_drawn = 0;
        ui.repaint_causes.clear();
    }
    return {};
}

// On failure the reply is the error text alone, without a snapshot, so a client that needs to know
// which keys took effect must ask for the state separately.
tl::expected<json::Json, std::string> ui_set(AppState& app, const json::Json& params) {
    if (auto r = apply_ui_settings(app, params); !r) return tl::unexpected(std::move(r.error()));
    return ui_state_snapshot(app);
}

}  // namespace brendosta::ui
