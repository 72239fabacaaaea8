#pragma once
// `export`, `render` and `convert`: a design file turned into output files without a window.

#include <optional>
#include <string>
#include <string_view>

#include "apps/brendosta-cli/cli_error.h"
#include "apps/brendosta-cli/console.h"
#include "model/document.h"
#include "model/export_settings.h"

namespace brendosta::cli {

struct ExportOptions {
    std::optional<std::string> format;  // as typed
    std::optional<std::string> page;
    std::optional<std::string> node;  // a layer id or name
    model::PrintSettings print;
    double scale = 1;
};

// The base name of one file of a folder export: unsafe characters become "_", at most 100 characters,
// "layer" when nothing is left.
std::string export_file_name(std::string_view layer_name);

// The layer `--node` names: an existing id, else an exact name on the page, then anywhere, else the
// first name on the page that contains the text without regard to case.
TextResult<model::NodeId> find_export_node(const model::Document& doc, model::NodeId page,
                                           const std::string& text);

TextResult<void> run_export(Console& io, const std::string& file, const std::string& out,
                            const ExportOptions& options);
TextResult<void> run_render(Console& io, const std::string& file, const std::string& out, double scale,
                            const std::optional<std::string>& page);
TextResult<void> run_convert(Console& io, const std::string& input, const std::string& output);

}  // namespace brendosta::cli
