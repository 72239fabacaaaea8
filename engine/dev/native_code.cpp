/*
 * Turns a layer of the document and its descendants into SwiftUI or Compose source, appended to
 * one output string during a recursive walk. In either language the visibility function looks a
 * layer up, wraps it in a condition when a property controls it, and hands it to the layer
 * function, which calls the visibility function again for the children it writes. The context
 * supplies the document, the root, the base depth and the component properties, and is not
 * modified. SwiftUI collects modifiers in a list and prints them after the view, while Compose
 * builds them as one expression inside the call. Kinds without a native form here become an image
 * placeholder.
 */
#include "engine/dev/native_code.h"

#include <algorithm>
#include <cmath>

#include "engine/dev/code_names.h"
#include "engine/dev/instance_usage.h"
#include "engine/dev/layer_css.h"
#include "engine/dev/markup_writer.h"
#include "engine/values/code_numbers.h"
#include "model/text_format.h"

namespace brendosta::engine {

namespace {

// Limit on the children written per container. Hidden or missing children do not count towards it,
// because the test looks at the size of the collected list.
constexpr std::size_t kMaxChildren = 200;

// Four spaces per level in both languages, so depth 2 gives eight spaces.
std::string indent(std::size_t depth) {
    return std::string(depth * 4, ' ');
}

// Finds the component property bound to one aspect of a layer, such as "visible" or "characters".
// Null means "write the layer's own value", and comes back when the context has no properties, the
// layer has no such binding, or the bound name matches no property in the list. The pointer refers
// into the context's list, so it must not outlive it.
const CodeProp* referenced(const LayerCodeContext& ctx, const model::Node& n, const char* key) {
    if (!ctx.props || n.prop_refs->empty()) return nullptr;
    auto it = n.prop_refs->find(key);
    if (it == n.prop_refs->end()) return nullptr;
    for (const CodeProp& p : *ctx.props)
        if (p.name == it->second) return &p;
    return nullptr;
}

// The root layer is written out in full: callers skip its "visible" and "mainComponent" bindings
// and do not turn a root instance into a usage. Its "slot" and "characters" bindings still apply.
bool is_root(const LayerCodeContext& ctx, const model::Node& n) {
    return ctx.root && *ctx.root == n.id;
}

// Kinds written as a stack or box with children. Instance is among them so that a root instance,
// or one for which no usage could be made, is still written as its layers.
bool is_container_kind(const model::Node& n) {
    return model::is_kind<model::Frame>(n.kind) || model::is_kind<model::Group>(n.kind) ||
           model::is_kind<model::Component>(n.kind) || model::is_kind<model::ComponentSet>(n.kind) ||
           model::is_kind<model::Instance>(n.kind);
}

// Keeps document order, which decides the order in a stack and which layer covers which in a
// ZStack or Box. Ids that no longer resolve to a node are skipped.
std::vector<const model::Node*> visible_children(const LayerCodeContext& ctx, const model::Node& n) {
    std::vector<const model::Node*> out;
    for (model::NodeId c : n.children) {
        if (out.size() >= kMaxChildren) break;
        const model::Node* child = ctx.document->nodes.find(c);
        if (child && child->visible) out.push_back(child);
    }
    return out;
}

// The name used in the placeholder comment. Both tables are indexed by position, so they must stay
// in step with the order of the boolean operation enum and of the alternatives in the kind
// variant; a new alternative needs an entry here. Boolean layers return early with their
// operation's name.
std::string image_kind_name(const model::Node& n) {
    if (const auto* b = std::get_if<model::BooleanOp>(&n.kind)) {
        static constexpr std::array<std::string_view, 4> kOps = {"Union", "Subtract", "Intersect", "Exclude"};
        return std::string(kOps[static_cast<std::size_t>(b->op)]);
    }
    static constexpr std::array<std::string_view, 16> kNames = {
        "Page", "Frame",  "Group", "Section",   "Rectangle", "Ellipse",      "Polygon",  "Star",
        "Line", "Vector", "Text",  "BooleanOp", "Component", "ComponentSet", "Instance", "Slice"};
    return std::string(kNames[n.kind.index()]);
}

// Strokes are written with a single flat colour, so gradients and other paints are passed over and
// the first visible solid one is used. Null means no border, as does a weight of zero or less.
const model::Paint* first_visible_solid_stroke(const model::Node& n) {
    if (n.stroke->weight <= 0) return nullptr;
    if (std::none_of(n.strokes.begin(), n.strokes.end(), [](const auto& p) { return p.visible; }))
        return nullptr;
    for (const model::Paint& p : n.strokes)
        if (p.visible && model::paint_is<model::SolidPaint>(p.kind)) return &p;
    return nullptr;
}

// Folds the paint's opacity into the colour's alpha: alpha 0.8 at opacity 0.5 gives 0.4. NaN is
// handled separately because clamp would let it through.
model::Color stroke_color(const model::Paint& p) {
    model::Color c = model::paint_get<model::SolidPaint>(p.kind).color;
    const float a = c.a * p.opacity;
    c.a = std::isnan(a) ? 0.0f : std::clamp(a, 0.0f, 1.0f);
    return c;
}

// Takes the first visible drop shadow; further shadows and other effects are not written.
const model::DropShadow* first_drop_shadow(const model::Node& n) {
    for (const model::Effect& e : n.effects)
        if (e.visible)
            if (const auto* d = std::get_if<model::DropShadow>(&e.kind)) return d;
    return nullptr;
}

// False without a layout, so callers may read the layout's padding once this holds. The four
// values run top, right, bottom, left, as the writers below use them.
bool any_padding(const model::Node& n) {
    return n.layout &&
           std::any_of(n.layout->padding.begin(), n.layout->padding.end(), [](double v) { return v > 0; });
}

// Stands in for a subtree below the depth limit. The name has to fit on one line, since a line
// break would end the comment and leave the rest as code.
std::string depth_line(std::size_t depth, const model::Node& n) {
    return indent(depth) + "// " + single_line(n.name) + " \u2026\n";
}

// The limits lie halfway between the hundreds, so an in-between weight goes to the nearer name:
// 450 is still regular, 451 is medium.
const char* swiftui_weight(int w) {
    if (w <= 150) return ".thin";
    if (w <= 250) return ".ultraLight";
    if (w <= 350) return ".light";
    if (w <= 450) return ".regular";
    if (w <= 550) return ".medium";
    if (w <= 650) return ".semibold";
    if (w <= 750) return ".bold";
    if (w <= 850) return ".heavy";
    return ".black";
}

}  // namespace

// The writers take one radius for the whole shape. Four equal corners give that value; otherwise
// the largest wins and is at least 0, so 4, 8, 0, 0 becomes 8.
double code_corner_radius(const model::Node& n) {
    const auto& r = n.corners.radii;
    if (r[0] == r[1] && r[1] == r[2] && r[2] == r[3]) return r[0];
    return std::max({r[0], r[1], r[2], r[3], 0.0});
}

// Returns 400 for a layer that is not text, so callers need not check the kind first.
int text_layer_weight(const model::Node& n) {
    const auto* t = std::get_if<model::Text>(&n.kind);
    if (!t) return 400;
    return model::text_style_weight((*t)->style);
}

// Writes the channels as fractions just as they are stored, with no clamping, unlike
// compose_color.
std::string swiftui_color(const model::Color& c) {
    return "Color(red: " + number_text(c.r) + ", green: " + number_text(c.g) + ", blue: " + number_text(c.b) +
           ", opacity: " + number_text(c.a) + ")";
}

// Eight hex digits in the order alpha, red, green, blue, so opaque red is 0xFFFF0000.
std::string compose_color(const model::Color& c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "Color(0x";
    for (float v : {c.a, c.r, c.g, c.b}) {
        // Clamping keeps the byte within 0 to 255 and so the digit lookups in bounds; 0.5 gives
        // 127.5, which rounds to 128, or 80 in hex. NaN is replaced first because converting it to
        // int is undefined.
        const int byte = std::isnan(v) ? 0 : static_cast<int>(std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f));
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
    }
    return out + ")";
}

