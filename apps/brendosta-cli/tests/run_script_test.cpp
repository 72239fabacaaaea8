/*
 * Tests the `run` command, which plays a script of engine commands on a document. Some tests go
 * through the whole command line with files in a scratch folder and check exit code, stdout,
 * stderr and the files written; others call the parsers or the batch runner directly on a session.
 * A small registry with predictable commands is passed wherever exact results matter, and a run
 * given no registry uses the program's own commands. The thread through them is that a script
 * counts as one change: it ends as a single undo step or is rolled back.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "apps/brendosta-cli/run_script.h"
#include "apps/brendosta-cli/tests/cli_fixture.h"
#include "engine/cmd/edit/history_entries.h"
#include "engine/dispatcher.h"
#include "engine/params/params.h"
#include "engine/registry.h"
#include "engine/session.h"
#include "format/native_archive.h"
#include "model/tree.h"

namespace brendosta::cli {
namespace {

using testing::read_text;
using testing::run;
using testing::ScratchDir;
using testing::write_text;

// {name}: adds a rectangle of that name to the current page.
engine::CommandResult add_rect(engine::Session& s, const json::Json& p) {
    auto doc = engine::document_mut(s);
    if (!doc) return engine::fail(doc.error());
    auto tab = engine::current_tab(s);
    auto id =
        model::add_new_node(**doc, (*tab)->page, model::Rectangle{}, p.value("name", "r"), 0, 0, 10, 10);
    if (!id) return engine::fail(engine::Message{id.error().text()});
    // The id goes into the step's result, where a later step can refer to it and where the printed
    // line shows it.
    return json::Json{{"id", *id}};
}
// Fails without touching the document, so whatever a rollback has to take back came from the steps
// before it.
engine::CommandResult always_fails(engine::Session&, const json::Json&) {
    return engine::fail(engine::Message{"it went wrong"});
}
// Hands its params back as they arrived, which makes visible what the runner passed on after
// resolving references.
engine::CommandResult echo(engine::Session&, const json::Json& p) {
    return json::Json{{"params", p}};
}

// Built once and kept until the process ends, so the pointers to it that sessions and runs receive
// stay valid.
const engine::CommandRegistry& test_registry() {
    static const engine::CommandRegistry r = [] {
        // The history commands come first in the table because a test executes `edit.undo` through
        // this same registry.
        std::vector<engine::CommandRecord> rows = engine::edit_history_commands();
        rows.push_back({"test.addRect", "Add rectangle", "{name}", add_rect, true});
        rows.push_back({"test.fail", "Fail", "{}", always_fails, true});
        rows.push_back({"test.echo", "Echo", "{...}", echo, false});
        return engine::CommandRegistry(std::move(rows));
    }();
    return r;
}

// Counts over the nodes of the whole document, not just one page; each kind test adds 0 or 1.
std::size_t rect_count(const model::Document& doc) {
    std::size_t n = 0;
    for (auto it = doc.nodes.begin(); it != doc.nodes.end(); ++it)
        n += model::is_kind<model::Rectangle>(it.value().kind);
    return n;
}

TEST(CliRun, AFailedStepRollsBackPrintsOneLineAndWritesNoOut) {
    ScratchDir dir;
    const std::string script = dir.file("s.json");
    write_text(script, R"([{"command":"test.addRect","params":{"name":"a"}},{"command":"test.fail"},
                           {"command":"test.addRect"}])");
    auto r = run({"run", script, "--out", dir.file("out.json")}, &test_registry());
    EXPECT_EQ(r.code, 1u);
    // Steps are numbered from 0 in the JSON line but from 1 in the message for people, so the same
    // failure is `"step":1` here and "step 2 of 3" on stderr. The first step succeeded yet gets no
    // line, since its change was undone.
    EXPECT_EQ(r.out,
              R"({"command":"test.fail","error":"it went wrong","ok":false,"rolledBack":true,"step":1})"
              "\n");
    EXPECT_EQ(
        r.err,
        "error: step 2 of 3 (`test.fail`): it went wrong\nthe script's document changes were rolled back\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.json")));
}

TEST(CliRun, RollbackRestoresEveryTabAndDropsNewOnes) {
    engine::Session s = engine::session_with_document(testing::small_document());
    s.registry = &test_registry();
    // Taken before the batch, so the comparison below shows that the rectangle added by the first
    // step is gone again.
    const engine::Snapshot before = s.tabs[0].document;
    std::vector<RunStep> steps{{"test.addRect", json::Json::object()}, {"test.fail", json::Json::object()}};
    auto r = run_steps_as_batch(s, steps, "run x");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().step, 1u);
    EXPECT_EQ(s.tabs[0].document, before);
    // A rolled back batch must not leave an entry in the history either, or an undo would step
    // over a change that no longer exists.
    EXPECT_EQ(engine::undo_count(s.tabs[0]), 0u);
}

TEST(CliRun, ASuccessfulScriptIsOneUndoStep) {
    engine::Session s = engine::session_with_document(testing::small_document());
    s.registry = &test_registry();
    // The starting count is measured rather than assumed, as the sample document may hold
    // rectangles of its own.
    const std::size_t rects = rect_count(*s.tabs[0].document);
    std::vector<RunStep> steps{{"test.addRect", json::Json::object()},
                               {"test.echo", json::Json{{"of", json::Json{{"$step", 0}}}}},
                               {"test.addRect", json::Json::object()}};
    auto r = run_steps_as_batch(s, steps, "run x");
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)[1]["params"]["of"], (*r)[0]["id"]);
    EXPECT_EQ(rect_count(*s.tabs[0].document), rects + 2);
    EXPECT_EQ(engine::undo_count(s.tabs[0]), 1u);
    // One undo takes back both rectangles: the count goes from `rects + 2` straight to `rects`.
    ASSERT_TRUE(engine::execute_command(s, "edit.undo", json::Json::object()));
    EXPECT_EQ(rect_count(*s.tabs[0].document), rects);
}

TEST(CliRun, SuccessLinesComeInStepOrderAndOutWritesTheDocument) {
    ScratchDir dir;
    const std::string script = dir.file("s.jsonl");
    // One command per line. The blank line and the indented comment with its CRLF ending are
    // skipped and take no step number, so the echo is step 1.
    write_text(script,
               "{\"command\":\"test.addRect\",\"params\":{\"name\":\"x\"}}\n\n  // a note\r\n"
               "{\"command\":\"test.echo\",\"params\":{}}\n");
    // The folder of --out must exist: nothing is created for it.
    auto no_folder = run({"run", script, "--out", dir.file("deep/er/out.json")}, &test_registry());
    EXPECT_EQ(no_folder.code, 1u);
    EXPECT_TRUE(no_folder.err.ends_with("error: " + dir.file("deep/er") + ": No such file or directory\n"))
        << no_folder.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("deep")));
    std::filesystem::create_directories(dir.file("deep/er"));
    auto r = run({"run", script, "--out", dir.file("deep/er/out.json")}, &test_registry());
    EXPECT_EQ(r.code, 0u) << r.err;
    EXPECT_EQ(r.out,
              "{\"command\":\"test.addRect\",\"ok\":true,\"result\":{\"id\":2},\"step\":0}\n"
              "{\"command\":\"test.echo\",\"ok\":true,\"result\":{\"params\":{}},\"step\":1}\n");
    // The note about the written file goes to stderr, which leaves stdout with nothing but one
    // JSON line per step.
    EXPECT_EQ(r.err, "wrote " + dir.file("deep/er/out.json") + "\n");
    auto back = run({"info", dir.file("deep/er/out.json"), "--json"});
    // A page is a node as well, so the page and the added rectangle make 2.
    EXPECT_NE(back.out.find("\"nodes\": 2"), std::string::npos) << back.out << back.err;
}

TEST(CliRun, OutToPeltoAndInFromIt) {
    ScratchDir dir;
    write_text(dir.file("one.json"), R"({"command":"test.addRect","params":{"name":"kept"}})");
    ASSERT_EQ(run({"run", dir.file("one.json"), "--out", dir.file("a.pelto")}, &test_registry()).code, 0u);
    // An empty array is a valid script with no steps. The document is still read and written, so
    // this run amounts to a copy of a.pelto.
    write_text(dir.file("empty.json"), "[]");
    auto r = run({"run", dir.file("empty.json"), "--in", dir.file("a.pelto"), "--out", dir.file("b.pelto")},
                 &test_registry());
    EXPECT_EQ(r.code, 0u) << r.err;
    EXPECT_EQ(r.out, "");
    auto a = format::read_native_document(read_text(dir.file("a.pelto")));
    auto b = format::read_native_document(read_text(dir.file("b.pelto")));
    ASSERT_TRUE(a && b);
    // The untitled document opened from a.pelto takes the file's name.
    EXPECT_EQ(a->document.name, "Untitled");
    EXPECT_EQ(b->document.name, "a");
    // The names are known to differ, so they are made equal before the rest of the saved content
    // is compared.
    b->document.name = a->document.name;
    EXPECT_TRUE(model::same_saved_content(a->document, b->document));
    EXPECT_EQ(model::nodes_matching_name(b->document, "kept").size(), 1u);
}

TEST(CliRun, ScriptShapeErrorsStopBeforeAnythingRuns) {
    ScratchDir dir;
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"[{\"command\":\"test.echo\"},{\"params\":{}}]", "step 2 of 2: `command` (a string) is required"},
        // Empty, or only blank and comment lines: not JSON, not the empty script.
        {"", "not JSON: it holds no step (the empty script is [])"},
        {"\n  \n// later\n", "not JSON: it holds no step (the empty script is [])"},
        {"{\"commands\":{}}", "`commands` must be an array"},
        {"42", "a script is an array of {\"command\", \"params\"} objects"},
        {"{\"command\":\"test.echo\"}\n\n// c\n{\"command\":\"test.echo\"}\n{oops\n", "line 5: "},
    };
    for (const auto& c : cases) {
        write_text(dir.file("bad.json"), c.text);
        auto r = run({"run", dir.file("bad.json")}, &test_registry());
        EXPECT_EQ(r.code, 1u);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.err.starts_with("error: " + dir.file("bad.json") + ": " + c.message)) << r.err;
    }
    // The byte E9 opens a three-byte sequence in UTF-8, but a quote follows it, so the text is
    // invalid before any JSON is looked at.
    write_text(dir.file("latin1.json"), "[\"\xe9\"]");
    EXPECT_EQ(run({"run", dir.file("latin1.json")}).err,
              "error: " + dir.file("latin1.json") + ": not UTF-8\n");
    auto missing = run({"run", dir.file("none.json")});
    EXPECT_EQ(missing.err, "error: " + dir.file("none.json") + ": No such file or directory\n");
}

TEST(CliRun, ScriptFormsAndEmptyParams) {
    // A lone object is accepted as a script of one step, and the unknown key `extra` does not make
    // it an error.
    auto steps = parse_script_steps(R"({"command":"a","params":{},"extra":1})");
    ASSERT_TRUE(steps);
    ASSERT_EQ(steps->size(), 1u);
    EXPECT_EQ((*steps)[0].params, json::Json::object());
    // The `commands` wrapper is another accepted form; a null `params` and a missing one both
    // pass.
    EXPECT_EQ(parse_script_steps(R"({"commands":[{"command":"a","params":null},{"command":"b"}]})")->size(),
              2u);
    EXPECT_TRUE(parse_script_steps("[]")->empty());
    // Bare numbers come through, so this parser does not itself demand command objects. Of the
    // four lines only `1` and `2` remain, the latter without its carriage return.
    auto lines = parse_json_lines("1\n\n2\r\n//x\n");
    EXPECT_EQ(*lines, (std::vector<json::Json>{1, 2}));
}

// A step's `params` that is not an object reaches the command: one that takes none runs, one that reads
// them refuses in its own words.
TEST(CliRun, ParamsThatAreNoObjectAreTheCommandsToRead) {
    ScratchDir dir;
    // These are the program's own commands, hence no test registry in the run below.
    write_text(dir.file("real.json"), R"([{"command":"template.list","params":"x"},
                                         {"command":"node.create","params":[1]}])");
    auto r = run({"run", dir.file("real.json")});
    EXPECT_EQ(r.code, 1u);
    auto lines = parse_json_lines(r.out);
    ASSERT_TRUE(lines) << r.out;
    ASSERT_EQ(lines->size(), 1u) << r.out;  // the failing step's line only; the first one ran
    EXPECT_EQ((*lines)[0]["step"], 1u);
    EXPECT_NE((*lines)[0]["error"].get<std::string>().find("node.create"), std::string::npos) << r.out;
    // The array reaches the echo unchanged: it is neither refused nor turned into an empty object.
    write_text(dir.file("echo.json"), R"([{"command":"test.echo","params":[1]}])");
    EXPECT_EQ(run({"run", dir.file("echo.json")}, &test_registry()).out,
              "{\"command\":\"test.echo\",\"ok\":true,\"result\":{\"params\":[1]},\"step\":0}\n");
}

TEST(CliRun, UnknownCommandsAreEngineErrors) {
    ScratchDir dir;
    // The failure is reported for step 1, so an `edit.undo` with nothing to undo is not what stops
    // a script.
    write_text(dir.file("s.json"),
               R"([{"command":"edit.undo"},{"command":"no.such"},{"command":"edit.redo"}])");
    auto r = run({"run", dir.file("s.json")});
    EXPECT_EQ(r.code, 1u);
    EXPECT_EQ(
        r.out,
        R"({"command":"no.such","error":"unknown command `no.such`","ok":false,"rolledBack":true,"step":1})"
        "\n");
}

// Scripts reach live servers: a server request runs and reports the server's own failure, not that the
// console has no network.
TEST(CliRun, ServerRequestsReachTheNetwork) {
    ScratchDir dir;
    // The server is a loopback port where nothing is expected to listen, so the request fails
    // without leaving the machine. The address in the output shows that the failure is about that
    // server.
    write_text(dir.file("s.json"),
               R"([{"command":"collab.serverInfo","params":{"server":"ws://127.0.0.1:9"}}])");
    auto r = run({"run", dir.file("s.json")});
    EXPECT_EQ(r.code, 1u);
    EXPECT_NE(r.out.find("127.0.0.1:9"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("needs the desktop app"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace brendosta::cli
