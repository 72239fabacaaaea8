// The program as a user meets it: a process with real files and real signals.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "apps/brendosta-cli/files.h"
#include "apps/brendosta-cli/fixtures.h"
#include "apps/brendosta-cli/tests/cli_fixture.h"
#include "base/tests/file_size_limit.h"
#include "format/native_archive.h"
#include "format/zip.h"
#include "json/print.h"
#include "json/text_reader.h"
#include "model/node.h"
#include "platform/file_lock.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the child gets
// the test's own environment.
extern char** environ;

namespace brendosta::cli {
namespace {

using testing::read_text;
using testing::ScratchDir;
using testing::write_text;
namespace fs = std::filesystem;

// A started program and the files its two streams go to. A pid of -1 means it could not be
// started; the files are complete only once it has ended.
struct Process {
    pid_t pid = -1;
    std::string out_path, err_path;
};

// Starts the program with standard output and error into files of `dir`.
Process start_cli(const ScratchDir& dir, const std::vector<std::string>& args) {
    // The file names are fixed, so processes that run at the same time need a folder each, while
    // runs one after the other can share one.
    Process p{-1, dir.file("stdout"), dir.file("stderr")};
    std::vector<std::string> all{PELTO_CLI, "--no-system-fonts"};
    all.insert(all.end(), args.begin(), args.end());
    // The pointers lead into the strings of `all`, which must stay unchanged until the spawn. The
    // null pointer at the end marks the end of the list.
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // These actions are carried out in the child. Input comes from /dev/null, so the program
    // cannot wait for a terminal, and O_TRUNC clears what an earlier run left in the same folder.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, p.out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, p.err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // posix_spawn returns its error instead of setting errno and may leave the pid undefined on
    // failure, so it is set back to -1.
    if (posix_spawn(&p.pid, PELTO_CLI, &actions, nullptr, argv.data(), environ) != 0) p.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return p;
}

// Waits for the child and returns the raw status, to be taken apart with WIFEXITED and its
// relatives. A signal can interrupt the wait before the child has ended, so that case is tried
// again.
int wait_status(const Process& p) {
    int status = 0;
    while (::waitpid(p.pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

struct Finished {
    int code = -1;
    std::string out, err;
};

// Runs the program to its end and reads its streams only after that, when nothing more can be
// added. The code is -1 if a signal ended it, which no exit code can be, as those run from 0 to
// 255.
Finished run_cli(const ScratchDir& dir, const std::vector<std::string>& args) {
    const Process p = start_cli(dir, args);
    EXPECT_GT(p.pid, 0);
    const int status = wait_status(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_text(p.out_path), read_text(p.err_path)};
}

// Collects the entry names for comparing two archives without regard to order. An unreadable
// archive gives an empty set, so a caller should first make sure that the set it compares against
// holds something.
std::set<std::string> archive_entries(const std::string& path) {
    const std::string bytes = read_text(path);
    auto zip = format::ZipReader::open(bytes);
    std::set<std::string> names;
    if (!zip) return names;
    for (const auto& e : zip->entries())
        names.insert(e.name);
    return names;
}

// A .json output whose write fails part way (here at the file size limit, past the first pieces) leaves
// the old file and no staging file, and the error says why.
TEST(CliProcess, AConvertToJsonWhoseWriteFailsLeavesTheOldFile) {
    ScratchDir dir;
    write_text(dir.file("a.pelto"), *native_document_bytes(synthetic_document(5000)));
    write_text(dir.file("c.json"), "old");
    const std::string err = dir.file("stderr");
    std::vector<std::string> all{PELTO_CLI, "--no-system-fonts", "convert", dir.file("a.pelto"),
                                 dir.file("c.json")};
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // The limit is 256 * 1024 = 262144 bytes. A successful execv never returns, so 100 and 101 can
    // only mean that the error file could not be set up or the program could not be started; both
    // differ from the 1 expected of a failed convert.
    const int status = brendosta::testing::status_with_file_size_limit(256 << 10, [&] {
        const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::dup2(fd, 2) < 0) return 100;
        ::execv(PELTO_CLI, argv.data());
        return 101;
    });
    EXPECT_EQ(status, 1);
    // The system's own text for the EFBIG error, which a write past the limit gives.
    EXPECT_NE(read_text(err).find("File too large"), std::string::npos) << read_text(err);
    EXPECT_EQ(read_text(dir.file("c.json")), "old");
    // A staging file left beside the output would raise this count.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 3u);  // a.pelto, c.json and stderr
}

TEST(CliProcess, NativeOutputsKeepSavedVersionsAndBranches) {
    ScratchDir dir;
    const std::string v = dir.file("v.pelto");
    // The same path is saved twice, before the versions and the branch are made and again after
    // them.
    write_text(dir.file("make.json"), R"([{"command":"file.saveAs","params":{"path":")" + v + R"("}},
                   {"command":"file.saveVersion","params":{"name":"one"}},
                   {"command":"file.saveVersion","params":{"name":"two"}},
                   {"command":"branch.create","params":{"name":"side"}},
                   {"command":"file.saveAs","params":{"path":")" +
                                          v + R"("}}])");
    Finished made = run_cli(dir, {"run", dir.file("make.json")});
    ASSERT_EQ(made.code, 0) << made.err;
    const std::set<std::string> entries = archive_entries(v);
    // Without this check, a fixture lacking versions and a branch would let the comparisons below
    // pass while proving nothing.
    ASSERT_GT(entries.size(), 3u) << "the fixture holds no versions or branch";

    // With no steps the run only reads and writes the file, so a missing entry was lost on that
    // way and not by a command.
    write_text(dir.file("nothing.json"), "[]");
    Finished ran = run_cli(dir, {"run", dir.file("nothing.json"), "--in", v, "--out", dir.file("run.pelto")});
    ASSERT_EQ(ran.code, 0) << ran.err;
    Finished converted = run_cli(dir, {"convert", v, dir.file("convert.pelto")});
    ASSERT_EQ(converted.code, 0) << converted.err;
    EXPECT_EQ(archive_entries(dir.file("run.pelto")), entries);
    EXPECT_EQ(archive_entries(dir.file("convert.pelto")), entries);
}

// The archive at `path` with the list `key` of each index entry named in `indexes` made of its first element
// repeated `times` times.
void repeat_first_index_entry(const std::string& path, const std::vector<std::string>& indexes,
                              std::string_view key, std::size_t times) {
    // The whole archive is read into memory first, because the result is written back to the same
    // path at the end.
    const std::string bytes = read_text(path);
    auto zip = format::ZipReader::open(bytes);
    ASSERT_TRUE(zip);
    format::ZipWriter out;
    for (const auto& e : zip->entries()) {
        // The second argument caps the unpacked size of one entry at 2^30 bytes.
        auto data = zip->read(e, std::uint64_t{1} << 30);
        ASSERT_TRUE(data) << e.name;
        if (std::find(indexes.begin(), indexes.end(), e.name) != indexes.end()) {
            auto index = json::json_value_from_text(*data);
            // The list must exist and hold an element to repeat. A failed assertion here returns
            // only from this helper, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop
            // as well.
            ASSERT_TRUE(index && (*index)[key].is_array() && !(*index)[key].empty()) << *data;
            const std::string one = json::json_to_compact_text((*index)[key][0]);
            // The index is written anew with this list alone, and other keys it had are dropped.
            // For `versions` and three times the result is {"versions":[x,x,x]}.
            std::string list = "{\"" + std::string(key) + "\":[";
            for (std::size_t i = 0; i < times; ++i) {
                if (i > 0) list += ',';
                list += one;
            }
            *data = list + "]}";
        }
        // Entries not named in `indexes` pass through with their content unchanged.
        ASSERT_TRUE(out.add(e.name, {}, *data));
    }
    auto written = out.finish();
    ASSERT_TRUE(written);
    write_text(path, *written);
}

// Picks out each note from its `note: ` to the end of the line, without the newline and in order
// of appearance, so that a test can compare the complete list of notes.
std::vector<std::string> note_lines(const std::string& err) {
    std::vector<std::string> notes;
    for (std::size_t at = 0; (at = err.find("note: ", at)) != std::string::npos; ++at)
        notes.push_back(err.substr(at, err.find('\n', at) - at));
    return notes;
}

TEST(CliProcess, AnIndexRepeatingOneEntryIsReadAsFarAsTheLimitAndToldInOneNote) {
    ScratchDir dir;
    const std::string v = dir.file("v.pelto");
    write_text(dir.file("make.json"), R"([{"command":"file.saveAs","params":{"path":")" + v + R"("}},
                   {"command":"file.saveVersion","params":{"name":"one"}},
                   {"command":"branch.create","params":{"name":"side"}},
                   {"command":"file.saveAs","params":{"path":")" +
                                          v + R"("}}])");
    Finished made = run_cli(dir, {"run", dir.file("make.json")});
    ASSERT_EQ(made.code, 0) << made.err;
    ASSERT_NO_FATAL_FAILURE(repeat_first_index_entry(v, {"versions/index.json"}, "versions", 100'000));
    ASSERT_NO_FATAL_FAILURE(repeat_first_index_entry(v, {"branches/index.json"}, "branches", 100'000));
    // A hundred thousand equal elements pack down to very little, so a small file can ask for a
    // great deal of reading.
    ASSERT_LT(fs::file_size(v), 200'000u) << "the fixture is meant to be small";

    write_text(dir.file("nothing.json"), "[]");
    // Reading stops after 100 elements. All of them share one id, so the first is kept and the
    // other 99 are counted as repeats. Each kind of problem gives one note with a count, not a
    // note per element.
    const std::vector<std::string> want{
        "note: 99 versions with a repeated id were skipped",
        "note: only the first 100 versions were kept",
        "note: 99 branches with a repeated id were skipped",
        "note: only the first 100 branches were kept",
    };
    // Three commands that open a native file by different ways must all give the same notes and
    // still succeed.
    const std::vector<std::vector<std::string>> commands{
        {"info", v}, {"convert", v, dir.file("c.pelto")}, {"run", dir.file("nothing.json"), "--in", v}};
    for (const auto& args : commands) {
        Finished done = run_cli(dir, args);
        EXPECT_EQ(done.code, 0) << args[0] << ": " << done.err;
        // The cut keeps the failure message short should the program print a line per element
        // after all.
        EXPECT_EQ(note_lines(done.err), want) << args[0] << ": " << done.err.substr(0, 2000);
    }
}

// A native document JSON holding a layer whose parent does not exist.
std::string orphan_json() {
    model::Document doc = testing::small_document();
    model::Node stray = model::new_node(999, model::Rectangle{}, "Lost", 1, 1);
    stray.parent = 12345;
    // The layer goes straight into the node map, since adding it under a parent would not leave it
    // an orphan. Neither 12345 as parent nor 999 as id may belong to the small document.
    doc.nodes.insert_or_assign(999, std::make_shared<model::Node>(stray));
    return *document_json_text(doc);
}

TEST(CliProcess, RunPrintsTheRepairsOfItsInputBeforeTheSteps) {
    ScratchDir dir;
    write_text(dir.file("orphan.json"), orphan_json());
    write_text(dir.file("nothing.json"), "[]");
    Finished converted = run_cli(dir, {"convert", dir.file("orphan.json"), dir.file("c.pelto")});
    // The expected notes are taken from a convert of the same file, so the test does not depend on
    // their wording, only on both commands saying the same.
    std::vector<std::string> notes;
    for (std::size_t at = 0; (at = converted.err.find("note: ", at)) != std::string::npos; ++at)
        notes.push_back(converted.err.substr(at, converted.err.find('\n', at) - at));
    // An input that needs no repair would leave the loop below with nothing to check.
    ASSERT_FALSE(notes.empty()) << "the fixture needs no repair: " << converted.err;
    Finished ran = run_cli(dir, {"run", dir.file("nothing.json"), "--in", dir.file("orphan.json")});
    ASSERT_EQ(ran.code, 0) << ran.err;
    for (const std::string& note : notes)
        EXPECT_NE(ran.err.find(note + "\n"), std::string::npos) << note << "\n" << ran.err;
    // Both streams on one terminal: the repairs first, then the step line.
    write_text(dir.file("one.json"), R"([{"command":"node.create","params":{"type":"rectangle"}}])");
    const std::string both = dir.file("both");
    // `2>&1` comes after the redirection to the file, so both streams share it. The positions in
    // that file then show which text was written first.
    const std::string command = std::string(PELTO_CLI) + " --no-system-fonts run " + dir.file("one.json") +
                                " --in " + dir.file("orphan.json") + " > " + both + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string text = read_text(both);
    EXPECT_LT(text.find(notes.front()), text.find(R"({"command":"node.create")")) << text;
}

TEST(CliProcess, UnknownParametersAreToldAndTheStepStillRuns) {
    ScratchDir dir;
    // The template command is given `id`, a key it does not take, while the second step uses a
    // known one. Only the first may draw a note, and the run still ends with code 0.
    write_text(dir.file("s.json"), R"([{"command":"file.newFromTemplate","params":{"id":"mobile-app"}},
        {"command":"file.new","params":{"name":"A"}}])");
    Finished ran = run_cli(dir, {"run", dir.file("s.json")});
    ASSERT_EQ(ran.code, 0) << ran.err;
    EXPECT_NE(
        ran.err.find(
            "note: step 1 of 2: file.newFromTemplate has no parameter `id` (it takes template, name)\n"),
        std::string::npos)
        << ran.err;
    EXPECT_EQ(ran.err.find("step 2"), std::string::npos) << ran.err;
}

// Keys the commands read, though their descriptions once left them out, draw no note.
TEST(CliProcess, KeysTheCommandsReadAreNotToldAsUnknown) {
    ScratchDir dir;
    // `$step` counts from 0, so {"$step":0} is the result of the first command. Messages count
    // from 1 and would call the same one step 1.
    write_text(dir.file("s.json"),
               R"([{"command":"node.create","params":{"type":"rectangle","width":10,"height":10}},
        {"command":"select.none","params":{}},
        {"command":"select.add","params":{"id":{"$step":0}}},
        {"command":"transform.nudge","params":{"ids":[{"$step":0}],"dx":1}},
        {"command":"annotation.add","params":{"text":"a note"}}])");
    Finished ran = run_cli(dir, {"run", dir.file("s.json")});
    ASSERT_EQ(ran.code, 0) << ran.err << ran.out;
    EXPECT_EQ(ran.err.find("note:"), std::string::npos) << ran.err;
}

// `collab.join` joins by `link`: the key is its own, whatever the link's fate.
TEST(CliProcess, AJoinByLinkIsNotToldItsKeyIsUnknown) {
    ScratchDir dir;
    write_text(dir.file("s.json"),
               R"([{"command":"collab.join","params":{"link":"pelto://join?host=127.0.0.1:1&file=a"}}])");
    // The exit code is left unchecked, because the join itself may fail; only the note about
    // parameters matters.
    Finished ran = run_cli(dir, {"run", dir.file("s.json")});
    EXPECT_EQ(ran.err.find("has no parameter"), std::string::npos) << ran.err;
}

// What a path is, where it is the reason for a refusal: a file where a folder belongs, a FIFO where a
// file belongs (which is never waited on). An output name that agrees with --format is taken.
TEST(CliProcess, AWrongKindOfPathIsNamedSo) {
    ScratchDir dir;
    write_text(dir.file("plan.pelto"), *native_document_bytes(testing::small_document()));
    // The error speaks of the path, not of a connection, so the folder has to be checked before
    // the address is tried.
    Finished publish =
        run_cli(dir, {"plugin", "publish", dir.file("plan.pelto"), "--server", "ws://127.0.0.1:1/"});
    EXPECT_EQ(publish.code, 1);
    EXPECT_EQ(publish.err, "error: " + dir.file("plan.pelto") + " is not a folder\n");
    // Nobody ever writes to this FIFO, so a plain open for reading would block for good and the
    // test would hang.
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    Finished info = run_cli(dir, {"info", dir.file("pipe")});
    EXPECT_EQ(info.code, 1);
    EXPECT_NE(info.err.find(dir.file("pipe") + " is not a regular file\n"), std::string::npos) << info.err;
    // A Unix socket cannot even be opened: it is named by its kind all the same, as an input and a script.
    const std::string socket_path = dir.file("sock");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address has a fixed array for the path. Being strictly shorter leaves room for the
    // closing zero, which the zeroed structure already holds.
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    socket_path.copy(address.sun_path, socket_path.size());
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    // Binding is what creates the socket's file; nothing has to listen on it for the check.
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    for (std::vector<std::string> args :
         {std::vector<std::string>{"info", socket_path}, {"run", socket_path}}) {
        Finished r = run_cli(dir, args);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(socket_path + " is not a regular file\n"), std::string::npos) << r.err;
    }
    ::close(listener);
    // `.jpeg` and `jpg` name the same format, so they are not taken for a contradiction.
    Finished jpeg =
        run_cli(dir, {"export", dir.file("plan.pelto"), "-o", dir.file("card.jpeg"), "--format", "jpg"});
    EXPECT_EQ(jpeg.code, 0) << jpeg.err;
}

TEST(CliProcess, FolderGivenForAFileIsNamedSo) {
    ScratchDir dir;
    fs::create_directories(dir.path() / "examples");
    Finished r = run_cli(dir, {"info", dir.file("examples")});
    EXPECT_EQ(r.code, 1);
    // The full text is compared, with the path standing twice: once for what could not be opened
    // and once for the reason.
    EXPECT_EQ(r.err,
              "error: can't open " + dir.file("examples") + ": " + dir.file("examples") + " is a folder\n");
}

TEST(CliProcess, PrintOptionsOnANonPdfExportAreToldOnce) {
    ScratchDir dir;
    write_text(dir.file("plan.pelto"), *native_document_bytes(testing::small_document()));
    Finished png = run_cli(
        dir, {"export", dir.file("plan.pelto"), "-o", dir.file("card.png"), "--bleed", "3mm", "--cmyk"});
    ASSERT_EQ(png.code, 0) << png.err;
    // Both options share a single note, in a fixed wording, and the export is written all the
    // same.
    EXPECT_EQ(png.err, "note: --bleed, --cmyk apply to PDF exports only; ignored\n");
    // No `--format` is given here, so the name of the output decides that this is a PDF.
    Finished pdf = run_cli(dir, {"export", dir.file("plan.pelto"), "-o", dir.file("card.pdf"), "--cmyk"});
    ASSERT_EQ(pdf.code, 0) << pdf.err;
    EXPECT_EQ(pdf.err.find("PDF exports only"), std::string::npos) << pdf.err;
}

// A failing step among many is named: by its place, the count and its command.
TEST(CliProcess, AFailingBatchNamesItsStep) {
    ScratchDir dir;
    // Node 99999 does not exist, so the second of the three steps fails. The same list is used
    // twice, as a script of its own and as the commands of one batch.
    const std::string steps =
        R"([{"command":"node.create","params":{"type":"rectangle"}},
            {"command":"node.set","params":{"id":99999,"props":{"name":"x"}}},
            {"command":"select.none","params":{}}])";
    write_text(dir.file("run.json"), steps);
    write_text(dir.file("batch.json"),
               R"([{"command":"command.batch","params":{"commands":)" + steps + "}}]");
    Finished ran = run_cli(dir, {"run", dir.file("run.json")});
    EXPECT_EQ(ran.code, 1);
    EXPECT_NE(ran.err.find("error: step 2 of 3 (`node.set`): no such node 99999\n"), std::string::npos)
        << ran.err;
    Finished batch = run_cli(dir, {"run", dir.file("batch.json")});
    EXPECT_EQ(batch.code, 1);
    // Inside a batch the place counts within the batch's own commands, and the text is part of the
    // printed result. For a plain script it goes to the error stream.
    EXPECT_NE(batch.out.find(R"("error":"step 2 of 3 (`node.set`): no such node 99999")"), std::string::npos)
        << batch.out;
}

// Another program writes the input while the script runs (a step's export stands in for it): neither
// `--out` over the input nor a `file.save` step writes over that file.
TEST(CliProcess, InputChangedDuringARunIsNotOverwritten) {
    struct Case {
        const char* name;
        std::string last_step;  // after the export over the input
        bool out;               // --out names the input
    };
    const std::vector<Case> cases{{"--out", "", true},
                                  {"file.save", R"(,{"command":"file.save","params":{}})", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const std::string f = dir.file("f.pelto");
        write_text(f, *native_document_bytes(testing::small_document()));
        // The export writes SVG over the input without counting as a save of the document, so to
        // the run the file has changed under its hands.
        write_text(dir.file("s.json"), R"([{"command":"file.export","params":{"format":"svg","path":")" + f +
                                           R"("}})" + c.last_step + "]");
        std::vector<std::string> args{"run", dir.file("s.json"), "--in", f};
        if (c.out) args.insert(args.end(), {"--out", f});
        Finished r = run_cli(dir, args);
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.err.find(f + " changed on disk since it was opened\n"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("wrote"), std::string::npos) << r.err;
        // The content must still be the SVG; a refusal that comes only after writing would fail
        // here.
        EXPECT_TRUE(read_text(f).starts_with("<svg")) << "the other program's file was replaced";
    }
    // Written by the run's own step, the input may be written again.
    ScratchDir dir;
    const std::string f = dir.file("f.pelto");
    write_text(f, *native_document_bytes(testing::small_document()));
    write_text(dir.file("s.json"), R"([{"command":"file.save","params":{}}])");
    // The step's own save also changes the file on disk, but it becomes the state that the later
    // write is compared with, so `--out` goes through.
    Finished r = run_cli(dir, {"run", dir.file("s.json"), "--in", f, "--out", f});
    EXPECT_EQ(r.code, 0) << r.err;
}

