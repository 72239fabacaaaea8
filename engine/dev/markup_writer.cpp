/*
 * Writes the markup and stylesheet for a layer tree, and for a component with its variants.
 * emit_node_markup walks the tree with its own stack and appends to one MarkupWriter, which
 * carries the class names taken, the cached grid cells, the root and the base depth from layer to
 * layer. A layer's placement comes from its parent, and its CSS rule is stored together with a
 * path of layer names. component_markup_and_styles renders the default component, then variants
 * with a fresh writer each, pairs their rules by that path and keeps only the CSS lines that
 * differ.
 */
#include "engine/dev/markup_writer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/number_text.h"
#include "base/unicode.h"
#include "engine/dev/code_names.h"
#include "engine/dev/instance_usage.h"
#include "engine/values/code_numbers.h"
#include "layout/grid_placement.h"
#include "layout/primitives.h"

namespace brendosta::engine {

namespace {

// The limit for one layer's children; hidden ones that are skipped do not count towards it.
constexpr std::size_t kMaxChildren = 200;
// Bounds the text of one layer in the languages other than Html, where the text is written whole.
constexpr std::size_t kMaxTextChars = 10000;
// Counts variants, not CSS rules: a single variant may add a rule for many of its layers.
constexpr std::size_t kMaxVariantRules = 64;

bool react(const MarkupWriter& w) {
    return w.language == CodeLanguage::React;
}
bool leptos(const MarkupWriter& w) {
    return w.language == CodeLanguage::Leptos;
}
bool component_language(const MarkupWriter& w) {
    return react(w) || leptos(w);
}

std::string_view class_attribute(const MarkupWriter& w) {
    // JSX uses className because class is a reserved word in JavaScript.
    return react(w) ? "className" : "class";
}

// The model's property the layer's reference `key` names, if any.
const CodeProp* referenced_prop(const MarkupWriter& w, const model::Node& n, const char* key) {
    // Follows two links: the layer's reference gives a property name, and the name finds the
    // property. The result points into the model's list and holds only while that list is
    // unchanged. Without a model it is null.
    if (!w.model || n.prop_refs->empty()) return nullptr;
    auto it = n.prop_refs->find(key);
    if (it == n.prop_refs->end()) return nullptr;
    for (const CodeProp& p : w.model->props)
        if (p.name == it->second) return &p;
    return nullptr;
}

bool has_auto_layout(const model::Node& n) {
    return n.layout.has_value();
}

std::string text_content(const MarkupWriter& w, std::string_view chars) {
    std::string out;
    if (w.language == CodeLanguage::Html) {
        // Each character is replaced on its own, so the ampersand of an entity just written is not
        // escaped a second time.
        for (char c : chars) {
            if (c == '&')
                out += "&amp;";
            else if (c == '<')
                out += "&lt;";
            else if (c == '>')
                out += "&gt;";
            else if (c == '\n')
                out += "<br>";
            else
                out += c;
        }
        return out;
    }
    // substr counts bytes, so the limit in characters is first turned into a byte position.
    const std::string_view cut = chars.substr(0, base::byte_offset(chars, kMaxTextChars));
    if (react(w)) {
        for (char c : cut) {
            switch (c) {
                case '\n':
                    out += "<br />";
                    break;
                // Dropped, so that a carriage return with a line feed gives one break.
                case '\r':
                    break;
                case '&':
                    out += "&amp;";
                    break;
                case '<':
                    out += "&lt;";
                    break;
                case '>':
                    out += "&gt;";
                    break;
                // A bare brace would open or close an expression in JSX, so each is written as a
                // string inside an expression of its own.
                case '{':
                    out += "{\"{\"}";
                    break;
                case '}':
                    out += "{\"}\"}";
                    break;
                default:
                    out += c;
            }
        }
        return out;
    }
    std::size_t start = 0;
    bool first = true;
    // The bound includes the end of the text, so a trailing line feed still gives a last, empty
    // line, and empty text gives one empty literal. The step past the end below is what stops the
    // loop.
    while (start <= cut.size()) {
        std::size_t lf = cut.find('\n', start);
        if (lf == std::string_view::npos) lf = cut.size();
        std::string_view line = cut.substr(start, lf - start);
        // Only a carriage return right before a line feed belongs to the break; one at the very
        // end of the text stays.
        if (lf < cut.size() && line.ends_with('\r')) line.remove_suffix(1);
        if (!first) out += "<br/>";
        out += leptos_text_literal(line);
        first = false;
        start = lf + 1;
    }
    return out;
}

// A comment line standing for a layer past the depth limit.
std::string depth_comment(const MarkupWriter& w, std::string_view name) {
    // The name must fit on one line: in a "//" comment a line break would end the comment and
    // leave the rest as code.
    std::string text = single_line(name);
    if (w.language == CodeLanguage::Html) {
        // Two hyphens in a row do not belong inside an HTML comment. Searching again from the
        // start also handles longer runs: three hyphens first become "- --", then "- - -".
        for (std::size_t p; (p = text.find("--")) != std::string::npos;)
            text.replace(p, 2, "- -");
        return "<!-- " + text + " \u2026 -->";
    }
    // A name holding the closing sign of a block comment would end the comment early, so a space
    // splits the two characters.
    for (std::size_t p; (p = text.find("*/")) != std::string::npos;)
        text.replace(p, 2, "* /");
    return react(w) ? "{/* " + text + " \u2026 */}" : "// " + text + " \u2026";
}

// The declarations that depend on the layer's place in the tree, and whether it is a laid-out child.
struct Place {
    std::string declarations;
    bool flow_child = false;
    // The rotation of a free layer: a layer's own rule has it from its layout code, a wrapper needs it here.
    std::string rotation;
};

// Gives the CSS keyword; values other than center and max count as start.
std::string_view self_alignment(model::CellAlign a) {
    switch (a) {
        case model::CellAlign::center:
            return "center";
        case model::CellAlign::max:
            return "end";
        default:
            return "start";
    }
}

// The cell a grid's child takes, as the design places it (auto-placed children included), and its
// alignment in the cell: a filling child stretches, others follow their own or the grid's alignment.
std::string grid_cell_declarations(MarkupWriter& w, const model::Node& grid, const model::Node& child) {
    // The first child asked about fills the cache for the whole grid, because automatic placement
    // depends on all the flow children together. Its siblings then only look themselves up.
    if (auto it = w.grid_cells.find(child.id); it != w.grid_cells.end()) return it->second;
    const model::AutoLayout& l = *grid.layout;
    // The grid's main alignment is the default across the columns, its cross alignment the default
    // down the rows. Values other than center and max, such as spaceBetween, count as min.
    const model::CellAlign h = l.main_align == model::MainAlign::center ? model::CellAlign::center
                               : l.main_align == model::MainAlign::max  ? model::CellAlign::max
                                                                        : model::CellAlign::min;
    const model::CellAlign v = l.cross_align == model::CrossAlign::center ? model::CellAlign::center
                               : l.cross_align == model::CrossAlign::max  ? model::CellAlign::max
                                                                          : model::CellAlign::min;
    const std::vector<model::NodeId> flow = layout::flow_child_ids(*w.document, grid.id);
    for (const layout::GridPlacement& p : layout::place_grid_items(*w.document, l, flow).items) {
        const model::Node* c = w.document->nodes.find(p.node);
        if (!c) continue;
        auto line = [](std::size_t start, std::size_t span) {
            // Placement counts from 0 and CSS grid lines from 1, and a span of one is left unsaid.
            // Start 1 with span 2 gives "2 / span 2", start 0 with span 1 gives "1".
            return base::format_uint(start + 1) + (span > 1 ? " / span " + base::format_uint(span) : "");
        };
        std::string d = "grid-column: " + line(p.column, p.column_span) +
                        ";\ngrid-row: " + line(p.row, p.row_span) + ";\n";
        const model::ChildLayout& cl = *c->child_layout;
        const bool fill_h = cl.sizing_h == model::Sizing::fill, fill_v = cl.sizing_v == model::Sizing::fill;
        d +=
            "justify-self: " + std::string(fill_h ? "stretch" : self_alignment(cl.grid_align_h.value_or(h))) +
            ";\n";
        d += "align-self: " + std::string(fill_v ? "stretch" : self_alignment(cl.grid_align_v.value_or(v))) +
             ";\n";
        w.grid_cells[p.node] = std::move(d);
    }
    // A child the placement did not cover gets an empty entry here, and so no cell declarations.
    return w.grid_cells[child.id];
}

Place place_declarations(MarkupWriter& w, const model::Node& n) {
    Place out;
    // The code starts at the root, so the root's own place in the document does not matter. Being
    // positioned, it is what its absolutely placed children measure from.
    if (w.root && *w.root == n.id) {
        out.declarations = "position: relative;\n";
        return out;
    }
    const model::Node* parent = n.parent ? w.document->nodes.find(*n.parent) : nullptr;
    // The grid case has to come before the general one, since a grid has a layout too but flex
    // declarations have no effect on its items. An absolute child skips both and gets the free
    // placement at the end.
    if (parent && has_auto_layout(*parent) && !n.child_layout->absolute &&
        parent->layout->mode == model::LayoutMode::grid) {
        out.flow_child = true;
        out.declarations = grid_cell_declarations(w, *parent, n);
        return out;
    }
    if (parent && has_auto_layout(*parent) && !n.child_layout->absolute) {
        out.flow_child = true;
        // The axes follow the parent's direction: in a vertical parent sizing_v decides about
        // growing and sizing_h about stretching, otherwise the other way round.
        const bool vertical = parent->layout->mode == model::LayoutMode::vertical;
        const model::Sizing main = vertical ? n.child_layout->sizing_v : n.child_layout->sizing_h;
        const model::Sizing cross = vertical ? n.child_layout->sizing_h : n.child_layout->sizing_v;
        // A basis of zero lets the filling children share the space equally instead of starting
        // from the size of their content.
        if (main == model::Sizing::fill) out.declarations += "flex: 1 1 0;\n";
        // The design never squeezes a child that does not fill: neither may the browser. An instance
        // of a component is left to its own root, so that it needs no wrapper of its own.
        else if (!model::is_kind<model::Instance>(n.kind) || !component_language(w))
            out.declarations += "flex-shrink: 0;\n";
        // A child that fills across up to its maximum is as wide as written and placed by the parent's
        // alignment: a stretch would put it at the start instead.
        const auto& cl = *n.child_layout;
        // Across a vertical parent lies the width, so there the maximum width counts, otherwise
        // the maximum height.
        const bool capped = vertical ? cl.max_w.has_value() : cl.max_h.has_value();
        if (cross == model::Sizing::fill && !capped) out.declarations += "align-self: stretch;\n";
        return out;
    }
    // The design measures from the parent's edge, a browser from inside its border.
    const auto [border_left, border_top] =
        parent ? css_page_border_left_top(*parent) : std::pair<double, double>{0, 0};
    // An offset of 20 in a parent with a left border of 1 gives "left: 19px". Without a parent
    // nothing is subtracted.
    out.declarations = "position: absolute;\nleft: " + number_text(n.transform.e - border_left) +
                       "px;\ntop: " + number_text(n.transform.f - border_top) + "px;\n";
    // In a rotation a is the cosine and b the sine, as in the CSS matrix, so a = 0 with b = 1
    // gives 90 degrees. A half turn of 180 is written as -180, which looks the same.
    double angle = std::atan2(n.transform.b, n.transform.a) * 180.0 / std::numbers::pi;
    if (std::abs(angle) < 1e-9) angle = 0;
    if (angle >= 180) angle -= 360;
    // The origin has to be set because left and top place the top left corner, while a browser
    // turns around the centre by default. Angles that are not finite give no rotation.
    if (std::isfinite(angle) && std::abs(angle) > 0.01)
        out.rotation = "transform: rotate(" + number_text(angle) + "deg);\ntransform-origin: top left;\n";
    return out;
}

// One step of the walk: a layer to write, or text to write once its children are done.
struct Step {
    model::NodeId id = 0;
    // Layer names with counters, such as "/Card#0/Icon#1". They identify the same layer in several
    // variants, where the ids differ.
    std::string path;
    std::size_t depth = 0;
    bool wrapped = false;             // the visibility condition is already open
    std::optional<std::string> text;  // a closing line instead of a layer
};

// The children to write, in order, with their paths.
std::vector<std::pair<model::NodeId, std::string>> written_children(const MarkupWriter& w,
                                                                    const model::Node& n,
                                                                    const std::string& path) {
    std::vector<std::pair<model::NodeId, std::string>> out;
    // How often each name has come up among the children written so far; the views borrow the
    // names from the document.
    std::vector<std::pair<std::string_view, std::size_t>> seen;
    for (model::NodeId c : n.children) {
        if (out.size() >= kMaxChildren) break;
        const model::Node* child = w.document->nodes.find(c);
        if (!child) continue;
        // A hidden layer is kept when a property controls its visibility, since the written
        // component may still show it.
        if (!child->visible && !referenced_prop(w, *child, "visible")) continue;
        std::size_t count = 0;
        auto it =
            std::find_if(seen.begin(), seen.end(), [&](const auto& s) { return s.first == child->name; });
        if (it == seen.end())
            seen.emplace_back(child->name, 1);
        else
            count = it->second++;
        // The counter runs separately for each name, so two children named "Icon" become "Icon#0"
        // and "Icon#1", and a new sibling of another name does not shift them.
        out.emplace_back(c, path + "/" + child->name + "#" + std::to_string(count));
    }
    return out;
}

void push_children(std::vector<Step>& stack, const MarkupWriter& w, const model::Node& n,
                   const std::string& path, std::size_t depth) {
    auto kids = written_children(w, n, path);
    // The stack hands out the last step first, so the children go on in reverse to be written in
    // order.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        stack.push_back(Step{it->first, std::move(it->second), depth, false, std::nullopt});
}

std::string prop_expression(const MarkupWriter& w, const CodeProp& p) {
    // React code keeps the parameter's spelling; Rust code takes it in snake case.
    return react(w) ? p.param : snake_identifier(p.param);
}

}  // namespace

std::string css_reset_rules(const std::string& root_class) {
    const std::string c = "." + root_class;
    // With border-box a written width includes padding and border. The margin rule names the root
    // as well, because a text layer at the root is itself a paragraph.
    return c + ", " + c + " *, " + c + " *::before, " + c + " *::after {\n  box-sizing: border-box;\n}\n" +
           "p" + c + ", " + c + " p {\n  margin: 0;\n}\n";
}

std::string markup_indent(CodeLanguage language, std::size_t depth) {
    return std::string(depth * (language == CodeLanguage::React ? 2 : 4), ' ');
}

void append_css_rule(MarkupWriter& writer, std::string path, std::string class_name,
                     std::string declarations) {
    // Keeps the rule twice: as indented text in the stylesheet, and raw with its path in `rules`,
    // where component_markup_and_styles compares variants line by line.
    writer.stylesheet += "." + class_name + " {\n";
    std::size_t start = 0;
    // A line feed at the end leaves nothing after it, so it adds no empty line.
    while (start < declarations.size()) {
        std::size_t lf = declarations.find('\n', start);
        if (lf == std::string::npos) lf = declarations.size();
        std::string_view line(declarations.data() + start, lf - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        writer.stylesheet += "  ";
        writer.stylesheet.append(line);
        writer.stylesheet += '\n';
        start = lf + 1;
    }
    writer.stylesheet += "}\n";
    // The strings may be moved only now, because the loop above reads the declarations through
    // views.
    writer.rules.push_back({std::move(path), std::move(class_name), std::move(declarations)});
}

void emit_node_markup(MarkupWriter& w, model::NodeId layer, const std::string& path, std::size_t depth) {
    if (!w.document) return;
    // Set only when still empty, so a writer already in use keeps its root and the depth its limit
    // is measured from.
    if (!w.root) w.root = layer;
    if (!w.base_depth) w.base_depth = depth;
    const model::Document& doc = *w.document;
    // An explicit stack instead of recursion, so a deep tree does not use up the call stack.
    // Closing text waits beneath the layers it encloses.
    std::vector<Step> stack;
    stack.push_back(Step{layer, path, depth, false, std::nullopt});
    while (!stack.empty()) {
        // The step is moved out before anything else is pushed, since a push may reallocate the
        // stack.
        Step step = std::move(stack.back());
        stack.pop_back();
        const std::string ind = markup_indent(w.language, step.depth);
        if (step.text) {
            w.markup += ind + *step.text + "\n";
            continue;
        }
        const model::Node* n = doc.nodes.find(step.id);
        if (!n) continue;
        const bool is_root = *w.root == n->id;
        // Wrappers count as well: a visibility condition moves its layer one level deeper. A layer
        // exactly at the limit is still written; past it the comment replaces the layer, its rule
        // and its children.
        if (step.depth > *w.base_depth + kMaxCodeDepthBelowBase) {
            w.markup += ind + depth_comment(w, n->name) + "\n";
            continue;
        }
        // Opens the condition, queues its closing text and above that the same layer one level
        // deeper. `wrapped` keeps the second visit from opening the condition again, which would
        // never end. The root is written without a condition.
        if (!step.wrapped && !is_root && component_language(w)) {
            if (const CodeProp* p = referenced_prop(w, *n, "visible")) {
                w.markup +=
                    ind + "{" + prop_expression(w, *p) + (react(w) ? " && (" : ".then(|| view! {") + "\n";
                stack.push_back(Step{0, {}, step.depth, false, std::string(react(w) ? ")}" : "})}")});
                stack.push_back(Step{step.id, std::move(step.path), step.depth + 1, true, std::nullopt});
                continue;
            }
        }
        // Class name: the preset root class goes to the first element written.
        std::string cls;
        // The preset name is recorded too, so that the names taken are complete when later layers
        // get theirs.
        if (is_root && w.root_class) {
            cls = *w.root_class;
            w.class_names.record(cls);
        } else {
            cls = css_class_name(n->name, w.class_names);
        }
        w.root_class.reset();
        const std::string attrs = is_root ? w.root_attributes : std::string();
        const std::string open_tag = "<" + std::string(model::is_kind<model::Text>(n->kind) ? "p" : "div") +
                                     " " + std::string(class_attribute(w)) + "=\"" + cls + "\"" + attrs + ">";
        const Place place = place_declarations(w, *n);

        // A nested instance becomes a use of its component instead of its layers spelled out. The
        // root is excepted, being the layer whose own code is asked for. Html has no components
        // and goes on to the plain element below.
        if (model::is_kind<model::Instance>(n->kind) && component_language(w) && !is_root) {
            std::optional<std::string> inner;
            // Placement goes on a div around the usage. When there is nothing to place, the div
            // and its rule are left out and the usage stays at the layer's own depth.
            const std::string wrapper = place.declarations + place.rotation;
            const std::size_t inner_depth = wrapper.empty() ? step.depth : step.depth + 1;
            if (const CodeProp* p = referenced_prop(w, *n, "mainComponent")) {
                // With a swap property the caller supplies the content, so the property's
                // expression is written instead of a fixed component.
                if (p->kind == CodePropKind::instanceSwap)
                    inner = markup_indent(w.language, inner_depth) + "{" +
                            (react(w) ? p->param : snake_identifier(p->param) + ".run()") + "}\n";
            }
            // When this gives none, the instance falls through and is written like an ordinary
            // layer.
            if (!inner) inner = instance_usage(doc, n->id, w.language, inner_depth, UsageHost{&w, nullptr});
            if (inner) {
                if (wrapper.empty()) {
                    w.markup += *inner;
                } else {
                    append_css_rule(w, step.path, cls, wrapper);
                    w.markup += ind + "<div " + std::string(class_attribute(w)) + "=\"" + cls + "\">\n" +
                                *inner + ind + "</div>\n";
                }
                continue;
            }
        }

        const bool text = model::is_kind<model::Text>(n->kind);
        // Only text and auto layouts have content to take their size from; for other layers both
        // hug flags stay false.
        const bool hug_able = text || has_auto_layout(*n);
        std::string decls = place.declarations;
        decls += css_layout_code(doc, *n, w.custom_properties,
                                 hug_able && n->child_layout->sizing_h == model::Sizing::hug,
                                 hug_able && n->child_layout->sizing_v == model::Sizing::hug, true);
        // The children of a layer without auto layout are placed absolutely and need a positioned
        // parent to measure from. The root and free layers are positioned already, a flow child is
        // not.
        if (place.flow_child && !has_auto_layout(*n) && !n->children.empty())
            decls += "position: relative;\n";
        // The rule is added before the children are visited, so a parent's rule comes ahead of
        // theirs in the stylesheet.
        append_css_rule(w, step.path, cls, std::move(decls));

        if (const auto* t = std::get_if<model::Text>(&n->kind)) {
            std::string content;
            // Where a property drives the text, its expression takes the place of the layer's
            // characters. Html gets the characters in any case.
            const CodeProp* p = component_language(w) ? referenced_prop(w, *n, "characters") : nullptr;
            if (p)
                content = react(w) ? "{" + p->param + "}" : "{" + snake_identifier(p->param) + ".clone()}";
            else
                content = text_content(w, (*t)->characters);
            w.markup += ind + open_tag + content + "</p>\n";
            continue;
        }
        if (const CodeProp* p = component_language(w) ? referenced_prop(w, *n, "slot") : nullptr;
            p && p->kind == CodePropKind::slot) {
            const std::string inner_ind = markup_indent(w.language, step.depth + 1);
            // A slot without layers to write has no default content, so the property alone fills
            // the element.
            if (written_children(w, *n, step.path).empty()) {
                w.markup +=
                    ind + open_tag + "{" +
                    (react(w) ? p->param : snake_identifier(p->param) + ".as_ref().map(|c| c.run())") +
                    "}</div>\n";
                continue;
            }
            // Otherwise the slot's layers are the default, used when the caller passes nothing.
            // JSX needs them inside one fragment, as an expression can hold only a single element.
            if (react(w)) {
                w.markup += ind + "{" + p->param + " ?? (\n" + inner_ind + "<>\n";
                // Queued outermost first: the children come off the stack, then the end of the
                // fragment, then this.
                stack.push_back(Step{0, {}, step.depth, false, std::string(")}")});
                stack.push_back(Step{0, {}, step.depth + 1, false, std::string("</>")});
                push_children(stack, w, *n, step.path, step.depth + 2);
            } else {
                w.markup += ind + "{match &" + snake_identifier(p->param) +
                            " { Some(c) => c.run(), None => view! {\n";
                // The call to into_any gives the default the same type as the other arm, which
                // Rust requires of a match.
                stack.push_back(Step{0, {}, step.depth, false, std::string("}.into_any() }}")});
                push_children(stack, w, *n, step.path, step.depth + 1);
            }
            continue;
        }
        w.markup += ind + open_tag + "\n";
        // Pushed before the children and so taken off after them, at this layer's own indent.
        stack.push_back(Step{0, {}, step.depth, false, std::string("</div>")});
        push_children(stack, w, *n, step.path, step.depth + 1);
    }
}

ComponentMarkup component_markup_and_styles(const model::Document& doc, const ComponentCodeModel& model,
                                            CodeLanguage language) {
    ComponentMarkup out;
    // A set the document cannot find counts as none: the component then gives the root its class
    // name, and no variant rules are written.
    const model::Node* set = model.set ? doc.nodes.find(*model.set) : nullptr;
    const model::Node* root = set ? set : doc.nodes.find(model.component);
    std::vector<std::string> used;
    out.root_class = css_class_name(root ? std::string_view(root->name) : std::string_view(), used);

    std::vector<std::string> attr_used;
    std::vector<std::pair<const CodeProp*, std::string>> attributes;
    std::string root_attributes;
    for (const CodeProp& p : model.props) {
        // Variant properties become data attributes on the root, which the variant rules further
        // down select on. Properties of other kinds add none.
        if (p.kind != CodePropKind::variant) continue;
        std::string attr = "data-" + css_class_name(p.name, attr_used);
        if (language == CodeLanguage::React)
            root_attributes += " " + attr + "={" + p.param + "}";
        else
            root_attributes += " " + attr + "={" + snake_identifier(p.param) + ".as_str()}";
        // The pointer leads into the model's list, which stays unchanged for the length of this
        // call.
        attributes.emplace_back(&p, std::move(attr));
    }

    // A fresh writer for each render, so the root, the base depth and the paths start anew and the
    // rules of two renders can be compared.
    auto render = [&](model::NodeId component) {
        MarkupWriter w;
        w.document = &doc;
        w.language = language;
        w.root_class = out.root_class;
        w.root_attributes = root_attributes;
        w.model = &model;
        emit_node_markup(w, component, "", 2);
        return w;
    };
    MarkupWriter def = render(model.component);
    // Only the markup is moved out; the rules, stylesheet and custom properties of `def` are still
    // read below.
    out.markup = std::move(def.markup);

    std::string variant_rules;
    if (set) {
        std::size_t handled = 0;
        for (model::NodeId c : set->children) {
            if (handled >= kMaxVariantRules) break;
            const model::Node* v = doc.nodes.find(c);
            // The default component is the base of the comparison, not a variant of it. Children
            // skipped here do not count towards the limit.
            if (!v || !model::is_kind<model::Component>(v->kind) || c == model.component) continue;
            ++handled;
            const auto pairs = variant_pairs(v->name);
            std::string suffix;
            // Builds the condition for this variant, such as [data-size="large"]. A property the
            // variant's name gives no value for adds no condition.
            for (const auto& [prop, attr] : attributes) {
                const std::string* value = nullptr;
                for (const auto& pr : pairs)
                    if (pr.first == prop->name) value = &pr.second;
                if (!value) continue;
                std::string escaped;
                // A quote or a backslash would end or change the quoted CSS string, so each gets a
                // backslash in front.
                for (char ch : *value) {
                    if (ch == '"' || ch == '\\') escaped += '\\';
                    escaped += ch;
                }
                suffix += "[" + attr + "=\"" + escaped + "\"]";
            }
            // The variant is rendered in full just for its rules; its markup is dropped, as one
            // markup serves all variants.
            const MarkupWriter scratch = render(c);
            for (const CssRule& rule : scratch.rules) {
                // Pairs the layers of the two renders by path. Both roots have the empty path and
                // so find each other. A layer without a partner in the default has no element in
                // the markup and is skipped.
                auto match = std::find_if(def.rules.begin(), def.rules.end(),
                                          [&](const CssRule& r) { return r.path == rule.path; });
                if (match == def.rules.end()) continue;
                // Views into the default's declarations, which do not change while they are in
                // use.
                std::vector<std::string_view> base_lines;
                for (std::size_t s = 0; s < match->declarations.size();) {
                    std::size_t lf = match->declarations.find('\n', s);
                    if (lf == std::string::npos) lf = match->declarations.size();
                    base_lines.push_back(std::string_view(match->declarations).substr(s, lf - s));
                    s = lf + 1;
                }
                std::string changed;
                for (std::size_t s = 0; s < rule.declarations.size();) {
                    std::size_t lf = rule.declarations.find('\n', s);
                    if (lf == std::string::npos) lf = rule.declarations.size();
                    std::string_view line = std::string_view(rule.declarations).substr(s, lf - s);
                    // Whole lines are compared. If the default has "width: 100px;" and "height:
                    // 40px;" and the variant has "width: 120px;" and "height: 40px;", only the
                    // width line is kept.
                    if (std::find(base_lines.begin(), base_lines.end(), line) == base_lines.end())
                        changed += "  " + std::string(line) + "\n";
                    s = lf + 1;
                }
                // A layer styled as in the default needs no rule.
                if (changed.empty()) continue;
                variant_rules += "." + out.root_class + suffix;
                if (!rule.path.empty()) variant_rules += " ." + rule.class_name;
                variant_rules += " {\n" + changed + "}\n";
            }
        }
    }
    // Between CSS rules of equal weight the later one wins, so the reset goes first and the
    // variants' changes go last.
    out.css = css_reset_rules(out.root_class) + css_root_block(def.custom_properties) + def.stylesheet +
              variant_rules;
    return out;
}

}  // namespace brendosta::engine