// Writes nothing for an id that does not resolve. The extra modifiers go to the layer inside the
// condition, since they have to follow the view itself and not the closing brace.
void swiftui_layer_with_visibility(const LayerCodeContext& ctx, model::NodeId layer, std::size_t depth,
                                   std::string& out, const std::vector<std::string>& extra) {
    const model::Node* n = ctx.document->nodes.find(layer);
    if (!n) return;
    if (!is_root(ctx, *n))
        if (const CodeProp* p = referenced(ctx, *n, "visible")) {
            out += indent(depth) + "if " + p->param + " {\n";
            swiftui_layer_code(ctx, *n, depth + 1, out, extra);
            out += indent(depth) + "}\n";
            return;
        }
    swiftui_layer_code(ctx, *n, depth, out, extra);
}

// The depth test comes first and ends the recursion. After it, a bound component or an instance
// usage replaces the layer and returns early, so the layer's own children and modifiers are not
// written. What remains is written by kind, followed by the modifiers shared by all kinds.
void swiftui_layer_code(const LayerCodeContext& ctx, const model::Node& n, std::size_t depth,
                        std::string& out, const std::vector<std::string>& extra) {
    const std::string ind = indent(depth);
    // Depth counts indentation levels, not layers: a condition adds one level and a slot one more
    // for its children. With a base depth of 0, depth 12 is still written and depth 13 becomes a
    // comment line.
    if (depth > ctx.base_depth + kMaxCodeDepthBelowBase) {
        out += depth_line(depth, n);
        return;
    }
    const bool root = is_root(ctx, n);
    if (!root)
        if (const CodeProp* p = referenced(ctx, n, "mainComponent")) {
            out += ind + p->param + "\n";
            // The child loop below passes at most one extra modifier, the offset, so the first
            // entry is the whole list for layers reached through it.
            if (!extra.empty()) out += ind + "    " + extra.front() + "\n";
            return;
        }
    // When no usage comes back, the instance falls through and is written as an ordinary
    // container.
    if (!root && model::is_kind<model::Instance>(n.kind))
        if (auto usage =
                instance_usage(*ctx.document, n.id, CodeLanguage::SwiftUI, depth, UsageHost{nullptr, &ctx})) {
            out += *usage;
            if (!extra.empty()) out += ind + "    " + extra.front() + "\n";
            return;
        }
    std::vector<std::string> mods;
    const double radius = code_corner_radius(n);
    const std::string size = "width: " + number_text(n.width) + ", height: " + number_text(n.height);
    if (is_container_kind(n)) {
        // A layout means the stack places the children. Without one they overlap in a ZStack and
        // each carries its own position.
        const bool stack = n.layout.has_value();
        if (!stack)
            out += ind + "ZStack(alignment: .topLeading) {\n";
        else if (n.layout->mode == model::LayoutMode::vertical)
            out += ind + "VStack(alignment: .leading, spacing: " + number_text(n.layout->gap) + ") {\n";
        else
            out += ind + "HStack(alignment: .center, spacing: " + number_text(n.layout->gap) + ") {\n";
        std::size_t child_depth = depth + 1;
        // The property is an optional view: when set it is shown, otherwise the layer's own
        // children serve as the fallback in the else branch. That adds two levels, so a container
        // at depth 3 writes its children at 5, and the extra brace must be closed after the loop.
        const CodeProp* slot = referenced(ctx, n, "slot");
        if (slot) {
            out += ind + "    if let " + slot->param + " {\n" + ind + "        " + slot->param + "\n" + ind +
                   "    } else {\n";
            child_depth = depth + 2;
        }
        // ZStack aligns children to the top left corner, so the translation part of a child's
        // transform can be used directly as its offset. Children of a stack get no offset, as it
        // would shift them away from the place the stack gave them.
        for (const model::Node* c : visible_children(ctx, n)) {
            std::vector<std::string> child_extra;
            if (!stack)
                child_extra.push_back(".offset(x: " + number_text(c->transform.e) +
                                      ", y: " + number_text(c->transform.f) + ")");
            swiftui_layer_with_visibility(ctx, c->id, child_depth, out, child_extra);
        }
        if (slot) out += ind + "    }\n";
        out += ind + "}\n";
        // SwiftUI modifiers wrap what precedes them, so the order matters. Padding goes inside the
        // fixed frame, the background then fills the whole frame, and the clip rounds that
        // background.
        if (stack && any_padding(n)) {
            const auto& p = n.layout->padding;
            mods.push_back(".padding(EdgeInsets(top: " + number_text(p[0]) +
                           ", leading: " + number_text(p[3]) + ", bottom: " + number_text(p[2]) +
                           ", trailing: " + number_text(p[1]) + "))");
        }
        mods.push_back(".frame(" + size + ", alignment: .topLeading)");
        if (auto c = first_fill_color(n.fills)) mods.push_back(".background(" + swiftui_color(*c) + ")");
        if (radius > 0)
            mods.push_back(".clipShape(RoundedRectangle(cornerRadius: " + number_text(radius) + "))");
    } else if (const auto* t = std::get_if<model::Text>(&n.kind)) {
        const CodeProp* p = referenced(ctx, n, "characters");
        out += ind + "Text(" + (p ? p->param : code_string_literal((*t)->characters, false)) + ")\n";
        mods.push_back(".font(.custom(" + code_string_literal((*t)->style.font_family, false) +
                       ", size: " + number_text((*t)->style.font_size) + ").weight(" +
                       swiftui_weight(text_layer_weight(n)) + "))");
        if (auto c = first_fill_color(n.fills)) mods.push_back(".foregroundColor(" + swiftui_color(*c) + ")");
    } else if (model::is_kind<model::Rectangle>(n.kind)) {
        out += ind + "RoundedRectangle(cornerRadius: " + number_text(radius) + ")\n";
        if (auto c = first_fill_color(n.fills)) mods.push_back(".fill(" + swiftui_color(*c) + ")");
        mods.push_back(".frame(" + size + ")");
    } else if (model::is_kind<model::Ellipse>(n.kind) && !is_ellipse_arc(n)) {
        out += ind + "Ellipse()\n";
        if (auto c = first_fill_color(n.fills)) mods.push_back(".fill(" + swiftui_color(*c) + ")");
        mods.push_back(".frame(" + size + ")");
    } else {
        out += ind + "// " + image_kind_name(n) + ": export as an image asset\n" + ind + "Image(" +
               code_string_literal(n.name, false) + ")\n";
        // Must precede the frame: it is a method of Image, and the frame returns a different view
        // type.
        mods.push_back(".resizable()");
        mods.push_back(".frame(" + size + ")");
    }
    // Added after the frame and clip of the kinds above, so the border follows the full size and
    // the shadow is not cut off by the clip.
    if (const model::Paint* s = first_visible_solid_stroke(n))
        mods.push_back(".overlay(RoundedRectangle(cornerRadius: " + number_text(radius) + ").stroke(" +
                       swiftui_color(stroke_color(*s)) + ", lineWidth: " + number_text(n.stroke->weight) +
                       "))");
    // The shadow radius is halved for both languages: 12 in the document is written as 6.
    if (const model::DropShadow* d = first_drop_shadow(n))
        mods.push_back(".shadow(color: " + swiftui_color(d->color) +
                       ", radius: " + number_text(d->radius * 0.5) + ", x: " + number_text(d->offset.x) +
                       ", y: " + number_text(d->offset.y) + ")");
    if (n.opacity < 1) mods.push_back(".opacity(" + number_text(n.opacity) + ")");
    // The parent's offset comes last, so it moves the finished layer together with its border and
    // shadow.
    mods.insert(mods.end(), extra.begin(), extra.end());
    for (const std::string& m : mods)
        out += ind + "    " + m + "\n";
}

