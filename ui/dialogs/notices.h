#pragma once
// The notices window behind the About box's "More info": a scrolling page in three parts (how the
// program is made and versioned, the licence documents verbatim, rights and contact) over a "Close" row
// that stays in view. Its texts are the same in every language.

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "ui-support/ui.h"
#include "ui/widgets/about_box.h"

namespace brendosta::ui {

struct NoticeDocument {
    std::string_view title;  // its file name
    std::string_view text;
};
// The licence documents the program carries, in the order shown: NOTICE, LICENSE-MIT, LICENSE-APACHE,
// then the full text of every other licence NOTICE names.
std::span<const NoticeDocument> notices_list();
// The first and last part's bodies, with "{app}" and "{package}" still to fill.
std::string_view notices_part1_template();
std::string_view notices_part3_template();

inline constexpr std::string_view kNoticesPart1 = "PART 1 \u00b7 Development process & versions";
inline constexpr std::string_view kNoticesPart2 = "PART 2 \u00b7 Open-source licences & notices (verbatim)";
inline constexpr std::string_view kNoticesPart3 = "PART 3 \u00b7 Information, licensing & contact";
// What the scroll area leaves of the window's height for the spaces and the "Close" row.
inline constexpr float kNoticesReserved = 90;

// The three parts, top to bottom.
void notices_page(ui_support::Ui& ui, const AppInfo& info, float width);
// The page in a scroll area at most `available_height` − 90 high (`after` drawn inside it, below the
// page), then the "Close" row; true when "Close" was clicked.
bool notices_window_body(ui_support::Ui& ui, const AppInfo& info, float width, float available_height,
                         const std::function<void(ui_support::Ui&, float width)>& after = {});

}  // namespace brendosta::ui
