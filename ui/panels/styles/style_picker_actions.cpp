/*
 * Opens the style picker and turns what is done in it into commands and changes to the open
 * request. The openers build a fresh StylePickerRequest and store it in app.style_picker;
 * run_style_picker_action then takes one reported action at a time, sends its command through
 * run_ui_command and updates request.edit. Typed names and descriptions live only in that edit
 * until save_style_edit sends them, so applying, creating, going back and opening a paint save it
 * before they drop, replace or reread it. Closing is left to the caller, told by the return value.
 */
#include "ui/panels/styles/style_picker_actions.h"

#include <algorithm>

#include "ui/panels/color_picker/color_picker_model.h"
#include "ui/panels/document_values.h"
#include "ui/panels/variables_bind/variable_binding.h"

namespace brendosta::ui {

void open_style_picker(AppState& app, std::span<const NodeId> ids, StylePickerKind kind, float anchor_y,
                       std::optional<float> anchor_x) {
    StylePickerRequest r;
    r.ids.assign(ids.begin(), ids.end());
    r.kind = kind;
    r.anchor_y = anchor_y;
    r.anchor_x = anchor_x;
    app.style_picker = std::move(r);
}

void open_style_picker_for_automation(AppState& app, StylePickerKind kind,
                                      std::optional<std::string> edit_key) {
    StylePickerRequest r;
    r.ids = engine::selected_ids(app.session);
    r.kind = kind;
    const engine::DocumentTab* tab = active_tab(app);
    // The key may be an id or a full name. With no key, no open document or no match, the request
    // is stored without an edit.
    if (edit_key && tab && tab->document)
        if (const model::Style* s = find_style(*tab->document, *edit_key)) {
            r.edit = style_edit_from(*s);
            r.focus_name = true;
        }
    app.style_picker = std::move(r);
}

void save_style_edit(AppState& app, const StylePickerRequest& request) {
    const engine::DocumentTab* tab = active_tab(app);
    if (!request.edit || !tab || !tab->document) return;
    // commit_style_edit gives no command when name and description equal the stored ones, so
    // leaving an untouched edit sends nothing.
    if (const std::optional<Command> c = commit_style_edit(*tab->document, *request.edit))
        run_ui_command(app, c->id, c->params);
}

namespace {

// The single target a new or redefined style takes its value from: 7 for targets 7 and 9. Without
// targets it is a JSON null, so the `from` key is still sent.
json::Json first_target(const StylePickerRequest& r) {
    return r.ids.empty() ? json::Json(nullptr) : json::json_uint(r.ids.front());
}

}  // namespace

bool run_style_picker_action(AppState& app, StylePickerRequest& request, const StylePickerAction& action) {
    const engine::DocumentTab* tab = active_tab(app);
    const model::Document* doc = tab && tab->document ? tab->document.get() : nullptr;
    return std::visit(
        [&](const auto& a) -> bool {
            using T = std::decay_t<decltype(a)>;
            // Only this branch and the variable one return true; the others keep the picker open,
            // so that a created style can be named or another one picked.
            if constexpr (std::is_same_v<T, PickApply>) {
                // A pending name edit is saved before the picker closes.
                save_style_edit(app, request);
                request.edit.reset();
                const Command c = style_apply_command(a.style, request.ids, request.kind);
                run_ui_command(app, c.id, c.params);
                return true;
            } else if constexpr (std::is_same_v<T, PickApplyVariable>) {
                // The kind's number is the index into kStyleKindWhich, so the enumerators and that
                // array must keep the same order.
                const std::string field(kStyleKindWhich[static_cast<std::size_t>(request.kind)]);
                bind_picked_variable(app, request.ids, field, PickedVariable{a.variable, a.library});
                return true;
            } else if constexpr (std::is_same_v<T, PickCreate>) {
                if (!doc) return false;
                json::Json params = json::Json::object();
                params["type"] = std::string(style_kind_type(request.kind));
                // The same name goes into the command and into the edit opened below, so the name
                // field shows what the style was created with.
                const std::string name = next_free_style_name(doc->styles, style_kind_label(request.kind));
                params["name"] = name;
                params["from"] = first_target(request);
                const std::optional<json::Json> answer =
                    run_ui_command(app, "style.create", std::move(params));
                if (answer && answer->is_object())
                    if (auto it = answer->find("id"); it != answer->end() && it->is_string()) {
                        // The pending edit is saved now because the next line overwrites it. When
                        // the answer holds no string id, this is skipped and the old edit stays
                        // open as it was.
                        save_style_edit(app, request);
                        // The last member is true here and false in style_edit_from, which tells a
                        // style just created from one that existed before.
                        request.edit = StyleEdit{it->template get<std::string>(), name, "", true};
                        request.focus_name = true;
                    }
                return false;
            } else if constexpr (std::is_same_v<T, PickDetach>) {
                json::Json params = json::Json::object();
                params["ids"] = ids_json(request.ids);
                params["which"] = std::string(kStyleKindWhich[static_cast<std::size_t>(request.kind)]);
                run_ui_command(app, "style.detach", std::move(params));
                return false;
            } else if constexpr (std::is_same_v<T, PickEdit>) {
                const model::Style* s = doc ? find_style(*doc, a.style) : nullptr;
                if (s) {
                    request.edit = style_edit_from(*s);
                    request.focus_name = true;
                } else {
                    // With the style gone or no document open there is nothing to edit, so a stale
                    // edit must not stay open.
                    request.edit.reset();
                }
                return false;
            } else if constexpr (std::is_same_v<T, PickBack>) {
                save_style_edit(app, request);
                request.edit.reset();
                return false;
            } else if constexpr (std::is_same_v<T, PickEditPaint>) {
                save_style_edit(app, request);
                // The edit stays open on the saved values.
                if (request.edit && doc)
                    if (const model::Style* s = find_style(*doc, request.edit->id)) {
                        // commit_style_edit trims the name and skips a blank one, so the typed
                        // text can differ from the stored one: a name of only spaces turns back
                        // into the style's name here.
                        request.edit->name = s->name;
                        request.edit->description = s->description;
                    }
                app.color_picker_target = StylePaintTarget{a.style, a.index};
                return false;
            } else if constexpr (std::is_same_v<T, PickUnbindField>) {
                run_ui_command(app, "style.bind", json::Json{{"style", a.style}, {"field", a.field}});
                return false;
            } else if constexpr (std::is_same_v<T, PickUpdateText>) {
                run_ui_command(app, "style.update",
                               json::Json{{"style", a.style}, {"value", text_style_to_json(a.value)}});
                return false;
            } else if constexpr (std::is_same_v<T, PickRedefine>) {
                run_ui_command(app, "style.update",
                               json::Json{{"style", a.style}, {"from", first_target(request)}});
                return false;
            } else if constexpr (std::is_same_v<T, PickDelete>) {
                run_ui_command(app, "style.delete", json::Json{{"style", a.style}});
                // Dropped unsaved: an edit of the deleted style has nothing left to update.
                request.edit.reset();
                return false;
            } else if constexpr (std::is_same_v<T, PickToggleGroup>) {
                // erase returns the number of keys removed, so 0 means the group was not collapsed
                // and its key is inserted instead.
                if (!app.collapsed_style_groups.erase(a.key)) app.collapsed_style_groups.insert(a.key);
                return false;
            } else if constexpr (std::is_same_v<T, PickToggleView>) {
                app.styles_as_grid = !app.styles_as_grid;
                return false;
            } else {
                // Reached by std::monostate, the one alternative without a branch. A new action
                // type added to the variant would also land here and silently do nothing.
                return false;
            }
        },
        action);
}

std::optional<TextSelection> edited_text_selection(const AppState& app) {
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab || !tab->text_edit) return std::nullopt;
    // The caret may lie on either side of the anchor: caret 3 and anchor 9 give 3 to 9, and so
    // does the reverse. With both equal the range is empty, which common_applied_style treats as
    // no range.
    const std::size_t a = std::min(tab->text_edit->caret, tab->text_edit->anchor);
    const std::size_t b = std::max(tab->text_edit->caret, tab->text_edit->anchor);
    return TextSelection{tab->text_edit->node, a, b};
}

}  // namespace brendosta::ui
