#include "mcp/prompts.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/unicode.h"
#include "json/print.h"
#include "mcp/tool_helpers.h"
#include "model/document.h"

namespace brendosta::mcp {
namespace {

// One placeholder of a template. The views point at string literals, so an entry owns no text and
// can be copied freely.
struct PromptArgument {
    // Also the placeholder's spelling: "screen" fills {screen} in the text, so the two must match
    // exactly.
    std::string_view name;
    std::string_view description;
    // Sent to clients in the listing, and checked in build_prompt when no usable value is given.
    bool required;
    // Used when the argument is missing or blank. The listing does not send it as a field, so the
    // description has to mention the default as well, and the two must be kept in step.
    std::optional<std::string_view> fallback;
};

struct PromptDef {
    std::string_view name;
    std::string_view title;
    std::string_view description;
    // In the order they are listed to clients and filled in.
    std::vector<PromptArgument> arguments;
    // Plain text, not a format string: the JSON examples inside keep single braces, and just the
    // exact {name} sequences are replaced.
    std::string_view text;
};

// Shared by the templates through {verify}. It begins with a blank line because the placeholder
// directly follows the last step's text.
constexpr std::string_view kVerifyParagraph =
    "\n\nVerify as you go: after each major step call inspect_document (or get_node on the frame) and check "
    "sizes, "
    "fills, layout and text; call screenshot at the end and look at it. Fix anything that is off before "
    "finishing, "
    "then report the ids of the frames you made.";

// Built on the first call and kept until the program ends, so references and pointers into the
// table stay valid between calls. Each entry gives name, title, description, arguments and text,
// in the order of the struct's fields.
const std::vector<PromptDef>& prompt_defs() {
    static const std::vector<PromptDef> defs = {
        {"mobile_screen",
         "Design a mobile screen",
         "Build one mobile app screen in a phone frame with auto layout, real text and a clear hierarchy.",
         {{"screen", "What the screen is, e.g. \"login\", \"settings\", \"order summary\"", true,
           std::nullopt},
          {"device", "Frame preset (default \"iPhone 16\"; see run_command frame.presets)", false,
           "iPhone 16"},
          {"brand_color", "Primary colour (default #3B5BDB)", false, "#3B5BDB"}},
         "Design a {screen} screen for a mobile app in Pelto.\n"
         "\n"
         "1. run_command frame.create {\"preset\": \"{device}\", \"x\": 0, \"y\": 0, \"name\": \"{screen}\"} "
         "and give "
         "it a white fill.\n"
         "2. set_properties on the frame: {\"layout\": \"vertical\", \"padding\": [64, 24, 32, 24], \"gap\": "
         "16, "
         "\"sizingV\": \"fixed\"}.\n"
         "3. Add content with create_node using parent = the frame id: a title (text, fontSize 28, fontStyle "
         "Bold), "
         "supporting text (fontSize 16, colour #555555), inputs or list rows (frames with layout horizontal, "
         "padding "
         "16, cornerRadius 12, stroke #E0E0E0, sizingH fill) and a primary button (frame, layout horizontal, "
         "mainAlign center, padding [14,24,14,24], cornerRadius 12, fill {brand_color}, sizingH fill, white "
         "Bold "
         "text inside).\n"
         "4. Keep spacing on an 8-point grid and text left-aligned.{verify}"},
        {"design_system",
         "Start a design system",
         "Create colour and text styles, Light/Dark colour variables, and a button component with variants.",
         {{"name", "Design system name (default \"Core\")", false, "Core"},
          {"primary", "Primary colour (default #3B5BDB)", false, "#3B5BDB"}},
         "Set up the \"{name}\" design system in Pelto.\n"
         "\n"
         "1. Variables: run_command variable.createCollection {\"name\": \"{name} colours\", \"modes\": "
         "[\"Light\", "
         "\"Dark\"]}, then variable.create for color/bg, color/fg and color/primary with values per mode "
         "({\"values\": {\"Light\": \u2026, \"Dark\": \u2026}}); primary is {primary} in Light.\n"
         "2. Paint styles: create a swatch rectangle per colour and run style.create {\"type\": \"paint\", "
         "\"name\": "
         "\"{name}/Primary\", \"from\": <id>}; text styles likewise from text layers (Heading 32 Bold, Body "
         "16 "
         "Regular, Caption 12).\n"
         "3. Button component: a frame with auto layout (horizontal, padding [12,20,12,20], cornerRadius 8, "
         "mainAlign center) containing a text \"Button\"; style.apply the primary paint style; "
         "component.create on "
         "it. Make a secondary variant (duplicate, outline style), then component.combineVariants on both.\n"
         "4. Bind the button fill to color/primary with variable.bind {\"ids\": [..], \"field\": \"fill\", "
         "\"variable\": <id>} and check both modes by variable.setMode on a frame.\n"
         "5. list_commands with filter \"style\" or \"variable\" shows the exact params.{verify}"},
        {"landing_page",
         "Design a landing page",
         "A desktop marketing page: nav, hero, feature grid, call to action and footer, all in auto layout.",
         {{"product", "What the page sells", true, std::nullopt},
          {"width", "Page width (default 1440)", false, "1440"},
          {"accent", "Accent colour (default #7048E8)", false, "#7048E8"}},
         "Design a landing page for {product} in Pelto.\n"
         "\n"
         "1. create_node a frame {\"type\": \"frame\", \"x\": 0, \"y\": 0, \"width\": {width}, \"height\": "
         "2400, "
         "\"name\": \"Landing\", \"props\": {\"fill\": \"#FFFFFF\", \"layout\": \"vertical\", \"gap\": 0}}.\n"
         "2. Sections are child frames with sizingH fill and their own auto layout: Nav (horizontal, "
         "spaceBetween, "
         "padding [20,80,20,80]); Hero (vertical, center, padding 120, gap 24: a 64px Bold headline, an 20px "
         "subhead, a CTA button filled {accent}); Features (horizontal, gap 32, padding 80: three cards with "
         "cornerRadius 16, padding 32, a soft dropShadow effect, title + body text, each sizingH fill); CTA "
         "band "
         "filled {accent} with white text; Footer (padding 40, small grey text).\n"
         "3. Use batch to apply repeated styling to several ids in one undo step.\n"
         "4. Finish with sizingV hug on the page frame so it fits its content.{verify}"},
        {"prototype_flow",
         "Wire a prototype flow",
         "Connect screens with click interactions, add a flow starting point and check it.",
         {{"screens", "Comma-separated screen names, in flow order (default \"Home, Details, Checkout\")",
           false, "Home, Details, Checkout"},
          {"transition",
           "Transition: instant|dissolve|smartAnimate|moveIn|push|slideIn (default smartAnimate)", false,
           "smartAnimate"}},
         "Build a clickable prototype in Pelto with these screens, in order: {screens}.\n"
         "\n"
         "1. If the frames don't exist, create one phone frame per screen (run_command frame.create "
         "{\"preset\": "
         "\"iPhone 16\", \u2026}) side by side 100 units apart, each with a title and a \"Next\" button (a "
         "frame with "
         "text inside).\n"
         "2. For each screen except the last, add an interaction on its button: run_command "
         "proto.interaction.add "
         "{\"id\": <button>, \"trigger\": {\"type\": \"onClick\"}, \"action\": {\"type\": \"navigate\", "
         "\"dest\": "
         "<next frame>}, \"transition\": {\"type\": \"{transition}\"}, \"durationMs\": 300}. Add a back "
         "button on "
         "later screens with {\"action\": {\"type\": \"back\"}}.\n"
         "3. run_command proto.flow.add {\"start\": <first frame>, \"name\": \"Main flow\"}.\n"
         "4. Check get_node on each button shows `interactions`, and inspect_document shows the page's "
         "`flows`.{verify}"},
    };
    return defs;
}

// Every occurrence of `from` replaced, refusing a result past the cap.
bool replace_all(std::string& text, std::string_view from, std::string_view to) {
    // An empty search string matches at every position without moving forward, so the loop below
    // would not end.
    if (from.empty()) return true;
    std::string out;
    std::size_t start = 0;
    // Searches the source text and builds the result apart from it, so inserted text is not
    // searched again. Replacing {name} by a value that itself contains {name} therefore ends after
    // one pass.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, start)) {
        out.append(text, start, at - start);
        out.append(to);
        start = at + from.size();
        // Checked after each replacement so that a long value for a placeholder used many times
        // stops early, before the full result has been built.
        if (out.size() > kMaxFilledPrompt) return false;
    }
    out.append(text, start);
    // The tail after the last match can pass the cap too. On refusal `text` is left as it was,
    // because the result is moved in only after this check.
    if (out.size() > kMaxFilledPrompt) return false;
    text = std::move(out);
    return true;
}

std::optional<std::string_view> resource_suffix(std::string_view uri, std::string_view prefix) {
    if (!uri.starts_with(prefix)) return std::nullopt;
    return uri.substr(prefix.size());
}

}  // namespace

