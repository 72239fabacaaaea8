/*
 * Files are written and read in binary mode, so their bytes reach the engine unchanged. Commands
 * run through execute_command on a session the test supplies, and run_ok and run_error unwrap the
 * result. Both record a failed expectation without ending the test, then return null JSON or an
 * empty string, so the caller goes on with that value.
 */
#pragma once
// A scratch folder and small documents for the file module's tests.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/dispatcher.h"
#include "engine/file_access.h"
#include "engine/session.h"
#include "model/document.h"
#include "model/tree.h"

namespace brendosta::engine::testing {

namespace fs = std::filesystem;
using json::Json;

struct Scratch {
    fs::path dir;
    Scratch() {
        // Resolving links in the temporary path first makes at() return the real location. The
        // process id and the object's address keep folders of parallel runs and of live objects
        // apart.
        dir = fs::canonical(fs::temp_directory_path()) /
              ("pelto-file-" + std::to_string(::getpid()) + "-" +
               std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::create_directories(dir);
    }
    ~Scratch() {
        // Takes out any access guard the test installed, so that it doesn't carry over into the
        // next test.
        install_access_guard(nullptr);
        fs::remove_all(dir);
    }
    std::string at(const std::string& name) const { return (dir / name).string(); }
};

// A file that can't be opened gives an empty string, the same as an empty file.
inline std::string slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void spill(const std::string& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Layers are named R0, R1 and so on, each one unit to the right of the last, so the 10 x 10 boxes
// overlap. The touched record is emptied to leave a document without pending changes.
inline model::Document named(std::string name, int layers = 0) {
    model::Document doc = model::new_document(std::move(name));
    doc.current_page = model::add_page(doc, "Page 1");
    for (int i = 0; i < layers; ++i)
        (void)model::add_new_node(doc, *doc.current_page, model::Rectangle{}, "R" + std::to_string(i), i, 0,
                                  10, 10);
    doc.touched.clear();
    return doc;
}

inline Json run_ok(Session& s, std::string_view id, const Json& params = Json::object()) {
    auto r = execute_command(s, id, params);
    EXPECT_TRUE(r) << id << ": " << (r ? "" : r.error().text());
    return r ? *r : Json();
}

inline std::string run_error(Session& s, std::string_view id, const Json& params = Json::object()) {
    auto r = execute_command(s, id, params);
    EXPECT_FALSE(r) << id << " succeeded: " << (r ? r->dump() : "");
    return r ? std::string() : r.error().text();
}

}  // namespace brendosta::engine::testing
