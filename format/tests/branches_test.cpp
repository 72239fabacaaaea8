/*
 * Checks how an archive's branch list is read and written, using real zip bytes held in memory.
 * The reading tests write the text of branches/index.json by hand; read_with packs it with the
 * branch documents, opens the result and runs read_branches on it. A skipped branch shows up in
 * the notes, so kept branches and notes are checked together. The last test starts from
 * write_branches, compares the index as exact text and reads the entries back.
 */
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "format/branches.h"
#include "format/document_json.h"
#include "format/tests/doc_fixture.h"
#include "json/json_type.h"

namespace brendosta::format {
namespace {

const std::string kDoc = document_json_text(testing::document_with("B", 1));

struct Built {
    // Kept beside the branches so that the archive's bytes outlive the reader opened on them.
    std::string bytes;
    std::vector<BranchEntry> branches;
    std::vector<std::string> notes;
};

// An archive with the index text and a base and head document for each id given.
Built read_with(const std::string& index, const std::vector<std::string>& ids,
                const std::vector<std::pair<std::string, std::string>>& extra = {}) {
    ZipWriter w;
    EXPECT_TRUE(write_entry_bytes(w, "branches/index.json", kDeflated, index));
    for (const std::string& id : ids) {
        EXPECT_TRUE(write_entry_bytes(w, "branches/" + id + "/base.json", kDeflated, kDoc));
        EXPECT_TRUE(write_entry_bytes(w, "branches/" + id + "/head.json", kDeflated, kDoc));
    }
    for (const auto& [name, text] : extra)
        EXPECT_TRUE(write_entry_bytes(w, name, kDeflated, text));
    Built b;
    b.bytes = *w.finish();
    auto zip = ZipReader::open(b.bytes);
    b.branches = read_branches(*zip, {}, b.notes);
    return b;
}

// Ids b0 to b100 make 101 valid branches, one past the limit, so one is dropped and a single note
// tells of it.
TEST(Branches, KeepsTheFirstHundred) {
    std::string index = R"({"branches":[)";
    std::vector<std::string> ids;
    for (int i = 0; i < 101; ++i) {
        ids.push_back(fmt::format("b{}", i));
        index += fmt::format(R"({}{{"id":"b{}"}})", i ? "," : "", i);
    }
    index += "]}";
    Built b = read_with(index, ids);
    EXPECT_EQ(b.branches.size(), 100u);
    EXPECT_EQ(b.notes, (std::vector<std::string>{"only the first 100 branches were kept"}));
}

TEST(Branches, InvalidIdsAndBrokenDocuments) {
    // Invalid are the id with a slash, the empty one, the one of 65 characters and the item with
    // no id; the second `ok` is well formed but already taken.
    const std::string index = fmt::format(
        R"({{"branches":[{{"id":"a/b"}},{{"id":""}},{{"id":"{}"}},{{}},{{"id":"ok"}},{{"id":"ok"}},{{"id":"nobase"}},)"
        R"({{"id":"newer"}},{{"id":"after"}}]}})",
        std::string(65, 'x'));
    // `nobase` has a head alone and `newer` a head of version 3, so both fail in their documents,
    // not their ids; `after` shows that reading goes on past them.
    Built b = read_with(index, {"ok", "after"},
                        {{"branches/nobase/head.json", kDoc},
                         {"branches/newer/base.json", kDoc},
                         {"branches/newer/head.json", R"({"version":3})"}});
    ASSERT_EQ(b.branches.size(), 2u);
    EXPECT_EQ(b.branches[0].id, "ok");
    EXPECT_EQ(b.branches[1].id, "after");
    // The four invalid ids are told in one note, where the first was met; the repeated one apart.
    EXPECT_EQ(b.notes,
              (std::vector<std::string>{
                  "4 branches with an invalid id were skipped", "a branch with a repeated id was skipped",
                  "branch `nobase` was skipped: not a valid Pelto file: branches/nobase/base.json: no such "
                  "entry in the archive",
                  "branch `newer` was skipped: this file was saved by a newer Pelto (format version 3)"}));
}

TEST(Branches, FieldsReadTolerantly) {
    // 4294967296 is one more than 32 bits hold and is read as 0, as is a time of -1. State names
    // must match exactly: `Archived` and `merged ` with its trailing space both fall back to
    // active.
    const std::string index = fmt::format(
        R"({{"branches":[{{"id":"a","client":4294967296,"time":-1,"state":"Archived","name":"{}"}},)"
        R"({{"id":"b","client":4294967295,"time":1.5,"state":"merged "}},{{"id":"c","state":{{"merged":null}},"time":9}},)"
        R"({{"id":"d","state":{{"merged":true}}}},{{"id":"e","state":{{"merged":null,"archived":null}}}},{{"id":"f","state":"archived"}}]}})",
        std::string(300, 'n'));
    Built b = read_with(index, {"a", "b", "c", "d", "e", "f"});
    ASSERT_EQ(b.branches.size(), 6u);
    EXPECT_EQ(b.branches[0].client, 0u);
    EXPECT_EQ(b.branches[0].time, 0u);
    EXPECT_EQ(b.branches[0].state, BranchState::active);
    EXPECT_EQ(b.branches[0].name.size(), 200u);
    EXPECT_EQ(b.branches[1].client, 4294967295u);
    EXPECT_EQ(b.branches[1].state, BranchState::active);
    // Written as an object, a state counts when its one member is null: c is merged, while d,
    // holding true, and e, with two members, stay active.
    EXPECT_EQ(b.branches[2].state, BranchState::merged);
    EXPECT_EQ(b.branches[2].time, 9u);
    EXPECT_EQ(b.branches[3].state, BranchState::active);
    EXPECT_EQ(b.branches[4].state, BranchState::active);
    EXPECT_EQ(b.branches[5].state, BranchState::archived);
    EXPECT_TRUE(b.notes.empty());
}

TEST(Branches, WriteAndReadBack) {
    model::Document base = testing::document_with("Base", 1);
    const std::string img = testing::add_image_layer(base, 2, 2);
    BranchEntry e;
    e.id = "feature-1";
    e.name = "Feature";
    e.time = 1700000000;
    e.client = 7;
    e.state = BranchState::merged;
    e.base = testing::shared(base);
    e.head = testing::shared(testing::document_with("Head", 2));
    ZipWriter w;
    ASSERT_TRUE(write_branches(w, {e}));
    const std::string bytes = *w.finish();
    auto zip = ZipReader::open(bytes);
    EXPECT_EQ(
        *read_archive_entry(*zip, "branches/index.json", 10000),
        fmt::format(R"({{"branches":[{{"baseImages":["{}"],"client":7,"headImages":[],"id":"feature-1",)"
                    R"("name":"Feature","state":"merged","time":1700000000}}]}})",
                    img));
    ImageMap images{{img, base.images.front()}};
    std::vector<std::string> notes;
    auto list = read_branches(*zip, images, notes);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "Feature");
    EXPECT_EQ(list[0].client, 7u);
    EXPECT_EQ(list[0].state, BranchState::merged);
    EXPECT_EQ(list[0].time, 1700000000u);
    EXPECT_TRUE(model::same_saved_content(*list[0].head, *e.head));
    EXPECT_EQ(list[0].base->images.size(), 1u);
    EXPECT_TRUE(list[0].head->images.empty());

    // The writer refuses a repeated id outright, where the reader skips the repeat and leaves a
    // note.
    ZipWriter dup;
    auto r = write_branches(dup, {e, e});
    ASSERT_FALSE(r);
    EXPECT_EQ(load_error_text(r.error()), "branch id `feature-1` is repeated");
}

}  // namespace
}  // namespace brendosta::format