// Builds the modifier chain as one expression; shape is Compose source text, reused by shadow,
// background and border so that they share an outline. Compose applies modifiers from the outside
// in: size fixes the outer box, the shadow is drawn before the background that covers it, and
// padding comes last so it insets the content alone. A width of 100 with 16 on both sides leaves
// 68 for the children.
std::string compose_modifiers(const model::Node& n, const std::string& shape, bool with_padding) {
    std::string out = "Modifier.size(" + number_text(n.width) + ".dp, " + number_text(n.height) + ".dp)";
    if (const model::DropShadow* d = first_drop_shadow(n))
        out += ".shadow(" + number_text(d->radius * 0.5) + ".dp, " + shape + ")";
    if (auto c = first_fill_color(n.fills)) out += ".background(" + compose_color(*c) + ", " + shape + ")";
    if (const model::Paint* s = first_visible_solid_stroke(n))
        out += ".border(" + number_text(n.stroke->weight) + ".dp, " + compose_color(stroke_color(*s)) + ", " +
               shape + ")";
    if (n.opacity < 1) out += ".alpha(" + number_text(n.opacity) + "f)";
    if (with_padding && any_padding(n)) {
        const auto& p = n.layout->padding;
        out += ".padding(start = " + number_text(p[3]) + ".dp, top = " + number_text(p[0]) +
               ".dp, end = " + number_text(p[1]) + ".dp, bottom = " + number_text(p[2]) + ".dp)";
    }
    return out;
}