// Root may write any file, so the refusal it meets is that of a file without any write bit; a normal
// user is refused by the system's own check, which the program asks.
TEST(CliProcess, ReadOnlyTargetIsNotReplaced) {
    ScratchDir dir;
    write_text(dir.file("plan.json"), orphan_json());
    fs::create_directories(dir.path() / "w");
    // The target has a folder to itself, so a staging file left behind is easy to see in the
    // listing below.
    const std::string keep = dir.file("w/keep.pelto");
    write_text(keep, "kept");
    // Mode 0444 takes the write bit from everyone, the owner included.
    ASSERT_EQ(::chmod(keep.c_str(), 0444), 0);
    Finished r = run_cli(dir, {"convert", dir.file("plan.json"), keep});
    EXPECT_EQ(r.code, 1);
    // The refusal has to name the target and give the system's own reason.
    EXPECT_NE(r.err.find("error: " + keep + ": Permission denied\n"), std::string::npos) << r.err;
    EXPECT_EQ(read_text(keep), "kept");
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir.path() / "w"))
        left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"keep.pelto"});
    // A file the user may write is replaced as before.
    ASSERT_EQ(::chmod(keep.c_str(), 0644), 0);
    // The same command now succeeds, which shows that the file mode alone was the reason for the
    // refusal.
    EXPECT_EQ(run_cli(dir, {"convert", dir.file("plan.json"), keep}).code, 0);
    EXPECT_NE(read_text(keep), "kept");
}

