#pragma once
// The target languages of generated code and code-connect links: their order, the ids that commands
// take and links store, the labels accepted beside the ids, and how a user's text names one.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/enum_names.h"
#include "model/dev_records.h"

namespace brendosta::engine {

enum class CodeLanguage : std::uint8_t { Css, Html, React, Leptos, SwiftUI, Compose };
inline constexpr std::array<std::string_view, 6> kCodeLanguageIds = {"css",    "html",    "react",
                                                                     "leptos", "swiftui", "compose"};
inline constexpr std::array<std::string_view, 6> kCodeLanguageLabels = {"CSS",    "HTML + CSS", "React",
                                                                        "Leptos", "SwiftUI",    "Compose"};
base::EnumNames<kCodeLanguageIds> enum_names(CodeLanguage);

std::string_view code_language_id(CodeLanguage language);
std::string_view code_language_label(CodeLanguage language);

// An id or a label in any ASCII letter case, or "jsx"/"tsx" for React; nothing is trimmed.
std::optional<CodeLanguage> parse_code_language(std::string_view text);

// With a language, the links whose stored language is exactly its id go; with none, all go.
void remove_links_for_language(std::vector<model::CodeLink>& links, std::optional<CodeLanguage> language);

}  // namespace brendosta::engine