// Counterpart of the SwiftUI function, without extra modifiers: an offset is written as a Box
// around the layer instead.
void compose_layer_with_visibility(const LayerCodeContext& ctx, model::NodeId layer, std::size_t depth,
                                   std::string& out) {
    const model::Node* n = ctx.document->nodes.find(layer);
    if (!n) return;
    if (!is_root(ctx, *n))
        if (const CodeProp* p = referenced(ctx, *n, "visible")) {
            out += indent(depth) + "if (" + p->param + ") {\n";
            compose_layer_code(ctx, *n, depth + 1, out);
            out += indent(depth) + "}\n";
            return;
        }
    compose_layer_code(ctx, *n, depth, out);
}

// Follows the same order of early exits as the SwiftUI writer, so a change to one usually belongs
// in the other too. Modifiers are an argument of the call here, so they have to be complete before
// the content is written.
void compose_layer_code(const LayerCodeContext& ctx, const model::Node& n, std::size_t depth,
                        std::string& out) {
    const std::string ind = indent(depth);
    if (depth > ctx.base_depth + kMaxCodeDepthBelowBase) {
        out += depth_line(depth, n);
        return;
    }
    const bool root = is_root(ctx, n);
    if (!root)
        if (const CodeProp* p = referenced(ctx, n, "mainComponent")) {
            // The property is a composable function and is therefore called, where SwiftUI just
            // names the view.
            out += ind + p->param + "()\n";
            return;
        }
    if (!root && model::is_kind<model::Instance>(n.kind))
        if (auto usage =
                instance_usage(*ctx.document, n.id, CodeLanguage::Compose, depth, UsageHost{nullptr, &ctx})) {
            out += *usage;
            return;
        }
    const double radius = code_corner_radius(n);
    const std::string shape =
        radius > 0 ? "RoundedCornerShape(" + number_text(radius) + ".dp)" : "RectangleShape";
    if (is_container_kind(n)) {
        const bool stack = n.layout.has_value();
        if (!stack) {
            out += ind + "Box(modifier = " + compose_modifiers(n, shape, false) + ") {\n";
        } else if (n.layout->mode == model::LayoutMode::vertical) {
            out += ind + "Column(\n" + ind + "    modifier = " + compose_modifiers(n, shape, true) + ",\n" +
                   ind + "    verticalArrangement = Arrangement.spacedBy(" + number_text(n.layout->gap) +
                   ".dp),\n" + ind + ") {\n";
        } else {
            out += ind + "Row(\n" + ind + "    modifier = " + compose_modifiers(n, shape, true) + ",\n" +
                   ind + "    horizontalArrangement = Arrangement.spacedBy(" + number_text(n.layout->gap) +
                   ".dp),\n" + ind + "    verticalAlignment = Alignment.CenterVertically,\n" + ind + ") {\n";
        }
        std::size_t child_depth = depth + 1;
        const CodeProp* slot = referenced(ctx, n, "slot");
        // The slot is a nullable composable, so it is compared with null before the call; the
        // layer's own children are the fallback.
        if (slot) {
            out += ind + "    if (" + slot->param + " != null) {\n" + ind + "        " + slot->param +
                   "()\n" + ind + "    } else {\n";
            child_depth = depth + 2;
        }
        for (const model::Node* c : visible_children(ctx, n)) {
            // Row and Column place their children themselves, so these are written directly,
            // without an offset wrapper.
            if (stack) {
                compose_layer_with_visibility(ctx, c->id, child_depth, out);
                continue;
            }
            const std::string box_ind = indent(child_depth);
            // The wrapper takes a level of its own, so freely placed layers use up the depth limit
            // twice as fast: from base 0, nested ones sit at 2, 4 and so on to 12, and the next,
            // at 14, becomes a comment line. It also encloses any visibility condition.
            out += box_ind + "Box(modifier = Modifier.offset(" + number_text(c->transform.e) + ".dp, " +
                   number_text(c->transform.f) + ".dp)) {\n";
            compose_layer_with_visibility(ctx, c->id, child_depth + 1, out);
            out += box_ind + "}\n";
        }
        if (slot) out += ind + "    }\n";
        out += ind + "}\n";
    } else if (model::is_kind<model::Rectangle>(n.kind)) {
        out += ind + "Box(modifier = " + compose_modifiers(n, shape, false) + ")\n";
    } else if (model::is_kind<model::Ellipse>(n.kind) && !is_ellipse_arc(n)) {
        out += ind + "Box(modifier = " + compose_modifiers(n, "CircleShape", false) + ")\n";
    } else if (const auto* t = std::get_if<model::Text>(&n.kind)) {
        const CodeProp* p = referenced(ctx, n, "characters");
        // Compose names weights from W100 to W900 in hundreds, so the value is clamped and then
        // rounded down by integer division: 650 gives 600, 50 gives 100 and 950 gives 900.
        const int weight = std::clamp(text_layer_weight(n), 100, 900) / 100 * 100;
        // Without a usable fill the colour is left unspecified, so Compose takes it from the text
        // style or the surrounding content.
        const auto colour = first_fill_color(n.fills);
        out += ind + "Text(\n" + ind +
               "    text = " + (p ? p->param : code_string_literal((*t)->characters, true)) + ",\n" + ind +
               "    fontSize = " + number_text((*t)->style.font_size) + ".sp,\n" + ind +
               "    fontWeight = FontWeight.W" + std::to_string(weight) + ",\n" + ind +
               "    color = " + (colour ? compose_color(*colour) : std::string("Color.Unspecified")) + ",\n" +
               ind + ")\n";
    } else {
        // Reached by vectors, boolean operations, ellipse arcs and other kinds with no case above.
        // The size is written here directly, so fills, strokes and effects are left to the
        // exported image.
        out += ind + "// " + image_kind_name(n) + ": export as an image asset\n" + ind +
               "Image(painter = painterResource(R.drawable.asset), contentDescription = " +
               code_string_literal(n.name, true) + ", modifier = Modifier.size(" + number_text(n.width) +
               ".dp, " + number_text(n.height) + ".dp))\n";
    }
}

}  // namespace brendosta::engine