// Many top-level frames at a large scale: the files are written into the staging folder one by one.
std::string many_frames_document() {
    model::Document doc = new_document_with_page("Many");
    const model::NodeId page = doc.pages.front();
    for (int i = 0; i < 150; ++i) {
        // Frame i starts at 500 * i and is 400 wide, so a gap of 100 lies between neighbours and
        // no two frames overlap.
        auto frame =
            model::add_new_node(doc, page, model::Frame{}, "F" + std::to_string(i), i * 500.0, 0, 400, 400);
        (void)model::add_new_node(doc, *frame, model::Rectangle{}, "R", 10, 10, 300, 200);
    }
    doc.touched.clear();
    return *native_document_bytes(doc);
}

// Tells whether a staging folder lies directly in `folder`. It is polled while another process
// makes and removes these folders, so errors are taken through `ec`: a folder that does not exist
// yet or vanishes during the walk means false, not an exception.
bool holds_staging_folder(const fs::path& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().find(".tmp-brendosta-") != std::string::npos) return true;
    return false;
}

// What `folder` holds, its staging folders' files too, for a failure's message.
std::string listing(const fs::path& folder) {
    std::string out;
    // As the folder is normally gone by the time of the check, errors end the walk quietly and
    // leave an empty text.
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        out += fs::relative(it->path(), folder, ec).string() + " ";
    return out;
}