// Lists the table without the template texts, which a client gets through build_prompt. The views
// are copied into strings because the JSON owns its text.
Json list_prompts() {
    Json prompts = Json::array();
    for (const auto& p : prompt_defs()) {
        Json args = Json::array();
        for (const auto& a : p.arguments)
            args.push_back(Json{{"name", std::string(a.name)},
                                {"description", std::string(a.description)},
                                {"required", a.required}});
        prompts.push_back(Json{{"name", std::string(p.name)},
                               {"title", std::string(p.title)},
                               {"description", std::string(p.description)},
                               {"arguments", std::move(args)}});
    }
    return Json{{"prompts", std::move(prompts)}};
}

// Finds the template, fills its placeholders one argument at a time and wraps the text as a single
// user message. Unknown prompts, missing required arguments and values of the wrong type are
// failures; surplus arguments only add warnings.
Outcome<Json> build_prompt(std::string_view name, const Json& arguments) {
    const PromptDef* def = nullptr;
    for (const auto& p : prompt_defs())
        if (p.name == name) def = &p;
    if (!def) {
        // The error lists the names that exist, so a client can correct itself without another
        // request.
        std::string names;
        for (const auto& p : prompt_defs())
            names += (names.empty() ? "" : ", ") + std::string(p.name);
        return failure(fmt::format("unknown prompt `{}` (have: {})", name, names));
    }
    // Null stands for no arguments at all, which is enough for a prompt whose arguments all have
    // fallbacks, such as design_system.
    if (!arguments.is_null() && !arguments.is_object())
        return failure("`arguments` must be an object of strings");

    std::string text(def->text);
    // Filled in before the arguments, so the word {verify} inside a client's value is left as
    // typed.
    replace_all(text, "{verify}", kVerifyParagraph);
    for (const auto& a : def->arguments) {
        std::string value;
        auto it = arguments.is_object() ? arguments.find(a.name) : arguments.end();
        // Absent, null and no arguments object are treated alike. The order of the tests matters,
        // since the iterator is looked at only once it is known to point at a member.
        const bool missing = !arguments.is_object() || it == arguments.end() || it->is_null();
        if (missing) {
            // The fallback is tried first, so an argument that has one cannot fail for being
            // missing. An optional one without a fallback would be filled with an empty string.
            if (a.fallback) {
                value = *a.fallback;
            } else if (a.required) {
                return failure(fmt::format("prompt `{}` needs argument `{}`", name, a.name));
            }
        } else if (it->is_string()) {
            const std::string& given = it->get_ref<const std::string&>();
            // A string of nothing but white space counts as not given. Trimming is for this test
            // alone: " login " is inserted with its spaces.
            if (!base::trim_white_space(given).empty()) {
                value = given;
            } else if (a.required) {
                // Here the required test comes before the fallback, the reverse of the missing
                // case: a blank value for a required argument is an error even if the table gives
                // it a default.
                return failure(fmt::format("prompt `{}` needs argument `{}`", name, a.name));
            } else if (a.fallback) {
                value = *a.fallback;
            }
        } else if (it->is_number()) {
            // Numbers are accepted for convenience, so a `width` of 1200 fills in as the text
            // 1200.
            value = json::json_to_compact_text(*it);
        } else {
            // Booleans, arrays and objects end up here, as they have no obvious form within a
            // sentence.
            return failure(fmt::format("argument `{}` must be a string", a.name));
        }
        // In the format string the doubled braces stand for literal ones, so "screen" gives
        // {screen}. The replacement covers each place the name occurs, and a refusal means the
        // filled text passed the cap.
        if (!replace_all(text, fmt::format("{{{}}}", a.name), value))
            return failure(fmt::format("prompt `{}` is too long after filling its arguments", name));
    }
    Json out{{"description", std::string(def->description)},
             {"messages",
              Json::array(
                  {Json{{"role", "user"}, {"content", Json{{"type", "text"}, {"text", std::move(text)}}}}})}};
    // An argument the prompt does not take is told, never refused, as a tool's is.
    if (arguments.is_object()) {
        // Collected once for both the membership test and the list in the warning.
        std::vector<std::string_view> taken;
        for (const auto& a : def->arguments)
            taken.push_back(a.name);
        Json warnings = Json::array();
        for (const auto& [key, value] : arguments.items()) {
            (void)value;
            if (std::find(taken.begin(), taken.end(), key) != taken.end()) continue;
            // For landing_page and a key `colour` this reads: landing_page has no argument
            // `colour` (it takes product, width, accent).
            warnings.push_back(taken.empty()
                                   ? fmt::format("{} has no argument `{}` (it takes none)", name, key)
                                   : fmt::format("{} has no argument `{}` (it takes {})", name, key,
                                                 fmt::join(taken, ", ")));
        }
        // The member is present only when there is something to tell.
        if (!warnings.empty()) out["warnings"] = std::move(warnings);
    }
    return out;
}

