/*
 * Lets a test treat the program as a function: it writes an input file, calls `run` with the
 * arguments, and compares the returned status and texts. `run` goes through `run_cli`, the same
 * entry for every subcommand, with strings in place of the console's streams.
 */
#pragma once
// Runs of the console program's entry with captured streams, scratch folders, and small documents.

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "apps/brendosta-cli/console.h"
#include "apps/brendosta-cli/entry.h"
#include "apps/brendosta-cli/files.h"
#include "model/document.h"
#include "model/tree.h"

namespace brendosta::cli::testing {

struct Run {
    std::uint32_t code = 0;
    std::string out;
    std::string err;
};

inline Run run(std::vector<std::string> args, const engine::CommandRegistry* registry = nullptr,
               std::string input = {}) {
    StringOutStream out;
    StringOutStream err;
    StringLineSource in(std::move(input));
    // The last flag is off here; the font thread test in entry_test.cpp builds its own context
    // with it on.
    CliContext ctx{Console{out, err, &in}, registry, false};
    Run r;
    r.code = run_cli(args, ctx);
    r.out = out.text();
    r.err = err.text();
    return r;
}

inline std::string usage_error_text(std::string_view message) {
    return "error: " + std::string(message) + "\n\n" + std::string(kUsageText) + "\n";
}

// A fresh folder under the system's temporary folder, removed with the object.
class ScratchDir {
  public:
    ScratchDir() {
        // The random name keeps test processes running side by side out of each other's folders.
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("pelto-cli-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        // The error code overload reports a failed removal without throwing, as an exception
        // leaving a destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(std::string_view name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

inline void write_text(const std::string& path, std::string_view text) {
    // Binary mode keeps line ends as given, so byte comparisons hold.
    std::ofstream f(path, std::ios::binary);
    f << text;
}
inline std::string read_text(const std::string& path) {
    // A file that can't be opened reads as an empty string, the same as an empty file.
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// "Doc" with one page "Page 1" holding frame "Card" (id returned) of 1440 × 900 and a rectangle.
inline model::Document small_document() {
    // Loose starts at x 2000, right of Card's edge at 1440, so the page's contents reach to x 2010
    // and are wider than the frame.
    model::Document doc = new_document_with_page("Doc");
    model::NodeId page = doc.pages.front();
    auto frame = model::add_new_node(doc, page, model::Frame{}, "Card", 0, 0, 1440, 900);
    (void)model::add_new_node(doc, *frame, model::Rectangle{}, "Box", 10, 10, 100, 50);
    (void)model::add_new_node(doc, page, model::Rectangle{}, "Loose", 2000, 0, 10, 10);
    doc.touched.clear();
    return doc;
}

}  // namespace brendosta::cli::testing