TEST(CliProcess, SignalDuringAFolderExportRemovesWhatItMade) {
    ScratchDir dir;
    write_text(dir.file("many.pelto"), many_frames_document());
    fs::create_directories(dir.path() / "fe");
    // Neither `new` nor `deep` below it exists beforehand, so the program has to make two levels.
    // After a signal both must be gone, while `fe`, which was there before, stays.
    const fs::path made = dir.path() / "fe" / "new";
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        bool caught = false;
        // The staging folder lives only while the files are written: a run that ends first is tried again.
        for (int attempt = 0; attempt < 20 && !caught; ++attempt) {
            std::error_code ec;
            // A run that ended before it was caught has left its finished output here, so each
            // attempt starts without the folder.
            fs::remove_all(made, ec);
            Process p = start_cli(
                dir, {"export", dir.file("many.pelto"), "-o", (made / "deep").string(), "--scale", "3"});
            ASSERT_GT(p.pid, 0);
            int status = 0;
            bool ended = false;
            // Polls without blocking: first for the staging folder, then for the end of the
            // process. The signal is sent only while the child has not been waited for, so its pid
            // cannot belong to another process yet.
            while (!ended) {
                if (holds_staging_folder(made)) {
                    ::kill(p.pid, sig);
                    caught = true;
                    break;
                }
                // With WNOHANG this returns 0 while the child runs. Once it returns the pid, the
                // child is reaped and `status` is filled in.
                ended = ::waitpid(p.pid, &status, WNOHANG) == p.pid;
                std::this_thread::yield();
            }
            // A child already reaped in the loop must not be waited for a second time.
            if (!ended) status = wait_status(p);
            if (!caught) continue;
            // The program has to die of the signal itself after cleaning up. Exiting with an
            // ordinary code would hide from its parent that it was interrupted.
            ASSERT_TRUE(WIFSIGNALED(status)) << "signal " << sig << " status " << status << "\n"
                                             << read_text(p.err_path);
            EXPECT_EQ(WTERMSIG(status), sig);
            EXPECT_FALSE(fs::exists(made)) << "signal " << sig << ", left: " << listing(made);
            EXPECT_TRUE(fs::is_empty(dir.path() / "fe")) << "signal " << sig;
        }
        // If all 20 attempts ended too early, nothing was tested, so that counts as a failure and
        // not as a pass.
        EXPECT_TRUE(caught) << "never saw the staging folder for signal " << sig;
    }
}