// Resources with a fixed address. Both strings must equal the ones read_resource compares with, or
// a client would be offered an address that is answered as not found.
Json list_resources() {
    return Json{{"resources",
                 Json::array({Json{{"uri", "pelto://document"},
                                   {"name", "document"},
                                   {"title", "Active document"},
                                   {"description",
                                    "The active document as JSON (current page's layer tree, pages, styles, "
                                    "selection, history), like inspect_document."},
                                   {"mimeType", "application/json"}},
                              Json{{"uri", "pelto://commands"},
                                   {"name", "commands"},
                                   {"title", "Command catalog"},
                                   {"description",
                                    "Every Pelto command with label, menu, shortcut and parameter docs."},
                                   {"mimeType", "application/json"}}})}};
}

// Addresses with a part for the client to fill in. {id} is sent literally, and read_resource
// recognises the result by the text before it.
Json list_resource_templates() {
    return Json{{"resourceTemplates",
                 Json::array({Json{{"uriTemplate", "pelto://node/{id}"},
                                   {"name", "node"},
                                   {"title", "Layer"},
                                   {"description", "One layer and its children (depth 2) as JSON."},
                                   {"mimeType", "application/json"}},
                              Json{{"uriTemplate", "pelto://command/{id}"},
                                   {"name", "command"},
                                   {"title", "Command"},
                                   {"description",
                                    "One command's label, menu path, shortcut and parameter docs, e.g. "
                                    "pelto://command/layout.add."},
                                   {"mimeType", "application/json"}}})}};
}

