/*
 * Holds the built-in table of shortcuts and answers questions about it: which row a key press
 * hits, which chord to show for an id, and what to call a row. A press is parsed once, then
 * compared with the chords of the rows that fit the context, from the top down. Both lookups take
 * their chords from platform_chords, so the shortcut shown is one that the row answers to. The
 * table is built on first use and never changes, so pointers and views into it stay valid.
 * Gestures without a command sit in a separate list that takes no part in matching.
 */
#include "engine/keys/key_bindings.h"

#include <array>

#include "base/ascii.h"
#include "engine/menu_model.h"
#include "engine/registry.h"

namespace brendosta::engine {
namespace {

using C = BindingContext;

// Order decides conflicts, as command_for_key_chord returns the first row that matches. Off macOS
// Cmd and Ctrl count as one modifier, so a macOS chord with Ctrl can collide with a Cmd chord:
// edit.pickColor's Ctrl+C stands above edit.copy's Cmd+C and would take the press from it, which
// its second list, holding only I, prevents. Check both platforms when adding or moving a row.
const std::vector<KeyBinding>& bindings() {
    static const std::vector<KeyBinding> rows = {
        {"app.actions", "Actions…", {"Cmd+K", "Cmd+/"}, {}, 0, C::canvas},
        {"help.shortcuts", "", {"Ctrl+Shift+?"}, {}, 0, C::any},
        {"view.toggleUi", "", {"Cmd+\\"}, {}, 0, C::canvas},
        {"view.fullscreen", "", {"Ctrl+Cmd+F"}, {"F11"}, 0, C::canvas},
        {"edit.pickColor", "", {"I", "Ctrl+C"}, {"I"}, 0, C::canvas},
        {"app.preferences", "", {"Cmd+,"}, {}, 0, C::canvas},
        {"file.new", "", {"Cmd+N"}, {}, 0, C::canvas},
        {"file.open", "", {"Cmd+O"}, {}, 0, C::canvas},
        {"file.save", "", {"Cmd+S"}, {}, 0, C::any},
        {"file.saveAs", "", {"Shift+Cmd+S"}, {}, 0, C::any},
        {"file.saveVersion", "", {"Alt+Cmd+S"}, {}, 0, C::canvas},
        {"file.close", "", {"Cmd+W"}, {}, 0, C::canvas},
        {"edit.findReplace", "", {"Cmd+F"}, {}, 0, C::canvas},
        {"collab.cursorChat", "", {"/"}, {}, 0, C::canvas},
        {"plugins.runLast", "", {"Alt+Cmd+P"}, {"Ctrl+Alt+Shift+P"}, 0, C::canvas},
        {"tool.move", "", {"V"}, {}, 1, C::canvas},
        {"tool.scale", "", {"K"}, {}, 1, C::canvas},
        {"tool.hand", "", {"H"}, {}, 1, C::canvas},
        {"tool.frame", "", {"F", "A"}, {}, 1, C::canvas},
        {"tool.section", "", {"Shift+S"}, {}, 1, C::canvas},
        {"tool.slice", "", {"S"}, {}, 1, C::canvas},
        {"tool.rectangle", "", {"R"}, {}, 1, C::canvas},
        {"tool.line", "", {"L"}, {}, 1, C::canvas},
        {"tool.arrow", "", {"Shift+L"}, {}, 1, C::canvas},
        {"tool.ellipse", "", {"O"}, {}, 1, C::canvas},
        {"file.placeImage", "Place image or video", {"Shift+Cmd+K"}, {}, 1, C::canvas},
        {"tool.pen", "", {"P"}, {}, 1, C::canvas},
        {"tool.pencil", "", {"Shift+P"}, {}, 1, C::canvas},
        {"tool.text", "", {"T"}, {}, 1, C::canvas},
        {"tool.comment", "", {"C"}, {}, 1, C::canvas},
        {"tool.shapeBuilder", "", {"Shift+M"}, {}, 1, C::canvas},
        {"view.pixelGrid", "", {"Shift+'", "Cmd+'"}, {}, 2, C::canvas},
        {"view.layoutGrids", "", {"Shift+G", "Ctrl+G"}, {"Shift+G", "Ctrl+Shift+4"}, 2, C::canvas},
        {"view.rulers", "", {"Shift+R"}, {}, 2, C::canvas},
        {"view.outlines", "", {"Shift+Cmd+O"}, {}, 2, C::canvas},
        {"view.pixelPreview", "", {"Ctrl+P"}, {"Ctrl+Alt+P"}, 2, C::canvas},
        {"view.comments", "", {"Shift+C"}, {}, 2, C::canvas},
        {"view.multiplayerCursors", "", {"Alt+Cmd+\\"}, {}, 2, C::canvas},
        {"view.snapPixel", "", {"Shift+Cmd+'"}, {}, 2, C::canvas},
        {"view.layers", "Layers panel", {"Alt+1"}, {}, 2, C::canvas},
        {"view.assets", "Assets panel", {"Alt+2"}, {}, 2, C::canvas},
        {"libraries.open", "", {"Alt+3"}, {}, 2, C::canvas},
        {"view.design", "Design panel", {"Alt+8"}, {}, 2, C::canvas},
        {"view.prototype", "Prototype panel", {"Alt+9"}, {}, 2, C::canvas},
        {"view.designPrototype", "", {"Shift+E"}, {}, 2, C::canvas},
        {"view.devMode", "Dev Mode on/off", {"Shift+D"}, {}, 2, C::canvas},
        {"view.leftSidebar", "", {"Shift+Cmd+\\"}, {}, 2, C::canvas},
        {"view.nextRegion",
         "Focus the next region (toolbar, layers, canvas, properties)",
         {"F6"},
         {"F6", "Ctrl+F6"},
         2,
         C::any},
        {"view.previousRegion", "Focus the previous region", {"Shift+F6"}, {}, 2, C::any},
        {"view.contextMenu",
         "Context menu of the selection (the focused layer row or the canvas)",
         {"Shift+F10"},
         {},
         2,
         C::canvas},
        {"layers.collapseAll", "", {"Alt+L"}, {}, 2, C::canvas},
        {"doc.nextTab", "", {"Ctrl+Tab"}, {}, 2, C::canvas},
        {"doc.previousTab", "", {"Ctrl+Shift+Tab"}, {}, 2, C::canvas},
        {"view.prevPage", "", {"PageUp"}, {}, 2, C::canvas},
        {"view.nextPage", "", {"PageDown"}, {}, 2, C::canvas},
        {"view.zoomIn", "", {"Cmd+=", "Shift+=", "Shift+Cmd+="}, {}, 3, C::canvas},
        {"view.zoomOut", "", {"Cmd+-", "-", "Shift+-"}, {}, 3, C::canvas},
        {"view.zoom100", "", {"Shift+0", "Cmd+0"}, {}, 3, C::canvas},
        {"view.zoomFit", "", {"Shift+1"}, {}, 3, C::canvas},
        {"view.zoomSelection", "", {"Shift+2"}, {}, 3, C::canvas},
        {"view.prevFrame", "", {"Shift+N", "Home"}, {}, 3, C::canvas},
        {"view.nextFrame", "", {"N", "End"}, {}, 3, C::canvas},
        {"text.bold", "", {"Cmd+B"}, {}, 4, C::any},
        {"text.italic", "", {"Cmd+I"}, {}, 4, C::any},
        {"text.underline", "", {"Cmd+U"}, {}, 4, C::any},
        {"text.strikethrough", "", {"Shift+Cmd+X"}, {}, 4, C::any},
        {"text.link", "", {"Shift+Cmd+U", "Cmd+K"}, {}, 4, C::text_editing},
        {"text.bulletList", "", {"Shift+Cmd+8"}, {}, 4, C::any},
        {"text.numberList", "", {"Shift+Cmd+7"}, {}, 4, C::any},
        {"text.listIndent", "", {"Cmd+]"}, {}, 4, C::text_editing},
        {"text.listOutdent", "", {"Cmd+["}, {}, 4, C::text_editing},
        {"text.alignLeft", "", {"Alt+Cmd+L"}, {}, 4, C::any},
        {"text.alignCenter", "", {"Alt+Cmd+T"}, {}, 4, C::any},
        {"text.alignRight", "", {"Alt+Cmd+R"}, {}, 4, C::any},
        {"text.alignJustify", "", {"Alt+Cmd+J"}, {}, 4, C::any},
        {"text.sizeUp", "", {"Shift+Cmd+."}, {}, 4, C::any},
        {"text.sizeDown", "", {"Shift+Cmd+,"}, {}, 4, C::any},
        {"text.weightUp", "", {"Alt+Cmd+."}, {}, 4, C::any},
        {"text.weightDown", "", {"Alt+Cmd+,"}, {}, 4, C::any},
        {"text.lineHeightUp", "", {"Alt+Shift+."}, {}, 4, C::any},
        {"text.lineHeightDown", "", {"Alt+Shift+,"}, {}, 4, C::any},
        {"text.trackingUp", "", {"Alt+."}, {}, 4, C::any},
        {"text.trackingDown", "", {"Alt+,"}, {}, 4, C::any},
        {"vector.flatten", "", {"Alt+Shift+F", "Cmd+E"}, {}, 5, C::canvas},
        {"vector.outlineStroke", "", {"Alt+Cmd+O"}, {}, 5, C::canvas},
        {"bool.union", "", {"Alt+Shift+U"}, {}, 5, C::canvas},
        {"bool.subtract", "", {"Alt+Shift+S"}, {}, 5, C::canvas},
        {"bool.intersect", "", {"Alt+Shift+I"}, {}, 5, C::canvas},
        {"bool.exclude", "", {"Alt+Shift+E"}, {}, 5, C::canvas},
        {"object.removeFill", "", {"Alt+/"}, {}, 5, C::canvas},
        {"object.removeStroke", "", {"Shift+/"}, {}, 5, C::canvas},
        {"object.swapFillStroke", "", {"Shift+X"}, {}, 5, C::canvas},
        {"vector.join", "", {"Cmd+J"}, {}, 5, C::canvas},
        {"vector.smoothJoin", "", {"Shift+Cmd+J"}, {}, 5, C::canvas},
        {"vector.deleteHeal", "", {"Shift+Delete"}, {}, 5, C::canvas},
        {"select.all", "", {"Cmd+A"}, {}, 6, C::canvas},
        {"select.inverse", "", {"Shift+Cmd+A"}, {}, 6, C::canvas},
        {"select.matching", "", {"Alt+Cmd+A"}, {}, 6, C::canvas},
        {"select.none", "", {"Escape"}, {}, 6, C::canvas},
        {"select.children", "", {"Enter"}, {}, 6, C::canvas},
        {"select.parent", "", {"Shift+Enter", "\\"}, {}, 6, C::canvas},
        {"select.next", "", {"Tab"}, {}, 6, C::canvas},
        {"select.previous", "", {"Shift+Tab"}, {}, 6, C::canvas},
        {"object.group", "", {"Cmd+G"}, {}, 6, C::canvas},
        {"object.ungroup", "", {"Shift+Cmd+G", "Cmd+Delete"}, {}, 6, C::canvas},
        {"object.frameSelection", "", {"Alt+Cmd+G"}, {}, 6, C::canvas},
        {"object.toggleVisible", "", {"Shift+Cmd+H"}, {}, 6, C::canvas},
        {"object.toggleLock", "", {"Shift+Cmd+L"}, {}, 6, C::canvas},
        {"object.rename", "", {"Cmd+R", "F2"}, {}, 6, C::canvas},
        {"select.area",
         "Select with a box from the keyboard (arrows move it, Shift or Cmd/Ctrl+arrows size it, Enter "
         "selects)",
         {"Alt+Space", "F8"},
         {"Ctrl+Space", "F8"},
         6,
         C::canvas},
        {"edit.undo", "", {"Cmd+Z"}, {}, 7, C::canvas},
        {"edit.redo", "", {"Shift+Cmd+Z"}, {}, 7, C::canvas},
        {"edit.copy", "", {"Cmd+C"}, {}, 7, C::canvas},
        {"edit.cut", "", {"Cmd+X"}, {}, 7, C::canvas},
        {"edit.paste", "", {"Cmd+V"}, {}, 7, C::canvas},
        {"edit.pasteOver", "", {"Shift+Cmd+V"}, {}, 7, C::canvas},
        {"edit.pasteReplace", "", {"Shift+Cmd+R"}, {}, 7, C::canvas},
        {"edit.duplicate", "", {"Cmd+D"}, {}, 7, C::canvas},
        {"edit.delete", "", {"Delete"}, {}, 7, C::canvas},
        {"edit.copyProperties", "", {"Alt+Cmd+C"}, {}, 7, C::canvas},
        {"edit.pasteProperties", "", {"Alt+Cmd+V"}, {}, 7, C::canvas},
        {"edit.copyAsPng", "", {"Shift+Cmd+C"}, {}, 7, C::canvas},
        {"file.export", "", {"Shift+Cmd+E"}, {}, 7, C::canvas},
        {"file.import", "", {"Shift+Cmd+I"}, {}, 7, C::canvas},
        {"object.flipH", "", {"Shift+H"}, {}, 8, C::canvas},
        {"object.flipV", "", {"Shift+V"}, {}, 8, C::canvas},
        {"object.mask", "", {"Ctrl+Cmd+M"}, {"Ctrl+Alt+M"}, 8, C::canvas},
        {"object.resizeToFit", "", {"Alt+Shift+Cmd+R"}, {}, 8, C::canvas},
        {"transform.rotationOrigin", "", {"Alt+R"}, {}, 8, C::canvas},
        {"arrange.front", "", {"Alt+Cmd+]"}, {"Shift+Cmd+]"}, 9, C::canvas},
        {"arrange.forward", "", {"Cmd+]"}, {}, 9, C::canvas},
        {"arrange.backward", "", {"Cmd+["}, {}, 9, C::canvas},
        {"arrange.back", "", {"Alt+Cmd+["}, {"Shift+Cmd+["}, 9, C::canvas},
        {"align.left", "", {"Alt+A"}, {}, 9, C::canvas},
        {"align.hcenter", "", {"Alt+H"}, {}, 9, C::canvas},
        {"align.right", "", {"Alt+D"}, {}, 9, C::canvas},
        {"align.top", "", {"Alt+W"}, {}, 9, C::canvas},
        {"align.vcenter", "", {"Alt+V"}, {}, 9, C::canvas},
        {"align.bottom", "", {"Alt+S"}, {}, 9, C::canvas},
        {"distribute.horizontal", "", {"Ctrl+Alt+H"}, {"Alt+Shift+H"}, 9, C::canvas},
        {"distribute.vertical", "", {"Ctrl+Alt+V"}, {"Alt+Shift+V"}, 9, C::canvas},
        {"arrange.tidy", "", {"Ctrl+Alt+T"}, {"Ctrl+Alt+Shift+T"}, 9, C::canvas},
        {"layout.add", "", {"Shift+A"}, {}, 9, C::canvas},
        {"layout.remove", "", {"Alt+Shift+A"}, {}, 9, C::canvas},
        {"layout.suggest", "", {"Ctrl+Shift+A"}, {"Ctrl+Alt+Shift+A"}, 9, C::canvas},
        {"component.create", "", {"Alt+Cmd+K"}, {}, 10, C::canvas},
        {"component.detach", "", {"Alt+Cmd+B"}, {}, 10, C::canvas},
        {"component.goToMain", "", {"Ctrl+Alt+Cmd+K"}, {"Ctrl+Alt+Shift+K"}, 10, C::canvas},
        {"view.assets", "Insert a component (Assets)", {"Shift+I"}, {}, 10, C::canvas},
        {"proto.present", "Present", {"Alt+Cmd+Enter"}, {}, 11, C::canvas},
        {"proto.preview", "Preview in the canvas", {"Shift+Space"}, {}, 11, C::canvas},
    };
    return rows;
}

// The texts are for display and are not parsed, so each row spells out both platforms: ⌘ scroll on
// macOS, Ctrl+scroll elsewhere. Rows are not sorted by group; the last three belong to group 2 and
// follow group 11, so a reader must pick rows by their group number.
constexpr ShortcutHelpRow kHelpRows[] = {
    {"Pan the canvas", "Space drag", 1, "Space+drag"},
    {"Pan with nothing selected (Shift: farther)", "← ↑ → ↓", 1, "← ↑ → ↓"},
    {"Place a shape or frame (its tool chosen)", "↵", 1, "Enter"},
    {"Zoom tool: click to zoom in, drag an area", "Hold Z", 3, "Hold Z"},
    {"Zoom tool: zoom out", "Hold ⌥Z", 3, "Hold Alt+Z"},
    {"Zoom around the pointer", "⌘ scroll", 3, "Ctrl+scroll"},
    {"Deep select", "⌘ click", 6, "Ctrl+click"},
    {"Measure to the selection", "Hold ⌥", 6, "Hold Alt"},
    {"Duplicate by dragging", "⌥ drag", 7, "Alt+drag"},
    {"Nudge (Shift: big nudge)", "← ↑ → ↓", 8, "← ↑ → ↓"},
    {"Resize by the nudge amount", "⌘ arrows", 8, "Ctrl+arrows"},
    {"Opacity 10%…90%, 0: 100%", "1…9, 0", 8, "1…9, 0"},
    {"Exact opacity (4 then 5: 45%)", "Two digits", 8, "Two digits"},
    {"Suspend snapping while dragging", "Hold ⌃ or ⌘", 8, "Hold Ctrl"},
    {"Presenting: next frame", "→, Space or N", 11, "→, Space or N"},
    {"Presenting: previous frame", "←", 11, "←"},
    {"Presenting: restart", "R", 11, "R"},
    {"Presenting: cycle the size options", "Z", 11, "Z"},
    {"Presenting: comments", "C or ⇧C", 11, "C or Shift+C"},
    {"Presenting: full screen", "F", 11, "F"},
    {"Next or previous control in the focused region", "⇥ / ⇧⇥", 2, "Tab / Shift+Tab"},
    {"Move along the toolbar or the layer rows", "← → ↑ ↓", 2, "← → ↑ ↓"},
    {"Back to the canvas from a focused region", "Esc", 2, "Esc"},
};

// A group number is the index here, so the order must match the numbers in both tables: 0 is
// Essential, 5 is Shape, 11 is Prototype. A new heading in the middle would shift the later
// groups.
constexpr std::array<std::string_view, 12> kGroupHeadings = {
    "Essential", "Tools", "View",      "Zoom",    "Text",       "Shape",
    "Selection", "Edit",  "Transform", "Arrange", "Components", "Prototype"};

// Compares one chord with a press. Shift and Alt must agree exactly, so Cmd+Z does not answer to
// Shift+Cmd+Z; edit.redo relies on this, since edit.undo stands above it.
bool chord_matches(bool non_mac, std::string_view chord, const ParsedKey& pressed, const KeyModifiers& held) {
    auto c = parse_chord(chord);
    // Letter case is ignored, so k and K both match Cmd+K; an uppercase letter by itself does not
    // count as Shift.
    if (!c || !base::ascii_iequal(c->key, pressed.key)) return false;
    // A key such as + or ? stands for a shifted key, so Shift counts as held even if the caller
    // did not report it: a bare + becomes = with Shift and matches Shift+=.
    const bool shift = held.shift || pressed.implies_shift;
    if (shift != c->modifiers.shift || held.alt != c->modifiers.alt) return false;
    // Either modifier stands for the other off macOS, and both together count as one. Ctrl with K
    // matches Cmd+K, and the chord Ctrl+Cmd+F would match Ctrl alone with F.
    if (non_mac) return (c->modifiers.cmd || c->modifiers.ctrl) == (held.cmd || held.ctrl);
    // On macOS the two are separate keys: Ctrl+C picks a color while Cmd+C copies.
    return c->modifiers.cmd == held.cmd && c->modifiers.ctrl == held.ctrl;
}

}  // namespace

std::span<const KeyBinding> default_key_bindings() {
    return bindings();
}

std::span<const ShortcutHelpRow> shortcut_help_rows() {
    return kHelpRows;
}

// Gives an empty heading for a group of 12 or more instead of reading past the array.
std::string_view shortcut_group_heading(std::uint8_t group) {
    return group < kGroupHeadings.size() ? kGroupHeadings[group] : std::string_view();
}

// The second list replaces the first rather than adding to it: view.fullscreen answers only to F11
// off macOS, and view.layoutGrids must repeat Shift+G to keep it. The result refers into the
// binding, so the binding must outlive it; do not pass a temporary and keep the reference.
const std::vector<std::string_view>& platform_chords(const KeyBinding& binding, bool non_mac) {
    return non_mac && !binding.other_chords.empty() ? binding.other_chords : binding.chords;
}

// Walks the table once and returns the first fitting row, or null. For Cmd with K in context 1,
// app.actions and tool.scale are skipped as canvas rows, and text.link then matches through its
// second chord, Cmd+K. The pointer refers to the static table and must not be freed.
const KeyBinding* command_for_key_chord(bool non_mac, std::uint8_t context, std::string_view key,
                                        const KeyModifiers& modifiers) {
    // The key is one name, not a chord: Cmd+K passed here fails to parse and gives null, since the
    // modifiers arrive separately.
    auto pressed = parse_key(key);
    if (!pressed) return nullptr;
    for (const KeyBinding& row : bindings()) {
        // Rows for any context pass whatever number comes in; a number other than 0 or 1 therefore
        // reaches only those rows.
        if (row.context != C::any && static_cast<std::uint8_t>(row.context) != context) continue;
        // The chords within a row are alternatives, so the first hit ends the whole search.
        for (std::string_view chord : platform_chords(row, non_mac))
            if (chord_matches(non_mac, chord, *pressed, modifiers)) return &row;
    }
    return nullptr;
}

// Searches by id in table order and ignores the context, so an id whose row applies only while
// text is edited, such as text.link, still gives a chord. An id with no row gives none.
std::optional<std::string_view> shortcut_for(std::string_view id, bool non_mac) {
    for (const KeyBinding& row : bindings()) {
        if (row.id != id) continue;
        const auto& chords = platform_chords(row, non_mac);
        // The text keeps the table's notation, so view.zoomIn gives Cmd+= on both platforms;
        // format_shortcut turns that into Ctrl++ off macOS.
        if (!chords.empty()) return chords.front();
    }
    return std::nullopt;
}

// Also accepts a row that is not in the table, since only its label and id are read.
std::string binding_label(const KeyBinding& binding) {
    // Checked first so that a row can override the menu's wording: the lower view.assets row calls
    // itself Insert a component (Assets).
    if (!binding.label.empty()) return std::string(binding.label);
    if (auto label = menu_label_of_command(binding.id)) return std::string(*label);
    if (const CommandRecord* rec = find_command(binding.id)) return std::string(rec->title);
    // An id that neither the menu nor the registry knows is shown as it stands.
    return std::string(binding.id);
}

}  // namespace brendosta::engine