// The example plug-in of the authors' guide, built as the guide says and run through the engine.
// A plug-in whose command `probe` calls `frame.create` with a misspelled key and hands over the reply.
constexpr std::string_view kProbeSource = R"(
#define IMPORT(name) __attribute__((import_module("pelto"), import_name(name)))
IMPORT("call") int call(const char* id, int id_len, const char* params, int params_len);
IMPORT("reply_read") int reply_read(char* dst, int capacity);
IMPORT("set_output") void set_output(const char* text, int len);
IMPORT("log") void log_line(const char* text, int len);
static char reply[65536];
__attribute__((export_name("brendosta_run"))) int brendosta_run(int input_len) {
    (void)input_len;
    static const char tabs[] = "doc.list";
    call(tabs, sizeof tabs - 1, "{}", 2);
    log_line(reply, reply_read(reply, sizeof reply));
    static const char id[] = "frame.create";
    static const char params[] = "{\"widht\":5}";
    call(id, sizeof id - 1, params, sizeof params - 1);
    set_output(reply, reply_read(reply, sizeof reply));
    return 0;
}
)";

// `main` names the module that the test compiles next to this manifest. The command declares the
// single parameter `label`, which the misspelled one is held against.
constexpr std::string_view kProbeManifest =
    R"({"id": "test.probe", "name": "Probe", "version": "1", "main": "probe.wasm",
  "permissions": {"access": "write"},
  "commands": [{"id": "probe", "label": "Probe", "params": [{"name": "label", "label": "Label", "type": "text", "default": "x"}]}]})";

