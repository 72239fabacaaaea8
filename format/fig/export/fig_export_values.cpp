/*
 * Builds the KiwiValue trees that a .fig export is made of and looks after the small tables they
 * share. Single model values become fields in the first part; the later part compares and trims
 * field lists, so that an instance can be written as its differences from a component. Notes and
 * blobs gather in the FigExporter passed in, while emptied lists gather in a per-thread store that
 * fig_fields draws from. A finished node change goes to add_node_change, which keeps it or encodes
 * it at once and hands its lists back to that store.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "format/fig/export/fig_exporter.h"
#include "format/rest/import_core.h"

namespace brendosta::format::fig {

// The text is the key, so a repeated note adds no second entry to `notes`, which stays in order of
// first use. A repeat still adds the current layer to the note's layers.
void add_export_note(FigExporter& ex, std::string_view text) {
    auto [it, fresh] = ex.note_layers.try_emplace(std::string(text));
    if (fresh) ex.notes.emplace_back(text);
    // Layers are told apart by id, not name: two layers both called B are two layers of the note.
    // With no current layer the note stays unnamed.
    if (ex.current != nullptr) it->second.add(std::to_string(ex.current->id), ex.current->name);
}

std::vector<std::string> named_export_notes(const FigExporter& ex) {
    std::vector<std::string> out;
    out.reserve(ex.notes.size());
    for (const std::string& text : ex.notes) {
        auto it = ex.note_layers.find(text);
        out.push_back(it == ex.note_layers.end() ? text : rest::note_naming(text, it->second));
    }
    return out;
}

// Equal bytes share one index. The lookup comes before the size check, so bytes already stored are
// still found once the limit has been passed.
std::optional<std::uint32_t> intern_blob(FigExporter& ex, std::string bytes) {
    if (auto it = ex.blob_index.find(bytes); it != ex.blob_index.end()) return it->second;
    // The total grows before the check and is not taken back on refusal. After one refused blob of
    // 300 MiB, even a few new bytes are refused.
    ex.blob_total += bytes.size();
    if (ex.blob_total > kMaxFigBlobTotal) {
        add_export_note(ex, "vector data too large for the format was left out");
        return std::nullopt;
    }
    const auto index = static_cast<std::uint32_t>(ex.blobs.size());
    ex.blobs.push_back(std::move(bytes));
    // The key views the string inside `blobs`, not the moved-from argument. A deque keeps its
    // elements in place on push_back; in a vector, growth could move short strings and leave these
    // views dangling.
    ex.blob_index.emplace(std::string_view(ex.blobs.back()), index);
    return index;
}

// Writes the index as four base-94 digits from '!' (33) to '~' (126), so byte order equals number
// order. 95 is 1 * 94 + 1 and gives `!!""`. Positions are distinct below 94^4 = 78,074,896.
std::string fig_position(std::uint64_t index) {
    std::string out(4, '!');
    for (int i = 3; i >= 0; --i) {
        out[static_cast<std::size_t>(i)] = static_cast<char>(33 + index % 94);
        index /= 94;
    }
    return out;
}

KiwiValue fig_float(double v) {
    return KiwiValue{fig_float_number(v)};
}
KiwiValue fig_str_value(std::string_view s) {
    return KiwiValue{KiwiStr{std::string(s)}};
}
KiwiValue fig_bool(bool b) {
    return KiwiValue{b};
}
KiwiValue fig_uint(std::uint64_t v) {
    return KiwiValue{v};
}
KiwiValue fig_int(std::int64_t v) {
    return KiwiValue{v};
}
namespace {

// The cap holds for each of the four spare stores separately, on each thread.
constexpr std::size_t kMaxSpareLists = 512;

// Spare object lists in three classes of room: at least 4, at least 8, at least 16 entries.
struct SpareLists {
    std::array<std::vector<KiwiObject>, 3> objects;
    std::vector<KiwiArray> arrays;
};
thread_local SpareLists spare_lists;

// Rounds a request up to its class: 5 entries fall in class 1, whose lists have room for at least
// 8.
std::size_t room_class(std::size_t n) {
    return n <= 4 ? 0 : n <= 8 ? 1 : 2;
}

bool holds_lists(const KiwiValue& v) {
    return std::holds_alternative<KiwiObject>(v.v) || std::holds_alternative<KiwiArray>(v.v);
}

// Reuses the spare stored last, which recycle_fig_value emptied before storing. The reserve
// allocates when there was no spare or the spare is too small for `n`.
template <class List>
List take_from(std::vector<List>& spares, std::size_t n) {
    List out;
    if (!spares.empty()) {
        out = std::move(spares.back());
        spares.pop_back();
    }
    out.reserve(n);
    return out;
}

}  // namespace

KiwiObject take_fig_object(std::size_t n) {
    const std::size_t c = room_class(n);
    // Small requests are rounded up to the class size, so that a list of 3 fields gets room for 4
    // and can be stored as a spare later. A request for 20 reserves 20.
    return take_from(spare_lists.objects[c], std::max<std::size_t>(n, c == 0 ? 4 : c == 1 ? 8 : 16));
}

KiwiArray take_fig_array(std::size_t n) {
    return take_from(spare_lists.arrays, n);
}

// Works from the inside out: nested lists are saved first, since clearing the outer list would
// destroy them with their memory. The value is left holding an empty or moved-from list.
void recycle_fig_value(KiwiValue& value) {
    auto& s = spare_lists;
    if (auto* o = std::get_if<KiwiObject>(&value.v)) {
        for (auto& f : *o)
            if (holds_lists(f.value)) recycle_fig_value(f.value);
        o->clear();
        // Here the capacity is rounded down to a class, where room_class rounds a request up. Room
        // for 12 goes to class 1, so each spare there can take the 5 to 8 fields asked of it.
        const std::size_t cap = o->capacity();
        // Too little room even for class 0; the memory goes when the value does.
        if (cap < 4) return;
        auto& spares = s.objects[cap < 8 ? 0 : cap < 16 ? 1 : 2];
        if (spares.size() < kMaxSpareLists) spares.push_back(std::move(*o));
    } else if (auto* a = std::get_if<KiwiArray>(&value.v)) {
        for (auto& e : *a)
            if (holds_lists(e)) recycle_fig_value(e);
        a->clear();
        // Arrays have one store for all sizes, so a reused one may still grow. One without
        // capacity has no memory worth keeping.
        if (a->capacity() > 0 && s.arrays.size() < kMaxSpareLists) s.arrays.push_back(std::move(*a));
    }
}

// Frees the spares of the calling thread; those of other threads stay.
void release_fig_spare_lists() {
    spare_lists = SpareLists{};
}

KiwiObject fig_fields(std::initializer_list<FigField> entries) {
    KiwiObject out = take_fig_object(entries.size());
    // Two calls: a conditional of the two would be a const value, copied where it should move.
    for (const auto& e : entries) {
        // An entry's `value` points at a temporary of the calling expression, which is moved from
        // here, while that expression is still running. Entries made from an lvalue set `copied`
        // instead and leave the caller's value intact.
        if (e.value != nullptr)
            add_fig_field(out, e.name, std::move(*e.value));
        else
            add_fig_field(out, e.name, *e.copied);
    }
    return out;
}
KiwiValue fig_object(std::initializer_list<FigField> entries) {
    return KiwiValue{fig_fields(entries)};
}
KiwiValue fig_object(KiwiObject entries) {
    return KiwiValue{std::move(entries)};
}
// With a writer, the change is encoded and its lists become spares for the next one, so a long
// export doesn't hold all its layers in memory. Without one, the changes pile up in
// `node_changes`.
void add_node_change(FigExporter& ex, KiwiObject fields) {
    if (ex.writer == nullptr) {
        ex.node_changes.push_back(fig_object(std::move(fields)));
        return;
    }
    KiwiValue change{std::move(fields)};
    ex.writer->item(change);
    // Must follow the encoding, because it empties the value.
    recycle_fig_value(change);
}
KiwiValue fig_guid(std::uint32_t session, std::uint32_t local) {
    return fig_object({{"sessionID", fig_uint(session)}, {"localID", fig_uint(local)}});
}
KiwiValue fig_vector_value(double x, double y) {
    return fig_object({{"x", fig_float(x)}, {"y", fig_float(y)}});
}
KiwiValue fig_color_value(const model::Color& c) {
    return fig_object(
        {{"r", fig_float(c.r)}, {"g", fig_float(c.g)}, {"b", fig_float(c.b)}, {"a", fig_float(c.a)}});
}
// The model's a, b and c, d are columns, while the names here go by row and column, hence c in m01
// and b in m10. A move by (300, 0) puts 300 in m02.
KiwiValue fig_matrix_value(const geom::Affine& m) {
    return fig_object({{"m00", fig_float(m.a)},
                       {"m01", fig_float(m.c)},
                       {"m02", fig_float(m.e)},
                       {"m10", fig_float(m.b)},
                       {"m11", fig_float(m.d)},
                       {"m12", fig_float(m.f)}});
}

// Appends without looking for fields of the same name, so the list passed in should not hold these
// yet.
void write_fig_default_fields(KiwiObject& fields) {
    add_fig_field(fields, "visible", fig_bool(true));
    add_fig_field(fields, "opacity", fig_float(1));
    add_fig_field(fields, "transform", fig_matrix_value(geom::Affine::identity()));
    add_fig_field(fields, "strokeWeight", fig_float(0));
    add_fig_field(fields, "strokeAlign", fig_enum("CENTER"));
    add_fig_field(fields, "strokeJoin", fig_enum("BEVEL"));
}

// The table is indexed by the enum's number, so its order must follow the order of BlendMode. A
// number past the end gives NORMAL.
std::string_view fig_blend_mode_name(model::BlendMode mode) {
    static constexpr std::array<std::string_view, 19> kNames = {
        "PASS_THROUGH", "NORMAL",       "DARKEN",      "MULTIPLY", "LINEAR_BURN", "COLOR_BURN", "LIGHTEN",
        "SCREEN",       "LINEAR_DODGE", "COLOR_DODGE", "OVERLAY",  "SOFT_LIGHT",  "HARD_LIGHT", "DIFFERENCE",
        "EXCLUSION",    "HUE",          "SATURATION",  "COLOR",    "LUMINOSITY"};
    const auto i = static_cast<std::size_t>(mode);
    return i < kNames.size() ? kNames[i] : "NORMAL";
}

KiwiValue write_fig_layout_grid(const model::LayoutGrid& grid, std::uint64_t index,
                                const FigBindings& bindings) {
    static constexpr std::array<std::string_view, 4> kAlign = {"STRETCH", "MIN", "CENTER", "MAX"};
    const bool rows = grid.kind == model::GridKind::rows;
    KiwiObject o;
    // The alignment goes into the field called `type`; the remainder keeps the index inside the
    // table.
    add_fig_field(o, "type", fig_enum(kAlign[static_cast<std::size_t>(grid.align) % 4]));
    add_fig_field(o, "axis", fig_enum(rows ? "Y" : "X"));
    add_fig_field(o, "visible", fig_bool(grid.visible));
    // Compared as 64-bit numbers, so a larger count is capped at the 32-bit signed maximum instead
    // of wrapping.
    add_fig_field(o, "numSections", fig_int(std::min<std::int64_t>(grid.count, 2147483647)));
    add_fig_field(o, "offset", fig_float(grid.offset));
    add_fig_field(o, "sectionSize", fig_float(grid.size));
    add_fig_field(o, "gutterSize", fig_float(grid.gutter));
    add_fig_field(o, "color", fig_color_value(grid.color));
    add_fig_field(o, "pattern", fig_enum(grid.kind == model::GridKind::grid ? "GRID" : "STRIPES"));
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kVars = {
        {{"count", "numSectionsVar"},
         {"offset", "offsetVar"},
         {"size", "sectionSizeVar"},
         {"gutter", "gutterSizeVar"}}};
    for (const auto& [field, entry] : kVars) {
        // Bindings are keyed by the grid's index and our field name. The alias is added next to
        // the plain number, not in place of it.
        auto it = bindings.grid_fields.find({index, std::string(field)});
        if (it != bindings.grid_fields.end()) add_fig_field(o, std::string(entry), it->second);
    }
    return fig_object(std::move(o));
}

namespace {

KiwiValue number_value(double value, std::string_view units) {
    return fig_object({{"value", fig_float(value)}, {"units", fig_enum(units)}});
}

}  // namespace

void write_fig_text_style(FigExporter& ex, const model::TextStyle& style, KiwiObject& fields) {
    // Canonical style names are kept for the whole export, so each spelling is worked out once.
    auto name = ex.font_style_names.find(style.font_style);
    if (name == ex.font_style_names.end())
        name =
            ex.font_style_names.emplace(style.font_style, rest::canonical_font_style_name(style.font_style))
                .first;
    add_fig_field(fields, "fontName",
                  fig_object({{"family", fig_str_value(style.font_family)},
                              {"style", fig_str_value(name->second)},
                              {"postscript", fig_str_value("")}}));
    add_fig_field(fields, "fontSize", fig_float(style.font_size));
    // A percentage becomes a RAW factor: 150 is written as 1.5. A line height given neither in
    // pixels nor in percent is written as 100 PERCENT.
    KiwiValue lh;
    if (const auto* px = std::get_if<model::LineHeightPixels>(&style.line_height))
        lh = number_value(px->value, "PIXELS");
    else if (const auto* pc = std::get_if<model::LineHeightPercent>(&style.line_height))
        lh = number_value(pc->value / 100, "RAW");
    else
        lh = number_value(100, "PERCENT");
    add_fig_field(fields, "lineHeight", std::move(lh));
    // Unlike line height, a percentage here keeps its number: 5 stays 5 PERCENT.
    if (const auto* px = std::get_if<model::LetterSpacingPixels>(&style.letter_spacing))
        add_fig_field(fields, "letterSpacing", number_value(px->value, "PIXELS"));
    else
        fields.push_back(
            {"letterSpacing",
             number_value(std::get<model::LetterSpacingPercent>(style.letter_spacing).value, "PERCENT")});
    static constexpr std::array<std::string_view, 5> kCase = {"ORIGINAL", "UPPER", "LOWER", "TITLE",
                                                              "SMALL_CAPS"};
    static constexpr std::array<std::string_view, 3> kDecoration = {"NONE", "UNDERLINE", "STRIKETHROUGH"};
    add_fig_field(fields, "textCase", fig_enum(kCase[static_cast<std::size_t>(style.text_case) % 5]));
    fields.push_back(
        {"textDecoration", fig_enum(kDecoration[static_cast<std::size_t>(style.decoration) % 3])});
    // True unless the text is underlined; then the underline's own setting counts, and an
    // underline without a look gives false.
    bool skip_ink = true;
    if (style.decoration == model::TextDecoration::underline)
        skip_ink = style.decoration_look && style.decoration_look->skip_ink;
    add_fig_field(fields, "textDecorationSkipInk", fig_bool(skip_ink));
    if (style.link) add_fig_field(fields, "hyperlink", fig_object({{"url", fig_str_value(*style.link)}}));
}

// Tests whether x is about s times y, through nested lists. The slack is t plus a thousandth of x,
// with x counted as at least 1: for 100 against 49.9 at scale 2 the gap is 0.2 and the slack 0.1,
// so t must supply the rest.
bool fig_values_close(const KiwiValue& x, const KiwiValue& y, double s, double t) {
    const auto* fx = std::get_if<float>(&x.v);
    const auto* fy = std::get_if<float>(&y.v);
    if (fx != nullptr && fy != nullptr) {
        // Equal floats pass before any scaling, so a field that doesn't grow with the instance
        // also counts as close.
        if (*fx == *fy) return true;
        const double a = *fx;
        const double b = *fy;
        return std::abs(a - s * b) <= t + 0.001 * std::max(std::abs(a), 1.0);
    }
    const auto* ax = std::get_if<KiwiArray>(&x.v);
    const auto* ay = std::get_if<KiwiArray>(&y.v);
    if (ax != nullptr && ay != nullptr) {
        if (ax->size() != ay->size()) return false;
        for (std::size_t i = 0; i < ax->size(); ++i)
            if (!fig_values_close((*ax)[i], (*ay)[i], s, t)) return false;
        return true;
    }
    const auto* ox = std::get_if<KiwiObject>(&x.v);
    const auto* oy = std::get_if<KiwiObject>(&y.v);
    if (ox != nullptr && oy != nullptr) {
        // Fields are paired by position, so the same fields in another order count as different.
        if (ox->size() != oy->size()) return false;
        for (std::size_t i = 0; i < ox->size(); ++i)
            if ((*ox)[i].name != (*oy)[i].name || !fig_values_close((*ox)[i].value, (*oy)[i].value, s, t))
                return false;
        return true;
    }
    // Everything else, including integers and mixed kinds, must match exactly and is not scaled.
    return x == y;
}

namespace {

// The neutral value that cancels a field inherited from a component. None means no such value is
// listed, as for `opacity`, and the caller then writes no reset.
std::optional<KiwiValue> reset_value(std::string_view name) {
    auto empty_array = [] { return KiwiValue{KiwiArray{}}; };
    static const std::set<std::string_view> kFalse = {"mask", "borderStrokeWeightsIndependent",
                                                      "rectangleCornerRadiiIndependent"};
    static const std::set<std::string_view> kZeroInt = {"maxLines", "gridRowSpan", "gridColumnSpan"};
    static const std::set<std::string_view> kZeroFloat = {"cornerSmoothing", "stackChildPrimaryGrow"};
    static const std::set<std::string_view> kArrays = {
        "effects",        "dashPattern",         "layoutGrids",          "fillGeometry",
        "exportSettings", "variableWidthPoints", "prototypeInteractions"};
    static const std::set<std::string_view> kStyleIds = {
        "styleIdForFill", "styleIdForStrokeFill", "styleIdForText", "styleIdForEffect", "styleIdForGrid"};
    static const std::set<std::string_view> kMaps = {"variableConsumptionMap", "variableModeBySetMap",
                                                     "parameterConsumptionMap"};
    if (kFalse.contains(name)) return fig_bool(false);
    if (kZeroInt.contains(name)) return fig_int(0);
    if (kZeroFloat.contains(name)) return fig_float(0);
    if (kArrays.contains(name)) return empty_array();
    if (name == "minSize" || name == "maxSize") return fig_object({{"value", fig_vector_value(0, 0)}});
    if (name == "hyperlink") return fig_object({{"url", fig_str_value("")}});
    if (name == "stackMode" || name == "scrollDirection") return fig_enum("NONE");
    if (name == "stackPositioning" || name == "stackChildAlignSelf") return fig_enum("AUTO");
    if (name == "scrollBehavior") return fig_enum("SCROLLS");
    if (name == "textTruncation") return fig_enum("DISABLED");
    if (kStyleIds.contains(name)) return fig_object({{"guid", fig_guid(4294967295u, 4294967295u)}});
    if (kMaps.contains(name)) return fig_object({{"entries", empty_array()}});
    return std::nullopt;
}

bool has_name(const KiwiObject& fields, std::string_view name) {
    for (const auto& f : fields)
        if (f.name == name) return true;
    return false;
}

}  // namespace

// The pointer leads into `fields` and lasts while that list is unchanged. The first match wins.
const KiwiValue* fig_entry(const KiwiObject& fields, std::string_view name) {
    for (const auto& f : fields)
        if (f.name == name) return &f.value;
    return nullptr;
}

// Covers fields the component has and the instance lacks: leaving them out would not show that
// they are absent. Resets follow the component's order.
KiwiObject fig_reset_entries(const KiwiObject& component_fields, const KiwiObject& instance_fields) {
    KiwiObject out;
    for (const auto& f : component_fields) {
        if (has_name(instance_fields, f.name)) continue;
        if (auto v = reset_value(f.name)) out.push_back({f.name, std::move(*v)});
    }
    return out;
}

// Keeps what `first` has different from `second`, then adds the resets for what it lacks. With
// equal opacity in both and effects in `second` alone, the result is an empty effects list and no
// opacity.
KiwiObject merge_fig_entries(KiwiObject first, const KiwiObject& second) {
    // Worked out while `first` is whole, as the loop below moves fields out of it.
    KiwiObject resets = fig_reset_entries(second, first);
    KiwiObject out;
    for (auto& f : first) {
        bool same = false;
        for (const auto& o : second)
            if (o.name == f.name && o.value == f.value) {
                same = true;
                break;
            }
        if (!same) out.push_back(std::move(f));
    }
    for (auto& r : resets)
        out.push_back(std::move(r));
    return out;
}

// Drops the plain colour of paints bound to a variable, so two paints with the same binding
// compare equal even if their stored colours differ. A value that isn't an array gives an empty
// list.
KiwiArray paints_for_comparison(const KiwiValue& value) {
    KiwiArray out;
    const auto* arr = std::get_if<KiwiArray>(&value.v);
    if (arr == nullptr) return out;
    for (const auto& e : *arr) {
        const auto* o = std::get_if<KiwiObject>(&e.v);
        if (o != nullptr && has_name(*o, "colorVar")) {
            KiwiObject copy;
            for (const auto& f : *o)
                if (f.name != "color") copy.push_back(f);
            out.push_back(fig_object(std::move(copy)));
        } else {
            out.push_back(e);
        }
    }
    return out;
}

KiwiObject override_source_fields(const KiwiObject& fields, bool keep_name) {
    static const std::set<std::string_view> kDropped = {
        "guid", "type", "phase", "transform", "parentIndex", "fillGeometry", "strokeGeometry"};
    KiwiObject out;
    for (const auto& f : fields) {
        if (kDropped.contains(f.name)) continue;
        if (!keep_name && f.name == "name") continue;
        out.push_back(f);
    }
    return out;
}

std::optional<std::string> instance_child_rest_id(std::string_view p, std::string_view q) {
    // The limit applies to the two ids together, before the `I` and the semicolon are added.
    if (p.size() + q.size() > 11350) return std::nullopt;
    std::string out;
    // An id that is already nested keeps its single `I`: I1:2;3:4 with 5:6 gives I1:2;3:4;5:6.
    if (!p.starts_with('I')) out.push_back('I');
    out.append(p);
    out.push_back(';');
    out.append(q);
    return out;
}

bool is_fig_node_id(std::string_view text) {
    // Leaves 41 bytes, just enough for two numbers of 20 digits, the longest 64-bit values, and
    // the colon.
    if (text.size() >= 42) return false;
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return false;
    auto digits = [](std::string_view part) {
        if (part.empty()) return false;
        std::uint64_t v = 0;
        for (char c : part) {
            if (c < '0' || c > '9') return false;
            const auto d = static_cast<std::uint64_t>(c - '0');
            // Checked before multiplying, so `v` can't wrap. With v at 1844674407370955161 a last
            // digit of 5 still fits and 6 does not.
            if (v > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return false;
            v = v * 10 + d;
        }
        return true;
    };
    // A second colon ends up in the right-hand part and fails there as a non-digit.
    return digits(text.substr(0, colon)) && digits(text.substr(colon + 1));
}

}  // namespace brendosta::format::fig