// Tries the fixed addresses, then the two prefixes. It keeps "no such thing" apart from "the
// backend failed", because handle_request answers them with different error codes.
ResourceOutcome read_resource(ControlBackend& backend, std::string_view uri) {
    // Turns a backend answer into a resource outcome for the addresses that always exist, where an
    // error can only be a failure and not a missing resource.
    auto from = [](Outcome<Json> r) -> ResourceOutcome {
        if (!r) return ResourceFailed{std::move(r.error())};
        return std::move(*r);
    };
    if (uri == "pelto://document")
        return from(backend.call("document.inspect", Json{{"depth", json::json_uint(8)}}));
    if (uri == "pelto://commands") return from(backend.call("engine.commands", Json::object()));
    if (auto rest = resource_suffix(uri, "pelto://node/")) {
        // An id that does not parse is answered as not found, without asking the backend.
        auto id = model::parse_node_id(*rest);
        if (!id) return ResourceNotFound{std::string(uri)};
        // Asks for the answer as JSON text, which is only re-indented before it is returned. That
        // is why this branch gives ResourceText and the others a JSON value.
        auto r =
            backend.call_text("node.get", Json{{"depth", json::json_uint(2)}, {"id", json::json_uint(*id)}});
        if (!r) {
            // A missing layer is recognised by the wording of the engine's error. If that wording
            // changes, it would be reported as a failure instead, so the two have to be changed
            // together.
            if (r.error().find("no such node") != std::string::npos)
                return ResourceNotFound{std::string(uri)};
            return ResourceFailed{std::move(r.error())};
        }
        // A missing layer can also be answered by a successful null, which is compared as exact
        // text because nothing has been parsed.
        if (*r == "null") return ResourceNotFound{std::string(uri)};
        return ResourceText{pretty_json_text(*r)};
    }
    if (auto rest = resource_suffix(uri, "pelto://command/")) {
        // Fetches the whole command list and searches it for the id, so one command costs as much
        // as the full catalogue. The comparison is exact and case-sensitive.
        auto r = backend.call("engine.commands", Json::object());
        if (!r) return ResourceFailed{std::move(r.error())};
        if (r->is_array())
            for (auto& e : *r)
                if (auto id = e.is_object() ? e.find("id") : e.end();
                    e.is_object() && id != e.end() && id->is_string() &&
                    id->get_ref<const std::string&>() == *rest)
                    return std::move(e);
        // Also the answer when the list is not an array or no entry carries the id.
        return ResourceNotFound{std::string(uri)};
    }
    // Any other address, one with an unknown scheme included, is not found and not a failure.
    return ResourceNotFound{std::string(uri)};
}

}  // namespace brendosta::mcp
