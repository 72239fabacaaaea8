/*
 * Turns the JSON text of a manifest, a panel or a widget render into a checked value, or into a
 * message that says what is wrong. Each entry point refuses oversized text before parsing it, then
 * runs the parsed value through shared checks and stops at the first failure. The checks also
 * rewrite what they look at: they trim texts, normalise colours, coerce defaults and fill in a
 * missing command. Callers must therefore go on with the returned value and not with the text they
 * passed in.
 */
#include "plugin/validation.h"

#include <cmath>
#include <set>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/unicode.h"
#include "json/print.h"
#include "model/colour.h"
#include "plugin/param_values.h"

namespace brendosta::plugin {

namespace {

using Check = tl::expected<void, std::string>;
using Fail = tl::unexpected<std::string>;

constexpr std::size_t kEchoChars = 40;

// Takes a decoded character, not a byte: 0x80 to 0x9F also occur as continuation bytes inside
// ordinary UTF-8 letters, which a bytewise test would refuse.
bool is_control(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Whether the text holds a control character other than those `allowed` lets through.
template <class Allowed>
bool has_control(std::string_view text, Allowed&& allowed) {
    std::size_t pos = 0;
    // next_char moves `pos` on, and the loop ends when it has no character to give.
    while (auto c = base::next_char(text, pos)) {
        if (is_control(*c) && !allowed(*c)) return true;
    }
    return false;
}
bool has_control(std::string_view text) {
    return has_control(text, [](char32_t) { return false; });
}

// Trimmed in place, at most `max` characters, no control character.
Check check_text(std::string& field, std::string_view label, std::size_t max) {
    const std::string_view trimmed = base::trim_white_space(field);
    // White space at the ends doesn't count towards the limit. An empty text passes, so a caller
    // that needs one has to check for it afterwards.
    if (base::char_count(trimmed) > max)
        return Fail(fmt::format("{} is longer than {} characters", label, max));
    if (has_control(trimmed)) return Fail(fmt::format("{} contains control characters", label));
    // `trimmed` points into `field`, so the new string is built in full before `field` is
    // overwritten.
    field = std::string(trimmed);
    return {};
}

bool is_identifier_byte(char c) {
    return base::ascii_alnum(c) || c == '.' || c == '-' || c == '_';
}

// Not trimmed: 1 to `max` bytes of ASCII letters, digits, '.', '-' and '_'.
Check check_identifier(std::string_view value, std::string_view label, std::size_t max) {
    // Bytes can stand for characters here, because a value that passes is pure ASCII.
    bool ok = !value.empty() && value.size() <= max;
    for (char c : value)
        ok = ok && is_identifier_byte(c);
    if (ok) return {};
    // The refused value can be of any length, so it is shortened before it goes into the message.
    return Fail(fmt::format("{} `{}` must be 1\u2013{} letters, digits, `.`, `-` or `_`", label,
                            shorten_for_message(value), max));
}

// Ignores case, so `MAIN.WASM` passes too.
bool ends_with_wasm(std::string_view s) {
    constexpr std::string_view kSuffix = ".wasm";
    if (s.size() < kSuffix.size()) return false;
    const std::string_view tail = s.substr(s.size() - kSuffix.size());
    for (std::size_t i = 0; i < kSuffix.size(); ++i) {
        if (base::ascii_lower(tail[i]) != kSuffix[i]) return false;
    }
    return true;
}

bool main_path_ok(std::string_view main) {
    if (main.empty() || main.size() > 256 || !ends_with_wasm(main)) return false;
    if (main.front() == '/' || main.front() == '\\') return false;
    // A colon is refused anywhere, which rules out drive prefixes such as `C:`.
    if (main.find(':') != std::string_view::npos || has_control(main)) return false;
    std::size_t start = 0;
    while (true) {
        // Both slashes separate parts on every platform. `a//b.wasm` fails on its empty part and
        // `a/../b.wasm` on `..`, while `./b.wasm` passes, as `.` stays in the same folder.
        const std::size_t end = main.find_first_of("/\\", start);
        const std::string_view part =
            main.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (part.empty() || part == "..") return false;
        // Comes after the test of the part, so that the last one is tested too.
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

bool permission_entry_ok(std::string_view entry) {
    if (entry.empty() || entry.size() > 128) return false;
    // Only one star, and only at the end, is taken off: `edit.*` is checked as `edit.`, and `*`
    // alone leaves nothing to refuse. In `a*b` or `a**` a star remains and fails the loop. Unlike
    // in identifiers, `-` isn't allowed.
    if (entry.back() == '*') entry.remove_suffix(1);
    for (char c : entry) {
        if (!(base::ascii_alnum(c) || c == '.' || c == '_')) return false;
    }
    return true;
}

Check check_number_range(const std::optional<double>& v, std::string_view field, double lo, double hi,
                         std::string_view lo_text, std::string_view hi_text) {
    // An unset field passes, and both ends of the range are allowed. The limits come as text as
    // well, so that the message shows them as the caller wrote them.
    if (!v || (std::isfinite(*v) && *v >= lo && *v <= hi)) return {};
    return Fail(fmt::format("`{}` must be a number from {} to {}", field, lo_text, hi_text));
}

Check check_hex_color(std::optional<std::string>& v, std::string_view field) {
    if (!v) return {};
    // Nine characters are `#` and eight digits; anything longer is refused without being parsed. A
    // colour that parses is written back in the one form that color_to_hex gives.
    if (v->size() <= 9) {
        if (auto c = model::hex_to_color(*v)) {
            *v = model::color_to_hex(*c);
            return {};
        }
    }
    return Fail(fmt::format("`{}` must be a hex colour like #FF5A5F", field));
}

Check check_field_applies(bool set, bool fits, std::string_view field, WidgetNodeType type) {
    if (!set || fits) return {};
    return Fail(fmt::format("`{}` doesn't apply to a {} layer", field, widget_node_type_display(type)));
}

std::string prefixed(std::string_view prefix, std::string message) {
    return std::string(prefix) + message;
}

// Limits of one render's layer tree.
constexpr std::size_t kMaxLayers = 256;
constexpr std::size_t kMaxLevel = 15;  // the root is level 0: sixteen levels in all
// The first base64 length that is too long. 1024 KB is 1048576 bytes, which takes 349526 groups of
// 4, or 1398104 characters; the next full group brings it to this number.
constexpr std::size_t kImageDataLimit = 1398108;
// Also the first value refused. Sizes are counted in steps of 3 bytes, so 2097153 is the largest
// sum that passes, just enough for 2 MB.
constexpr std::size_t kImagesTogetherLimit = 2097156;

// Passed by reference through the recursion, so the totals cover the whole tree and not one
// branch.
struct TreeCounters {
    std::size_t layers = 0;
    std::size_t image_bytes = 0;
};

// Checks a layer before its children, so the first failure from the top is the one reported. The
// level is tested before going down, which also bounds the recursion.
Check validate_widget_node(WidgetNode& n, std::size_t level, TreeCounters& counters) {
    // Counts first, so the 256th layer passes and the 257th fails.
    if (++counters.layers > kMaxLayers) return Fail(fmt::format("more than {} layers", kMaxLayers));
    if (level > kMaxLevel) return Fail(fmt::format("layers nest more than {} deep", kMaxLevel + 1));
    if (auto r = check_text(n.name, "name", 64); !r) return r;
    // A layer may go without a target, but check_identifier would refuse an empty one.
    if (!n.target.empty()) {
        if (auto r = check_identifier(n.target, "target", 64); !r) return r;
    }
    struct Range {
        const std::optional<double>* v;
        std::string_view field;
        double lo, hi;
        std::string_view lo_text, hi_text;
    };
    const Range ranges[] = {
        {&n.x, "x", -4000, 4000, "-4000", "4000"},   {&n.y, "y", -4000, 4000, "-4000", "4000"},
        {&n.width, "width", 0, 4000, "0", "4000"},   {&n.height, "height", 0, 4000, "0", "4000"},
        {&n.gap, "gap", 0, 4000, "0", "4000"},       {&n.padding, "padding", 0, 4000, "0", "4000"},
        {&n.radius, "radius", 0, 4000, "0", "4000"}, {&n.stroke_weight, "strokeWeight", 0, 64, "0", "64"},
        {&n.opacity, "opacity", 0, 1, "0", "1"},     {&n.size, "size", 1, 256, "1", "256"},
    };
    for (const Range& r : ranges) {
        if (auto c = check_number_range(*r.v, r.field, r.lo, r.hi, r.lo_text, r.hi_text); !c) return c;
    }
    if (auto r = check_hex_color(n.fill, "fill"); !r) return r;
    if (auto r = check_hex_color(n.stroke, "stroke"); !r) return r;
    if (auto r = check_hex_color(n.color, "color"); !r) return r;

    const bool frame = n.type == WidgetNodeType::frame;
    // Being set is what counts, not the value: a gap of 0 on a text layer is refused. The whole
    // group is reported as `layout`, just as `size` or `bold` on a frame is reported as `text`.
    const bool layout_set = n.layout || n.gap || n.padding || n.align || n.justify;
    const bool text_set = !n.text.empty() || n.size || n.color || n.bold;
    if (auto r = check_field_applies(!n.children.empty(), frame, "children", n.type); !r) return r;
    if (auto r = check_field_applies(layout_set, frame, "layout", n.type); !r) return r;
    if (auto r = check_field_applies(text_set, n.type == WidgetNodeType::text, "text", n.type); !r) return r;
    if (auto r = check_field_applies(!n.data.empty(), n.type == WidgetNodeType::image, "data", n.type); !r)
        return r;

    // By now only a text layer can have text. It isn't trimmed, and line breaks are allowed.
    if (base::char_count(n.text) > 1000) return Fail(std::string("a text is longer than 1000 characters"));
    if (has_control(n.text, [](char32_t c) { return c == U'\n'; }))
        return Fail(std::string("a text contains control characters"));

    if (n.type == WidgetNodeType::image) {
        // White space around the data isn't counted, but `n.data` itself stays as it came.
        const std::size_t len = base::trim_white_space(n.data).size();
        if (len == 0 || len >= kImageDataLimit)
            return Fail(std::string("an image needs `data` (base64) of at most 1024 KB"));
        // Four base64 characters stand for three bytes. Dividing first drops an unfinished group:
        // 10 characters count as 6 bytes. Padding is counted as if it were data.
        counters.image_bytes += len / 4 * 3;
        if (counters.image_bytes >= kImagesTogetherLimit)
            return Fail(std::string("the images are larger than 2 MB together"));
    }
    for (WidgetNode& child : n.children) {
        if (auto r = validate_widget_node(child, level + 1, counters); !r) return r;
    }
    return {};
}

// `state` must be an object, because its keys are read. Only the top-level keys are checked, not
// those of nested objects.
Check validate_widget_state(const Json& state) {
    for (auto it = state.begin(); it != state.end(); ++it) {
        const std::string& key = it.key();
        const std::size_t chars = base::char_count(key);
        if (chars == 0 || chars > 128 || has_control(key))
            return Fail(std::string("a state key must be 1\u2013128 characters without control characters"));
    }
    // Measured in bytes of the compact form, so spacing in the plugin's own text doesn't use up
    // the limit.
    if (json::json_to_compact_text(state).size() > 16384)
        return Fail(std::string("the state is larger than 16 KB"));
    return {};
}

}  // namespace

std::string shorten_for_message(std::string_view value) {
    // The limit is in characters and the cut is made at the byte offset of a character, so a
    // multibyte one is never split. With the ellipsis the result has at most 41 characters.
    if (base::char_count(value) <= kEchoChars) return std::string(value);
    return std::string(value.substr(0, base::byte_offset(value, kEchoChars))) + "\u2026";
}

Check validate_param(Param& p) {
    const bool note = p.type == ParamKind::note;
    // Only a note may have no name. The name is checked first because the messages below echo it
    // without shortening it.
    if (!(note && p.name.empty())) {
        if (auto r = check_identifier(p.name, "parameter name", 64); !r) return r;
    }
    if (auto r = check_text(p.label, "parameter label", note ? 1000 : 80); !r) return r;
    if (p.options.size() > 64) return Fail(fmt::format("parameter `{}` has more than 64 options", p.name));
    for (std::string& o : p.options) {
        if (auto r = check_text(o, "option", 80); !r) return r;
    }
    if ((p.type == ParamKind::select || p.type == ParamKind::list) && p.options.empty())
        return Fail(fmt::format("parameter `{}` has no options", p.name));
    // The finite test isn't redundant: a NaN bound makes `min > max` false and would slip through.
    if ((p.min && !std::isfinite(*p.min)) || (p.max && !std::isfinite(*p.max)) ||
        (p.min && p.max && *p.min > *p.max))
        return Fail(fmt::format("parameter `{}` has bad bounds", p.name));
    // Comes last, so coerce_param_value gets a parameter whose options are trimmed and whose
    // bounds are in order. A default that can't be coerced is dropped without an error.
    if (p.default_value) {
        auto v = coerce_param_value(p, *p.default_value);
        // A button's or note's value is null, which a record never keeps as a default.
        if (v && !v->is_null()) {
            p.default_value = std::move(*v);
        } else {
            p.default_value.reset();
        }
    }
    return {};
}

namespace {

Check check_manifest(Manifest& m) {
    if (auto r = check_identifier(m.id, "id", kMaxPluginIdChars); !r) return r;
    if (auto r = check_text(m.name, "name", 64); !r) return r;
    // check_text has trimmed the name, so one made only of spaces is caught here too.
    if (m.name.empty()) return Fail(std::string("`name` is empty"));
    if (auto r = check_text(m.version, "version", 32); !r) return r;
    if (auto r = check_text(m.description, "description", 1000); !r) return r;
    if (auto r = check_text(m.author, "author", 64); !r) return r;
    if (!main_path_ok(m.main))
        return Fail(fmt::format(
            "`main` must be a relative path to a .wasm file inside the plugin's folder (got `{}`)",
            shorten_for_message(m.main)));
    if (m.api < 1 || m.api > kPluginApi)
        return Fail(fmt::format("plugin API {} isn't supported (this Pelto runs API {})", m.api, kPluginApi));
    if (m.permissions.commands.size() > 256)
        return Fail(std::string("more than 256 entries in `permissions.commands`"));
    for (const std::string& e : m.permissions.commands) {
        if (!permission_entry_ok(e))
            return Fail(fmt::format("`{}` in `permissions.commands` isn't a command id or `prefix.*`",
                                    shorten_for_message(e)));
    }
    if (m.widget && m.api < 3) return Fail(std::string("a widget needs plugin API 3 (`\"api\": 3`)"));
    // Filled in before the checks on commands, so the default one goes through them as well. A
    // manifest with a widget may have no commands at all.
    if (m.commands.empty() && !m.widget) m.commands.push_back({"run", "Run", {}});
    if (m.commands.size() > 64) return Fail(std::string("more than 64 commands"));
    {
        std::set<std::string_view> seen;
        for (const PluginCommand& c : m.commands) {
            if (!seen.insert(c.id).second)
                return Fail(fmt::format("two commands are called `{}`", shorten_for_message(c.id)));
        }
    }
    for (PluginCommand& c : m.commands) {
        if (auto r = check_identifier(c.id, "command id", 64); !r) return r;
        if (auto r = check_text(c.label, "command label", 80); !r) return r;
        // After trimming, so a label of spaces falls back to the id too.
        if (c.label.empty()) c.label = c.id;
        if (c.params.size() > 32) return Fail(fmt::format("command `{}` has more than 32 parameters", c.id));
        for (Param& p : c.params) {
            if (auto r = validate_param(p); !r) return r;
            // A note without a name gets through validate_param and is stopped here.
            if (p.type == ParamKind::button || p.type == ParamKind::note)
                return Fail(fmt::format("parameter `{}`: buttons and notes only go in panels", p.name));
        }
        // Views into the parameters' own strings, taken after the loop above has finished changing
        // them.
        std::set<std::string_view> names;
        for (const Param& p : c.params) {
            if (!names.insert(p.name).second)
                return Fail(fmt::format("command `{}` declares `{}` twice", c.id, p.name));
        }
    }
    return {};
}

}  // namespace

tl::expected<Manifest, std::string> validate_manifest(std::string_view text) {
    if (text.size() > kMaxManifestBytes) return Fail(std::string("the manifest is larger than 256 KB"));
    auto m = deserialize_manifest(text);
    if (!m) return Fail(prefixed("manifest: ", m.error().to_string()));
    if (auto r = check_manifest(*m); !r) return Fail(prefixed("manifest: ", std::move(r.error())));
    return std::move(*m);
}

tl::expected<Manifest, std::string> validate_manifest_value(const Json& value) {
    // Goes through text again so that a parsed value meets the same size limit, reader and checks;
    // the limit then applies to the compact form.
    return validate_manifest(json::json_to_compact_text(value));
}

tl::expected<Panel, std::string> validate_panel(std::string_view text) {
    if (text.size() > kMaxPanelBytes) return Fail(std::string("the panel is larger than 64 KB"));
    auto panel = read_panel(text);
    if (!panel) return Fail(prefixed("panel: ", panel.error().to_string()));
    if (auto r = check_text(panel->title, "title", 64); !r)
        return Fail(prefixed("panel: ", std::move(r.error())));
    if (panel->controls.size() > 64) return Fail(std::string("panel: more than 64 controls"));
    for (Param& c : panel->controls) {
        if (auto r = validate_param(c); !r) return Fail(prefixed("panel: ", std::move(r.error())));
    }
    std::set<std::string_view> names;
    for (const Param& c : panel->controls) {
        // After the loop above only notes can still be nameless, and a panel may have several of
        // those.
        if (!c.name.empty() && !names.insert(c.name).second)
            return Fail(fmt::format("panel: two controls are called `{}`", c.name));
    }
    return std::move(*panel);
}

tl::expected<WidgetRender, std::string> validate_widget_render(std::string_view text) {
    if (text.size() > kMaxWidgetBytes) return Fail(std::string("the widget is larger than 4 MB"));
    auto render = read_widget_render(text);
    if (!render) return Fail(prefixed("widget: ", render.error().to_string()));
    if (render->state) {
        if (auto r = validate_widget_state(*render->state); !r)
            return Fail(prefixed("widget: ", std::move(r.error())));
    }
    // Checked before the walk, which would accept a root of another type as long as its fields fit
    // it.
    if (render->root.type != WidgetNodeType::frame)
        return Fail(std::string("widget: the root must be a frame"));
    // New for each render, so the layer and image totals start at zero.
    TreeCounters counters;
    if (auto r = validate_widget_node(render->root, 0, counters); !r)
        return Fail(prefixed("widget: ", std::move(r.error())));
    return std::move(*render);
}

}  // namespace brendosta::plugin
