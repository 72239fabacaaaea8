#pragma once
// What each dialog of the dialog host keeps between frames. A dialog is open exactly while its field of
// AppState is set; closing it drops the field and everything typed into it.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/session.h"

namespace brendosta::ui {

struct FindReplaceState {
    std::string find;
    std::string replace;
    bool fresh = true;  // its first field takes the keyboard in the next frame
    bool operator==(const FindReplaceState&) const = default;
};

struct BatchRenameState {
    std::vector<engine::NodeId> ids;  // fixed when the dialog opens
    std::string match_text;           // empty: the whole name
    bool regex = false;
    std::string rename_to;
    std::uint32_t start = 1;
    bool fresh = true;
    bool operator==(const BatchRenameState&) const = default;
};

struct CreateLinkPrompt {
    std::string link;
    bool fresh = true;
    bool operator==(const CreateLinkPrompt&) const = default;
};
struct OffsetPathPrompt {
    double offset = 1;
    bool operator==(const OffsetPathPrompt&) const = default;
};
struct MoveToPagePrompt {
    bool operator==(const MoveToPagePrompt&) const = default;
};
using CommandPrompt = std::variant<CreateLinkPrompt, OffsetPathPrompt, MoveToPagePrompt>;

// The Missing fonts window: the tab it is about and the families it lists.
struct MissingFontRow {
    std::string family;
    std::uint64_t layers = 0;  // text layers using it; 0 when only a text style or a variable does
    bool operator==(const MissingFontRow&) const = default;
};
struct MissingFontsWindow {
    std::uint64_t tab = 0;
    std::vector<MissingFontRow> rows;
    bool pending = false;  // waiting for the installed fonts to be indexed
    bool operator==(const MissingFontsWindow&) const = default;
};

enum class ColorProfile : std::uint8_t { srgb, display_p3 };

}  // namespace brendosta::ui