// The example plug-in as the guide builds it: a size past its manifest's `max` is told with the value and
// the bound, and a `fuel` too low to read the run's input is refused with the least that would do.
TEST(CliProcess, AClampedPluginParameterIsToldAndTooLittleFuelIsRefused) {
    // The build needs both the compiler and the WebAssembly linker; where the shell does not find
    // one of them, the test is skipped.
    if (std::system("command -v clang > /dev/null 2>&1 && command -v wasm-ld > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "clang or wasm-ld is not installed";
    ScratchDir dir;
    const fs::path plugin = dir.path() / "add-square";
    // Without the recursive option only the files directly in the example folder are copied, which
    // keeps the build's output out of the examples.
    fs::copy(fs::path(PELTO_EXAMPLES) / "plugins" / "add-square", plugin);
    // There is no C library for this target here and no start function, hence `-nostdlib` and
    // `--no-entry`. The host calls an exported function instead.
    const std::string build = "clang --target=wasm32 -O2 -nostdlib -Wl,--no-entry " +
                              (plugin / "add_square.c").string() + " -o " +
                              (plugin / "add-square.wasm").string();
    ASSERT_EQ(std::system(build.c_str()), 0) << build;
    // Builds a script of two steps, import and run, which is why the messages speak of step 2 of
    // 2. The text passed in lands beside `id`, so it can set the plug-in's own `params` or the
    // run's `fuel`.
    const auto script = [&](std::string_view run_params) {
        return R"([{"command":"plugin.import","params":{"path":")" + plugin.string() +
               R"("}},{"command":"plugin.run","params":{"id":"example.add-square",)" +
               std::string(run_params) + "}}]";
    };
    write_text(dir.file("big.json"), script(R"("params":{"size":5000})"));
    Finished big = run_cli(dir, {"run", dir.file("big.json")});
    // Going past the bound is no error: 5000 is replaced by 4000, the run succeeds and a note
    // tells of it.
    ASSERT_EQ(big.code, 0) << big.err;
    EXPECT_NE(big.err.find("note: step 2 of 2: example.add-square `add`: `size` 5000 is above its max 4000, "
                           "which is used instead\n"),
              std::string::npos)
        << big.err;
    write_text(dir.file("starved.json"), script(R"("fuel":5000)"));
    Finished starved = run_cli(dir, {"run", dir.file("starved.json")});
    EXPECT_EQ(starved.code, 1);
    const std::string refused =
        "error: step 2 of 2 (`plugin.run`): invalid parameters for `plugin.run`: `fuel` "
        "5000 is too low: a run needs at least ";
    // Only the text before and after the least amount is compared, so the test does not depend on
    // what that amount is.
    EXPECT_EQ(starved.err.rfind(refused, 0), 0u) << starved.err;
    EXPECT_NE(starved.err.find(" to read its input\n"), std::string::npos) << starved.err;
}

