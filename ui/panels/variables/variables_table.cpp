/*
 * Supplies the small decisions and commands behind the variables table: how a name splits into
 * group and short name, which edits are open, and what is sent when one is made. The functions
 * keep no state; each reads the model objects it is given and returns a value or a Command for the
 * caller to run. add_mode_command takes its name from next_mode_name, so the two agree.
 */
#include "ui/panels/variables/variables_table.h"

#include <algorithm>

#include "ui/widgets/translate.h"

namespace brendosta::ui {

using json::Json;

// The result is a view into name and lives no longer than it. "color/brand/primary" gives
// "color/brand".
std::string_view variable_group(std::string_view name) {
    const auto slash = name.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : name.substr(0, slash);
}

bool modes_editable(const model::Collection& collection, bool read_only) {
    return !read_only && !collection.extends;
}
bool rows_editable(bool read_only) {
    return !read_only;
}
bool variable_renamable(const model::Variable& variable, bool read_only) {
    return !read_only && !variable.extends;
}

// The lowest gap is used: with "Mode" and "Mode 3" taken, the result is "Mode 2". Names are
// compared exactly, so "mode" doesn't block "Mode".
std::string next_mode_name(const model::Collection& collection) {
    const auto taken = [&](std::string_view name) {
        return std::any_of(collection.modes.begin(), collection.modes.end(),
                           [&](const model::Mode& m) { return m.name == name; });
    };
    if (!taken("Mode")) return "Mode";
    for (int n = 2; n <= 9999; ++n) {
        std::string name = "Mode " + std::to_string(n);
        if (!taken(name)) return name;
    }
    return "Mode";
}

Command rename_mode_command(const model::Collection& collection, std::string_view mode,
                            std::string_view name) {
    return Command{
        "variable.renameMode",
        Json{{"collection", collection.id}, {"mode", std::string(mode)}, {"name", std::string(name)}}};
}

Command add_mode_command(const model::Collection& collection) {
    return Command{"variable.addMode",
                   Json{{"collection", collection.id}, {"name", next_mode_name(collection)}}};
}

Command rename_variable_command(const model::Variable& variable, std::string_view name) {
    return Command{"variable.update", Json{{"variable", variable.id}, {"name", std::string(name)}}};
}

Command code_syntax_command(const model::Variable& variable, std::string_view platform,
                            std::string_view text) {
    // The object holds the one platform being edited.
    Json syntax = Json::object();
    syntax[std::string(platform)] = std::string(text);
    return Command{"variable.update", Json{{"variable", variable.id}, {"codeSyntax", std::move(syntax)}}};
}

// A platform without an entry reads as empty text.
std::string code_syntax_value(const model::Variable& variable, std::string_view platform) {
    const auto it = variable.code_syntax.find(std::string(platform));
    return it == variable.code_syntax.end() ? std::string() : it->second;
}

}  // namespace brendosta::ui
