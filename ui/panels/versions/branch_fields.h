#pragma once
// The two text fields of the branch dialogs: the name under its caption ("Title" or "Branch name", as the
// dialog asks) and the description with its hint.

#include <optional>
#include <string>
#include <string_view>

#include "ui-support/ui.h"

namespace brendosta::ui {

enum class BranchNameLabel { title, branch_name };

struct BranchFieldsEdit {
    std::optional<std::string> name;         // committed this frame
    std::optional<std::string> description;  // committed this frame
};

BranchFieldsEdit branch_fields(ui_support::Ui& ui, ui_support::WidgetId id, BranchNameLabel label,
                               std::string_view name, std::string_view description);

}  // namespace brendosta::ui
