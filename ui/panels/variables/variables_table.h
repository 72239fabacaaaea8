#pragma once
// The variables window's table as rows: a heading for each run of variables of one group, each variable
// with its short name, what may be edited, the next mode's name and the commands of the table and of the
// code-syntax rows. The drawing lives in variables_table_draw.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/variables.h"
#include "ui/panels/ui_step.h"

namespace brendosta::ui {

// The group of a name: the part before its last "/", empty without one.
std::string_view variable_group(std::string_view name);

// Modes are edited in a collection of the document that extends no other; rows in any of the document's.
bool modes_editable(const model::Collection& collection, bool read_only);
bool rows_editable(bool read_only);
// A double click on the name opens its editor, except for a variable inherited from the extended one.
bool variable_renamable(const model::Variable& variable, bool read_only);
// "Mode", else "Mode n" for the first free n from 2 to 9999, else "Mode".
std::string next_mode_name(const model::Collection& collection);

Command rename_mode_command(const model::Collection& collection, std::string_view mode,
                            std::string_view name);
Command add_mode_command(const model::Collection& collection);
Command rename_variable_command(const model::Variable& variable, std::string_view name);
// An empty text is sent too: it clears the platform's name.
Command code_syntax_command(const model::Variable& variable, std::string_view platform,
                            std::string_view text);
std::string code_syntax_value(const model::Variable& variable, std::string_view platform);

}  // namespace brendosta::ui
