/*
 * Checks variables_param by its results: absent input gives an empty optional, an object or JSON
 * text gives the parsed value, and failures are compared by message. One test stays in memory,
 * while the other writes files under a directory named after the process id and removes it at the
 * end.
 */
#include "engine/params/variables_param.h"

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <gtest/gtest.h>

namespace brendosta::engine {
namespace {

namespace fs = std::filesystem;
using json::Json;

// Folds success and failure into one string; "ok" can't be mistaken for an expected error message.
std::string error_of(const Json& variables) {
    auto r = variables_param("file.open", Json{{"variables", variables}});
    return r ? std::string("ok") : r.error().text();
}

TEST(VariablesParam, Forms) {
    const Json local = {{"meta", {{"variableCollections", Json::object()}, {"variables", Json::object()}}}};
    EXPECT_EQ(*variables_param("file.open", Json::object()), std::nullopt);
    EXPECT_EQ(*variables_param("file.open", Json{{"variables", nullptr}}), std::nullopt);
    // The first dereference opens the result, the second the optional inside it.
    EXPECT_EQ(**variables_param("file.open", Json{{"variables", local}}), local);
    // The leading blanks are skipped before the brace is looked for, so this is parsed as text and
    // not opened as a path.
    EXPECT_EQ(**variables_param("file.open", Json{{"variables", "  {\"variableCollections\": {}}"}}),
              (Json{{"variableCollections", Json::object()}}));
    EXPECT_EQ(error_of(5),
              "invalid parameters for `file.open`: variables: the local variables JSON (an object, "
              "JSON text or a path)");
    EXPECT_EQ(error_of(Json{{"meta", Json::object()}}),
              "invalid parameters for `file.open`: variables: expected the local variables JSON "
              "(`meta.variableCollections` and `meta.variables`)");
    EXPECT_TRUE(error_of("{\"a\": ").starts_with("invalid parameters for `file.open`: variables: "))
        << error_of("{");
}

TEST(VariablesParam, FilesAreReadUpToTheLimit) {
    const fs::path dir = fs::temp_directory_path() / ("pelto-vars-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path good = dir / "vars.json";
    // The temporary stream closes at the end of the statement, so the text is on disk before it is
    // read.
    std::ofstream(good) << R"({"meta": {"variableCollections": {}, "variables": {}}})";
    auto read = variables_param("variable.import", Json{{"variables", good.string()}});
    ASSERT_TRUE(read) << read.error().text();
    EXPECT_TRUE((*read)->contains("meta"));

    const fs::path huge = dir / "huge.json";
    std::ofstream(huge).close();
    // One byte past the limit of 256 * 2^20 = 268435456, the number the message must contain.
    fs::resize_file(huge, kMaxVariablesFileBytes + 1);
    const std::string err = error_of(huge.string());
    EXPECT_NE(err.find("268435456"), std::string::npos) << err;
    EXPECT_TRUE(
        error_of((dir / "missing.json").string()).starts_with((dir / "missing.json").string() + ": "));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace brendosta::engine