// A misspelled parameter of the plug-in's own command and a misspelled key of a command it calls are
// told: in the run's notes and in the reply the plug-in reads.
TEST(CliProcess, PluginParameterMisspellingsAreTold) {
    if (std::system("command -v clang > /dev/null 2>&1 && command -v wasm-ld > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "clang or wasm-ld is not installed";
    ScratchDir dir;
    const fs::path plugin = dir.path() / "probe";
    fs::create_directories(plugin);
    write_text((plugin / "probe.c").string(), kProbeSource);
    write_text((plugin / "brendosta-plugin.json").string(), kProbeManifest);
    const std::string build = "clang --target=wasm32 -O2 -nostdlib -Wl,--no-entry " +
                              (plugin / "probe.c").string() + " -o " + (plugin / "probe.wasm").string();
    ASSERT_EQ(std::system(build.c_str()), 0) << build;
    // `lable` is misspelled in the script and `widht` inside the module, so the two have to be
    // noticed at different places: when the run's parameters are read and when the plug-in calls a
    // command.
    write_text(dir.file("try.json"), R"([{"command":"plugin.import","params":{"path":")" + plugin.string() +
                                         R"("}},{"command":"plugin.run","params":{"id":"test.probe",)"
                                         R"("params":{"lable":"y"}}}])");
    write_text(dir.file("plan.pelto"), *native_document_bytes(testing::small_document()));
    Finished r = run_cli(dir, {"run", dir.file("try.json"), "--in", dir.file("plan.pelto")});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    // The open file's tab by its name and kind: where it lies is none of the plug-in's business.
    const std::string ran = r.out.substr(r.out.find(R"({"command":"plugin.run")"));
    // The plug-in logs the reply of `doc.list` as plain text. Its JSON is therefore a string
    // inside the result, and its quotes appear escaped.
    EXPECT_NE(ran.find(R"(\"kind\":\"file\")"), std::string::npos) << ran;
    EXPECT_EQ(ran.find(dir.path().string()), std::string::npos) << ran;
    EXPECT_EQ(ran.find(R"(\"path\")"), std::string::npos) << ran;
    EXPECT_NE(r.err.find("note: step 2 of 2: test.probe `probe` has no parameter `lable` (it takes label)\n"),
              std::string::npos)
        << r.err;
    // The reply to the misspelled call is handed over as the plug-in's output, which is put into
    // the result as JSON, so here the quotes are not escaped.
    EXPECT_NE(r.out.find(R"("warnings":["frame.create has no parameter `widht` (it takes )"),
              std::string::npos)
        << r.out;
}

TEST(CliProcess, ExamplePluginBuildsImportsAndRuns) {
    if (std::system("command -v clang > /dev/null 2>&1 && command -v wasm-ld > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "clang or wasm-ld is not installed";
    ScratchDir dir;
    const fs::path example = fs::path(PELTO_EXAMPLES) / "plugins" / "add-square";
    const fs::path plugin = dir.path() / "add-square";
    fs::create_directories(plugin);
    // Only the manifest is copied; the source is compiled where it lies, and the module goes to
    // the new folder. Importing thus has to work from those two files alone.
    fs::copy_file(example / "brendosta-plugin.json", plugin / "brendosta-plugin.json");
    const std::string build = "clang --target=wasm32 -O2 -nostdlib -Wl,--no-entry " +
                              (example / "add_square.c").string() + " -o " +
                              (plugin / "add-square.wasm").string();
    ASSERT_EQ(std::system(build.c_str()), 0) << build;
    write_text(dir.file("try.json"), R"([{"command":"plugin.import","params":{"path":")" + plugin.string() +
                                         R"("}},{"command":"plugin.run","params":{"id":"example.add-square",)"
                                         R"("command":"add","params":{"size":40}}}])");
    Finished r = run_cli(dir, {"run", dir.file("try.json")});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    // The log line comes from the module itself, so it shows that the code ran and not merely that
    // the import went through.
    EXPECT_NE(r.out.find(R"("logs":["created"])"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(R"("output":{)"), std::string::npos) << r.out;
}

// Names of everything directly in the folder, hidden files included, for finding lock or staging
// files left behind. The folder must exist, as this form of the iterator throws otherwise.
std::set<std::string> entries_in(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

// The names of the layers of the document in a .pelto file.
std::multiset<std::string> layer_names(const std::string& path) {
    std::multiset<std::string> names;
    auto read = format::read_native_document(read_text(path));
    // An unreadable file yields no names, so a damaged result shows up as a missing layer in the
    // callers' counts.
    if (!read) return names;
    for (auto it = read->document.nodes.begin(); it != read->document.nodes.end(); ++it)
        names.insert(it.value().name);
    return names;
}

// Runs over one file at once: each writes only over the file it read, so every run that says `wrote` has
// its layer in the file in the end and every other one is refused; never two writes from one reading.
TEST(CliProcess, RunsOverOneFileAtOnceNeverLoseAWrittenEdit) {
    for (const int count : {2, 4}) {
        SCOPED_TRACE(std::to_string(count) + " runs");
        ScratchDir dir;
        const std::string f = dir.file("f.pelto");
        write_text(f, *native_document_bytes(testing::small_document()));
        std::vector<std::unique_ptr<ScratchDir>> streams;
        std::vector<Process> runs;
        for (int i = 0; i < count; ++i) {
            const std::string script = dir.file("s" + std::to_string(i) + ".json");
            write_text(script, R"([{"command":"node.create","params":{"type":"rectangle","name":"run )" +
                                   std::to_string(i) + R"("}}])");
            // Each process gets its own folder for its streams, because start_cli uses the same
            // two file names every time. The folders are kept until the error texts have been
            // read.
            streams.push_back(std::make_unique<ScratchDir>());
            // Started without waiting, so that the runs overlap on the one file.
            runs.push_back(start_cli(*streams.back(), {"run", script, "--in", f, "--out", f}));
        }
        int wrote = 0;
        std::vector<std::string> errors;
        // All runs are waited for before the file is read, so the layers seen below are the final
        // ones.
        for (const Process& p : runs) {
            const int status = wait_status(p);
            errors.push_back(read_text(p.err_path));
            const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            // Exit code and message must agree: code 0 exactly when the run says it wrote.
            EXPECT_EQ(ok, errors.back().find("wrote " + f) != std::string::npos) << errors.back();
            wrote += ok;
        }
        const std::multiset<std::string> names = layer_names(f);
        for (int i = 0; i < count; ++i) {
            const std::string& err = errors[i];
            const bool said_wrote = err.find("wrote " + f) != std::string::npos;
            // The count must match exactly, so an edit that was reported but lost fails, and so
            // does one that was refused yet still got into the file.
            EXPECT_EQ(names.count("run " + std::to_string(i)), said_wrote ? 1u : 0u) << err;
            if (!said_wrote) {
                // A run can lose in two ways: another one finished after it had read the file, or
                // another one held the file for longer than it was ready to wait.
                EXPECT_TRUE(err.find(f + " changed on disk since it was opened") != std::string::npos ||
                            err.find(f + " is being written by another Pelto process") != std::string::npos)
                    << err;
            }
        }
        // How many succeed depends on timing, since a run that starts reading after another has
        // written is free to write too. At least one always has to get through.
        EXPECT_GE(wrote, 1);
        // The lock file is gone once nobody writes any more.
        EXPECT_EQ(entries_in(dir.path()).count("f.pelto.lock-brendosta"), 0u);
    }
}

