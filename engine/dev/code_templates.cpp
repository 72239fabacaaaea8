#include "engine/dev/code_templates.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/gcc_warnings.h"
#include "base/unicode.h"
#include "engine/components/component_properties.h"
#include "engine/dev/code_connect.h"
#include "engine/dev/code_links.h"
#include "engine/dev/code_names.h"

namespace brendosta::engine {

namespace {

bool is_white(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trimmed(std::string_view text) {
    return base::trim_white_space(text);
}

bool is_control(char32_t c) {
    return c <= 0x1F || (c >= 0x7F && c <= 0x9F);
}

void append_literal(std::vector<TemplatePiece>& pieces, std::string_view text) {
    if (text.empty()) return;
    if (!pieces.empty())
        if (auto* last = std::get_if<TemplateLiteral>(&pieces.back())) {
            last->text += text;
            return;
        }
    pieces.push_back(TemplateLiteral{std::string(text)});
}

// The then and else texts of `? "a" : "b"` after the question mark; none when the shape is wrong.
std::optional<std::pair<std::string, std::string>> conditional_texts(std::string_view rest) {
    std::size_t i = 0;
    auto skip = [&] {
        while (i < rest.size() && is_white(rest[i]))
            ++i;
    };
    auto quoted = [&]() -> std::optional<std::string> {
        skip();
        if (i >= rest.size() || rest[i] != '"') return std::nullopt;
        const std::size_t close = rest.find('"', i + 1);
        if (close == std::string_view::npos) return std::nullopt;
        std::string text(rest.substr(i + 1, close - i - 1));
        i = close + 1;
        return text;
    };
    auto then_text = quoted();
    if (!then_text) return std::nullopt;
    skip();
    if (i >= rest.size() || rest[i] != ':') return std::nullopt;
    ++i;
    auto else_text = quoted();
    if (!else_text) return std::nullopt;
    skip();
    if (i != rest.size()) return std::nullopt;
    return std::pair{std::move(*then_text), std::move(*else_text)};
}

const CodeProp* find_prop(const ComponentCodeModel& model, std::size_t n, std::string_view name) {
    for (std::size_t i = 0; i < n; ++i)
        if (model.props[i].name == name || model.props[i].param == name) return &model.props[i];
    return nullptr;
}

std::string connected_use(std::string_view name, CodeLanguage language) {
    switch (language) {
        case CodeLanguage::Leptos:
            return fmt::format("|| view! {{ <{} /> }}", name);
        case CodeLanguage::SwiftUI:
            return fmt::format("{}()", name);
        case CodeLanguage::Compose:
            return fmt::format("{{ {}() }}", name);
        default:
            return fmt::format("<{} />", name);
    }
}

std::string value_code(const model::Document& doc, const ComponentCodeModel& model, const CodeProp& prop,
                       const json::Json& value, CodeLanguage language) {
    if (prop.kind == CodePropKind::instanceSwap) {
        if (auto id = json_node_id(value))
            if (const model::CodeLink* link = code_link_for(doc, *id, language))
                return connected_use(link->name, language);
    }
    return prop_value_literal(doc, model, prop, value, language);
}

std::string indented_lines(std::string_view out, std::string_view indent) {
    std::string result;
    result.reserve(out.size() + out.size() / 8);
    std::size_t start = 0;
    while (start < out.size()) {
        std::size_t end = out.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? out.size() : end + 1;
        if (end == std::string_view::npos) end = out.size();
        std::string_view line = out.substr(start, end - start);
        if (next != end && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty()) {
            result += indent;
            result += line;
        }
        result += '\n';
        start = next;
    }
    return result;
}

bool ascii_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool ascii_digit(char c) {
    return c >= '0' && c <= '9';
}

bool valid_code_name(std::string_view name) {
    if (name.empty() || name.size() > kMaxCodeNameChars) return false;
    if (!(ascii_letter(name[0]) || name[0] == '_' || name[0] == '$')) return false;
    return std::all_of(name.begin() + 1, name.end(), [](char c) {
        return ascii_letter(c) || ascii_digit(c) || c == '_' || c == '$' || c == '.';
    });
}

bool valid_import_path(std::string_view path, CodeLanguage language) {
    if (base::char_count(path) > kMaxImportPathChars) return false;
    if (language == CodeLanguage::React) {
        std::size_t pos = 0;
        while (auto c = base::next_char(path, pos))
            if (is_control(*c) || *c == U'"' || *c == U'\\') return false;
        return true;
    }
    const char extra = language == CodeLanguage::Leptos ? ':' : '.';
    return std::all_of(path.begin(), path.end(),
                       [&](char c) { return ascii_letter(c) || ascii_digit(c) || c == '_' || c == extra; });
}

std::string import_path_message(CodeLanguage language) {
    switch (language) {
        case CodeLanguage::React:
            return fmt::format("importPath: a module path without quotes, up to {} characters",
                               kMaxImportPathChars);
        case CodeLanguage::Leptos:
            return fmt::format(
                "importPath: a Rust module path (letters, digits, _ and ::), up to {} characters",
                kMaxImportPathChars);
        default:
            return fmt::format(
                "importPath: a module or package name (letters, digits, _ and .), up to {} characters",
                kMaxImportPathChars);
    }
}

// Why a template text is refused, each reason in its own words; none when it is taken.
std::optional<std::string> template_text_problem(std::string_view text) {
    if (trimmed(text).empty()) return std::string("template: the snippet is empty");
    std::size_t count = 0;
    std::size_t pos = 0;
    while (auto c = base::next_char(text, pos)) {
        if (++count > kMaxTemplateChars)
            return fmt::format("template: the snippet, up to {} characters", kMaxTemplateChars);
        if (is_control(*c) && *c != U'\t' && *c != U'\n' && *c != U'\r')
            return fmt::format(
                "template: the snippet holds the control character U+{:04X} (only tabs and line breaks are "
                "taken)",
                static_cast<std::uint32_t>(*c));
    }
    return std::nullopt;
}

}  // namespace

bool is_template_property_name(std::string_view name) {
    if (name.empty()) return false;
    std::size_t count = 0;
    std::size_t pos = 0;
    while (auto c = base::next_char(name, pos)) {
        if (++count > 100) return false;
        if (*c == U' ' || *c == U'_' || *c == U'-' || *c == U'.' || *c == U'/') continue;
        if (*c == U'\uFFFD' || !(base::is_alphabetic(*c) || base::is_numeric(*c))) return false;
    }
    return true;
}

tl::expected<std::vector<TemplatePiece>, std::string> parse_code_template(std::string_view text) {
    std::vector<TemplatePiece> pieces;
    std::string_view rest = text;
    // Where the next "}" lies (from the start of `text`); none further on once one search failed.
    std::size_t close_at = 0;
    bool no_close = false;
    while (!rest.empty()) {
        const std::size_t open = rest.find('{');
        if (open == std::string_view::npos) {
            append_literal(pieces, rest);
            break;
        }
        append_literal(pieces, rest.substr(0, open));
        const std::string_view after = rest.substr(open + 1);
        const std::size_t after_at = static_cast<std::size_t>(after.data() - text.data());
        if (!no_close && close_at < after_at) {
            close_at = text.find('}', after_at);
            if (close_at == std::string_view::npos) no_close = true;
        }
        if (no_close) {
            append_literal(pieces, "{");
            rest = after;
            continue;
        }
        const std::string_view inner = after.substr(0, close_at - after_at);
        if (inner.find('{') != std::string_view::npos) {
            append_literal(pieces, "{");
            rest = after;
            continue;
        }
        const std::string_view body = trimmed(inner);
        const std::size_t question = body.find('?');
        if (question != std::string_view::npos) {
            if (body.find('"', question + 1) == std::string_view::npos) {
                append_literal(pieces, "{");
                rest = after;
                continue;
            }
            const std::string_view name = trimmed(body.substr(0, question));
            auto texts = conditional_texts(body.substr(question + 1));
            if (!texts || !is_template_property_name(name))
                return tl::unexpected(fmt::format("write {{{} ? \"a\" : \"b\"}}", name));
            pieces.push_back(TemplateConditional{std::string(name), std::move(texts->first),
                                                 std::move(texts->second), std::string(inner)});
            rest = after.substr(inner.size() + 1);
            continue;
        }
        if (is_template_property_name(body)) {
            pieces.push_back(TemplatePlaceholder{std::string(body), std::string(inner)});
            rest = after.substr(inner.size() + 1);
        } else {
            append_literal(pieces, "{");
            rest = after;
        }
    }
    return pieces;
}

bool template_value_is_true(const json::Json& value) {
    if (value.is_null()) return false;
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number_unsigned()) return value.get<std::uint64_t>() != 0;
    if (value.is_number_integer()) return value.get<std::int64_t>() != 0;
    if (value.is_number_float()) return !(value.get<double>() == 0.0);
    if (value.is_string()) {
        std::string lowered;
        for (char c : value.get_ref<const std::string&>())
            lowered += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        return !(lowered.empty() || lowered == "0" || lowered == "no" || lowered == "off" ||
                 lowered == "none" || lowered == "false");
    }
    return true;
}

std::string render_code_template(const model::Document& doc, const ComponentCodeModel& model,
                                 const InstanceValues& values, std::string_view templ, CodeLanguage language,
                                 std::string_view indent) {
    tl::expected<std::vector<TemplatePiece>, std::string> parsed = tl::unexpected(std::string());
    if (templ.size() <= kMaxEvaluatedTemplateBytes) parsed = parse_code_template(templ);
    if (!parsed) return indented_lines(templ, indent);
    const std::size_t n = std::min(model.props.size(), values.size());
    const bool braces = language == CodeLanguage::React || language == CodeLanguage::Leptos;
    std::string out;
    for (const TemplatePiece& piece : *parsed) {
        if (const auto* literal = std::get_if<TemplateLiteral>(&piece)) {
            out += literal->text;
        } else if (const auto* holder = std::get_if<TemplatePlaceholder>(&piece)) {
            const CodeProp* prop = find_prop(model, n, holder->name);
            if (prop == nullptr) {
                out += '{';
                out += holder->raw;
                out += '}';
                continue;
            }
            const json::Json& value = values[static_cast<std::size_t>(prop - model.props.data())].second;
            const std::string code = value_code(doc, model, *prop, value, language);
            const bool wrap = braces && !out.empty() && out.back() == '=' &&
                              (!code.starts_with('"') || code.find('\\') != std::string::npos);
            if (wrap) out += '{';
            out += code;
            if (wrap) out += '}';
        } else {
            const auto& cond = std::get<TemplateConditional>(piece);
            const CodeProp* prop = find_prop(model, n, cond.name);
            if (prop == nullptr) {
                out += '{';
                out += cond.raw;
                out += '}';
                continue;
            }
            const json::Json& value = values[static_cast<std::size_t>(prop - model.props.data())].second;
            out += template_value_is_true(value) ? cond.then_text : cond.else_text;
        }
    }
    return indented_lines(out, indent);
}

std::string code_link_import_line(const model::CodeLink& link, CodeLanguage language) {
    if (link.import_path.empty()) return {};
    const std::string_view name = link.name;
    const std::string_view head = name.substr(0, name.find('.'));
    switch (language) {
        case CodeLanguage::React:
            return fmt::format("import {{ {} }} from {};", head, json_string_literal(link.import_path));
        case CodeLanguage::Leptos:
            return fmt::format("use {}::{};", link.import_path, head);
        default:
            return fmt::format("import {}", link.import_path);
    }
}

std::optional<std::string> code_link_snippet(const model::Document& doc, model::NodeId layer,
                                             CodeLanguage language, const model::CodeLink& link) {
    const model::Node* n = doc.nodes.find(layer);
    if (n == nullptr) return std::nullopt;
    std::optional<model::NodeId> component;
    if (model::is_kind<model::Component>(n->kind)) {
        component = layer;
    } else if (const auto* inst = std::get_if<model::Instance>(&n->kind)) {
        const model::Node* main = doc.nodes.find(inst->component);
        if (main == nullptr || !model::is_kind<model::Component>(main->kind)) return std::nullopt;
        component = inst->component;
    } else if (model::is_kind<model::ComponentSet>(n->kind)) {
        component = default_variant(doc, layer);
    }
    if (!component) return std::nullopt;
    const model::Node* c = doc.nodes.find(*component);
    if (c != nullptr && c->parent)
        if (const model::Node* set = doc.nodes.find(*c->parent);
            set != nullptr && model::is_kind<model::ComponentSet>(set->kind))
            component = default_variant(doc, set->id);
    if (!component) return std::nullopt;
    const std::optional<ComponentCodeModel> model = component_code_model(doc, *component);
    if (!model) return std::nullopt;
    std::optional<InstanceValues> values = instance_prop_values(doc, *n, *model);
    if (!values) {
        values.emplace();
        values->reserve(model->props.size());
        for (const CodeProp& p : model->props)
            values->emplace_back(p.name, p.default_);
    }
    std::string code = render_code_template(doc, *model, *values, link.template_, language, "");
    const std::string import = code_link_import_line(link, language);
    if (import.empty()) return code;
    return import + "\n\n" + code;
}

// g++ 12: impossible bounds and overlaps in inlined string copies.
PELTO_GCC12_QUIET_COPIES
std::string default_code_template(const std::vector<CodeProp>& props, std::string_view name,
                                  CodeLanguage language) {
    std::vector<const CodeProp*> passed;
    for (const CodeProp& p : props)
        if (p.kind != CodePropKind::slot) passed.push_back(&p);
    std::string out(name);
    switch (language) {
        case CodeLanguage::React:
        case CodeLanguage::Leptos:
            out.insert(0, "<");
            for (const CodeProp* p : passed)
                out += fmt::format(" {}={{{}}}",
                                   language == CodeLanguage::Leptos ? snake_identifier(p->param) : p->param,
                                   p->param);
            out += " />";
            return out;
        default: {
            const char* between = language == CodeLanguage::SwiftUI ? ": " : " = ";
            out += '(';
            for (std::size_t i = 0; i < passed.size(); ++i) {
                if (i > 0) out += ", ";
                out += fmt::format("{}{}{{{}}}", passed[i]->param, between, passed[i]->param);
            }
            out += ')';
            return out;
        }
    }
}
PELTO_GCC12_END

tl::expected<std::vector<std::string>, std::string> validate_code_link(const ComponentCodeModel& model,
                                                                       const model::CodeLink& link,
                                                                       CodeLanguage language) {
    if (!valid_code_name(link.name))
        return tl::unexpected(fmt::format(
            "name: the code component's name (letters, digits, _ $ and ., up to {})", kMaxCodeNameChars));
    if (!valid_import_path(link.import_path, language)) return tl::unexpected(import_path_message(language));
    if (auto problem = template_text_problem(link.template_)) return tl::unexpected(std::move(*problem));
    auto pieces = parse_code_template(link.template_);
    if (!pieces) return tl::unexpected(template_error_text(pieces.error()));
    std::vector<std::string> unknown;
    auto check = [&](const std::string& name) {
        if (find_prop(model, model.props.size(), name) != nullptr) return;
        if (std::find(unknown.begin(), unknown.end(), name) == unknown.end()) unknown.push_back(name);
    };
    for (const TemplatePiece& piece : *pieces) {
        if (const auto* holder = std::get_if<TemplatePlaceholder>(&piece)) check(holder->name);
        if (const auto* cond = std::get_if<TemplateConditional>(&piece)) check(cond->name);
    }
    return unknown;
}

}  // namespace brendosta::engine
