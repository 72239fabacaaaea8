#pragma once
// The message shown when the window or its renderer can't be created.

#include <string>
#include <string_view>

namespace brendosta::app {

inline constexpr std::string_view kGlVariable = "BRENDOSTA_GL";
inline constexpr std::string_view kIssueLink = "https://pelto.app/issues";

// Three paragraphs: what failed, advice on the graphics back end (by whether the variable that forces
// one is set), and where to report it.
std::string window_open_failure_message(std::string_view error, bool gl_variable_set);

}  // namespace brendosta::app