// A writer that finds another Pelto process writing the file waits a few seconds, then refuses and
// leaves the file as the other one makes it.
TEST(CliProcess, AFileAnotherPeltoProcessWritesIsRefused) {
    ScratchDir dir;
    const std::string f = dir.file("f.pelto"), src = dir.file("src.pelto");
    const std::string old = *native_document_bytes(testing::small_document());
    write_text(f, old);
    write_text(src, old);
    write_text(dir.file("s.json"), "[]");
    auto folder = platform::open_folder(dir.path().string());
    ASSERT_TRUE(folder);
    // The test process takes the lock itself and so plays the other writer. Nothing holds it yet,
    // so a wait of 0 ms is enough.
    auto held = platform::lock_for_writing_at(folder->get(), "f.pelto", std::chrono::milliseconds(0));
    ASSERT_TRUE(held);
    // Both ways of writing a document are tried: `run` over its own input, and `convert` onto a
    // file it never read.
    const std::vector<std::vector<std::string>> writers{{"run", dir.file("s.json"), "--in", f, "--out", f},
                                                        {"convert", src, f}};
    for (const auto& args : writers) {
        SCOPED_TRACE(args[0]);
        Finished r = run_cli(dir, args);
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.err.find(f + " is being written by another Pelto process\n"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("wrote"), std::string::npos) << r.err;
        // The content is compared byte for byte, so even writing an equal document in another form
        // would be noticed.
        EXPECT_EQ(read_text(f), old);
    }
    held->release();
    // The same command passes after the release, so the lock was the only thing in its way.
    EXPECT_EQ(run_cli(dir, writers[0]).code, 0);
}

// Outputs through links: a symbolic link stays and its file takes the document (one that leads nowhere
// gets its file); a file with other hard links is refused, so that no name is left with the old one.
TEST(CliProcess, OutputsFollowSymbolicLinksAndRefuseToSplitHardLinks) {
    ScratchDir dir;
    fs::create_directories(dir.path() / "real");
    const std::string old = *native_document_bytes(testing::small_document());
    write_text(dir.file("src.pelto"), old);
    write_text(dir.file("add.json"),
               R"([{"command":"node.create","params":{"type":"rectangle","name":"added"}}])");
    // One way of reaching an output through a link. `make` sets up the files just before its case
    // runs; the cases share a folder and depend on their order, as the second link leads to the
    // file that the first case made.
    struct Case {
        const char* name;
        std::function<void()> make;
        std::vector<std::string> args;
        std::string written;  // the file that must hold the new document; empty: refused
        std::string kept_link;
    };
    const std::string real = dir.file("real/doc.pelto"), hard = dir.file("hard.pelto");
    // The lambdas capture by reference, so `real`, `hard`, `old` and `dir` must outlive this list.
    const std::vector<Case> cases{
        {"run --in link --out link",
         [&] {
             write_text(real, old);
             // The target is relative and is resolved from the link's own folder, not from where
             // the program was started. The next case uses an absolute target.
             fs::create_symlink("real/doc.pelto", dir.path() / "link.pelto");
         },
         {"run", dir.file("add.json"), "--in", dir.file("link.pelto"), "--out", dir.file("link.pelto")},
         real,
         dir.file("link.pelto")},
        {"convert to a link",
         [&] { fs::create_symlink(real, dir.path() / "abs.pelto"); },
         {"convert", dir.file("src.pelto"), dir.file("abs.pelto")},
         real,
         dir.file("abs.pelto")},
        {"run --out a dangling link",
         [&] { fs::create_symlink("real/new.pelto", dir.path() / "dangling.pelto"); },
         {"run", dir.file("add.json"), "--in", dir.file("src.pelto"), "--out", dir.file("dangling.pelto")},
         dir.file("real/new.pelto"),
         dir.file("dangling.pelto")},
        {"run --out a hard link",
         [&] {
             write_text(hard, old);
             // From here on both names stand for one file, so putting a new file in place of one
             // name would leave the other with the old document.
             fs::create_hard_link(hard, dir.path() / "hard-too.pelto");
         },
         {"run", dir.file("add.json"), "--in", dir.file("src.pelto"), "--out", hard},
         "",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        Finished r = run_cli(dir, c.args);
        if (c.written.empty()) {
            EXPECT_EQ(r.code, 1);
            EXPECT_NE(
                r.err.find(hard +
                           " has other hard links: a save would part it from them, so nothing was written"),
                std::string::npos)
                << r.err;
            // Both names are read, since writing through one of them would change the other as
            // well.
            EXPECT_EQ(read_text(hard), old);
            EXPECT_EQ(read_text(dir.file("hard-too.pelto")), old);
            continue;
        }
        EXPECT_EQ(r.code, 0) << r.err;
        // A file moved onto the link's name would have replaced the link, so the link must still
        // be one while its target holds the new document.
        EXPECT_TRUE(fs::is_symlink(c.kept_link));
        // The runs add a layer; the convert writes the source as it is, over what the first run wrote.
        EXPECT_EQ(layer_names(c.written).count("added"), c.args[0] == "run" ? 1u : 0u);
        EXPECT_TRUE(format::read_native_document(read_text(c.written)));
    }
    // Staging happens beside the real file and not beside the link, so leftovers are looked for
    // here. Only the two documents written by the cases may remain.
    for (const std::string& name : entries_in(dir.path() / "real"))
        EXPECT_TRUE(name == "doc.pelto" || name == "new.pelto") << name << " left beside them";
}

}  // namespace
}  // namespace brendosta::cli
