#pragma once
// The hand-off sections of the Inspect tab as values: a layer's dev resources (its own links, editable,
// and those it inherits) and the code-connect card of a component, with the commands their rows send.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dev/code_languages.h"
#include "engine/dev/dev_resources.h"
#include "model/document.h"
#include "ui/panels/ui_step.h"

namespace brendosta::ui {

// ---- Dev resources

struct DevResourceRow {
    engine::DevResourceEntry entry;
    std::string second_line;  // "From {name}" for an inherited link whose layer exists, else the link
    bool own = false;
};
struct DevResourcesModel {
    std::vector<DevResourceRow> rows;
    bool add_offered = false;  // not inside an instance and fewer than 32 own links
    std::size_t own_count = 0;
};
// None for a missing layer or a page.
std::optional<DevResourcesModel> build_dev_resources(const model::Document& doc, engine::NodeId layer);

// `devResource.edit` of one field ("name" or "url") with the committed text.
std::vector<UiStep> act_dev_resource_edit(engine::NodeId layer, std::size_t index, std::string_view key,
                                          std::string text);
std::vector<UiStep> act_dev_resource_remove(engine::NodeId layer, std::size_t index);
// `devResource.add` with the link as typed; none for a text that is blank once trimmed.
std::optional<Command> dev_resource_add_command(engine::NodeId layer, std::string_view text);
// The link opened, only when it may be opened.
std::vector<UiStep> act_dev_resource_open(std::string_view url);

// ---- Code connect

enum class CodeConnectHeaderAction : std::uint8_t { none, connect, disconnect };
struct CodeConnectModel {
    engine::NodeId owner = 0;
    bool connectable = false;  // React, Leptos, SwiftUI or Compose
    std::optional<model::CodeLink> link;
    CodeConnectHeaderAction action = CodeConnectHeaderAction::none;
    std::string_view hint;    // English key, without a link
    std::string description;  // with a link: "{name} from {path}" or the name alone
};
// None when the layer is not a component, set or instance.
std::optional<CodeConnectModel> build_code_connect(const model::Document& doc, engine::NodeId layer,
                                                   engine::CodeLanguage language);
// {id: owner, language} with the key's text when given.
Command code_connect_command(std::string_view id, engine::NodeId owner, engine::CodeLanguage language,
                             std::optional<std::pair<std::string_view, std::string>> edit = std::nullopt);
// "Not properties, kept as written: {names}" when the answer's `unknown` lists names.
std::optional<std::string> code_connect_unknown_status(const json::Json& answer);

}  // namespace brendosta::ui
