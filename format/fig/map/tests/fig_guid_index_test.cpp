/*
 * Checks the guid index of the map against plain containers keyed by id text. A guid is a pair of
 * 64-bit numbers, yet the order wanted is that of its text, so keys and tables are compared with
 * std::string and std::map results on pseudo-random guids. The tests go from single keys and
 * parsing, through lookups, walks and marks, to whole documents whose layers and styles must
 * follow the same order. Fixed seeds make each run draw the same numbers, so a failure repeats.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <tuple>

#include "format/fig/map/fig_map.h"
#include "format/fig/map/fig_map_context.h"
#include "format/fig/map/tests/fig_builder.h"

namespace brendosta::format::fig {
namespace {

using namespace testing;
using json = brendosta::json::Json;
using model::json::fig_guid_text;
using model::json::fig_guid_text_key;
using model::json::parse_fig_guid_text;

// Numbers whose texts differ in length, share prefixes or sit at the limits.
std::uint64_t edge_number(std::mt19937_64& rng) {
    // Some are prefixes of others, such as 4294967295 of 42949672950, which puts the end of one
    // number against a further digit of the other. The last entry is the largest 64-bit value.
    static constexpr std::uint64_t kEdges[] = {0,
                                               1,
                                               2,
                                               9,
                                               10,
                                               11,
                                               19,
                                               99,
                                               100,
                                               101,
                                               109,
                                               110,
                                               1000,
                                               4294967295u,
                                               4294967296u,
                                               429496729u,
                                               42949672950u,
                                               std::uint64_t{1} << 53,
                                               (std::uint64_t{1} << 53) + 1,
                                               10000000000000000000u,
                                               1844674407370955161u,
                                               18446744073709551614u,
                                               18446744073709551615u};
    // Three of the four cases draw from small sets, which makes repeats and near neighbours
    // likely. The default shifts a random number right by 0 to 63 bits, so both short and long
    // numbers occur.
    switch (rng() % 4) {
        case 0:
            return kEdges[rng() % std::size(kEdges)];
        case 1:
            return rng() % 30;
        case 2:
            return rng() % 2000;
        default:
            return rng() >> (rng() % 64);
    }
}

// Text order differs from numeric order because digits sort before the colon: 10:1 comes before
// 1:1, while 1:10 comes after it. Comparing two keys has to give the same answer.
TEST(FigGuidIndex, NumbersOrderAndParseAsTheirTexts) {
    std::mt19937_64 rng(63);
    for (int i = 0; i < 200000; ++i) {
        const FigGuid a{edge_number(rng), edge_number(rng)};
        // About one pair in eight is made equal and about half of the others share the session.
        // Independent draws would seldom reach the equality check or a comparison decided by the
        // local number.
        const FigGuid b =
            rng() % 8 == 0 ? a : FigGuid{rng() % 2 ? a.session : edge_number(rng), edge_number(rng)};
        const std::string ta = fig_guid_text(a), tb = fig_guid_text(b);
        ASSERT_EQ(ta, std::to_string(a.session) + ":" + std::to_string(a.local));
        ASSERT_EQ(fig_guid_text_key(a) < fig_guid_text_key(b), ta < tb) << ta << " " << tb;
        ASSERT_EQ(a == b, ta == tb);
        ASSERT_EQ(parse_fig_guid_text(ta), a) << ta;
    }
    // Only the form that fig_guid_text writes may parse, so leading zeros, signs, spaces and a
    // third part are refused. 18446744073709551616 is one past the 64-bit maximum and must be
    // refused, not wrapped to 0.
    for (std::string_view bad :
         {"", ":", "1", "1:", ":1", "01:2", "1:02", "+1:2", "-1:2", "1:2 ", " 1:2", "1:2:3", "1;2",
          "18446744073709551616:0", "0:18446744073709551616", "99999999999999999999:1", "a:b", "1:0x2"})
        EXPECT_FALSE(parse_fig_guid_text(bad)) << bad;
    // A lone 0 does not count as a leading zero, and both numbers may be at the maximum.
    EXPECT_EQ(parse_fig_guid_text("0:0"), (FigGuid{0, 0}));
    EXPECT_EQ(parse_fig_guid_text("18446744073709551615:18446744073709551615"),
              (FigGuid{UINT64_MAX, UINT64_MAX}));
}

TEST(FigGuidIndex, TableAnswersAsATextKeyedMap) {
    std::mt19937_64 rng(6363);
    for (int round = 0; round < 50; ++round) {
        FigNodeTable table;
        std::map<std::string, const KiwiValue*, std::less<>> plain;
        // Sized once and not resized afterwards, because the table and the map keep pointers to
        // the elements.
        std::vector<KiwiValue> records(400);
        std::vector<FigGuid> added;
        for (std::size_t i = 0; i < records.size(); ++i) {
            // Repeats: a guid added again keeps its first record, as emplace does.
            const FigGuid g = !added.empty() && rng() % 5 == 0
                                  ? added[rng() % added.size()]
                                  : FigGuid{edge_number(rng) % 40, edge_number(rng)};
            added.push_back(g);
            table.add(g, &records[i]);
            plain.emplace(fig_guid_text(g), &records[i]);
        }
        // Size, walk and lookups are checked after sort(); by then a guid added several times must
        // count once.
        table.sort();
        ASSERT_EQ(table.size(), plain.size());
        // The equal sizes asserted above let this iterator advance in step with the walk.
        auto it = plain.begin();
        for (const auto& [id, node] : table.walk()) {
            ASSERT_EQ(id, it->first);
            ASSERT_EQ(node, it->second);
            ++it;
        }
        for (int k = 0; k < 400; ++k) {
            // About half of the lookups use a guid that was added, the others a fresh one that may
            // or may not be present; the map decides which answer is right.
            std::string id = fig_guid_text(rng() % 2 ? added[rng() % added.size()]
                                                     : FigGuid{edge_number(rng) % 40, edge_number(rng)});
            // A leading zero or a trailing space makes a text that no guid writes, so "05:1" must
            // not find 5:1.
            if (rng() % 6 == 0) id = "0" + id;
            if (rng() % 9 == 0) id += " ";
            auto found = plain.find(id);
            ASSERT_EQ(table.find(id), found == plain.end() ? nullptr : found->second) << id;
            ASSERT_EQ(table.contains(id), found != plain.end());
        }
    }
}

// Looks for marks before any walk (the table not yet in order) find what a walk in order finds.
TEST(FigGuidIndex, MarksFoundBeforeAWalkFollowTheIdTexts) {
    std::mt19937_64 rng(7171);
    for (int round = 0; round < 50; ++round) {
        // Both tables get the same records. One is walked before it is asked for marks and the
        // other is not, so equal answers show that marks do not depend on an earlier walk.
        FigNodeTable table, walked;
        std::vector<KiwiValue> records(300);
        std::map<const KiwiValue*, bool> is_marked;
        std::set<std::string> seen;
        std::vector<model::json::FigGuidTextKey> keys;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const FigGuid g{edge_number(rng) % 40, edge_number(rng)};
            // Skipping repeats keeps one record for each guid, so the marks and keys collected
            // here match the table entries one to one.
            if (!seen.insert(fig_guid_text(g)).second) continue;
            // Few marked, as in files; none at all in some rounds.
            const bool marked = round % 7 != 0 && rng() % 8 == 0;
            is_marked[&records[i]] = marked;
            table.add(g, &records[i], marked ? FigNodeTable::canvas : 0);
            walked.add(g, &records[i], marked ? FigNodeTable::canvas : 0);
            keys.push_back(fig_guid_text_key(g));
        }
        table.sort(keys);
        walked.sort(keys);
        std::vector<std::pair<std::string, const KiwiValue*>> expected;
        for (const auto& [id, node] : walked.walk())
            if (is_marked[node]) expected.emplace_back(id, node);
        ASSERT_EQ(walked.marked(FigNodeTable::canvas), expected);
        // Asked before marked(), so it has to pick the lowest id text among the marked records
        // with no earlier query on this table.
        const auto first = table.first_marked(FigNodeTable::canvas);
        ASSERT_EQ(first.has_value(), !expected.empty());
        if (first) ASSERT_EQ(*first, expected.front());
        ASSERT_EQ(table.marked(FigNodeTable::canvas), expected);
        // No record carries the document mark, so nothing may be found even in rounds where
        // canvases are marked.
        ASSERT_EQ(table.first_marked(FigNodeTable::document), std::nullopt);
    }
}

// The map's walk order and child order over guids of several sessions whose texts sort unlike their
// numbers: a page's layers, a frame's children sharing positions (ordered by id text), repeated and removed
// changes, and style nodes (walked in id order).
TEST(FigGuidIndex, DocumentsFollowTheIdTexts) {
    std::mt19937_64 rng(636363);
    for (int round = 0; round < 40; ++round) {
        KiwiArray changes;
        // FigBuilder puts each node in session 1, so the changes are built by hand here to give
        // nodes and their parents different sessions.
        auto change = [&](FigGuid g, std::string type, std::optional<FigGuid> parent, std::string position,
                          std::vector<Entry> more = {}) {
            std::vector<Entry> e{{"guid", guid(g.session, g.local)}, {"type", en(std::move(type))}};
            if (parent)
                e.push_back({"parentIndex", obj({{"guid", guid(parent->session, parent->local)},
                                                 {"position", str(position)}})});
            for (auto& m : more)
                e.push_back(std::move(m));
            changes.push_back(obj(std::move(e)));
        };
        const FigGuid doc{0, 0}, page{0, 1};
        change(doc, "DOCUMENT", std::nullopt, "");
        change(page, "CANVAS", doc, "a", {{"name", str("Page")}});
        // Starts with the document and the page so that a random guid cannot redefine them.
        std::set<std::string> used{fig_guid_text(doc), fig_guid_text(page)};
        std::vector<FigGuid> frames;
        // Expected: (position, id text, name) of each parent's live children.
        std::map<std::string, std::map<std::string, std::tuple<std::string, std::string>>> expected;
        std::vector<std::pair<std::string, std::string>> styles;  // id text, name
        for (int i = 0; i < 120; ++i) {
            FigGuid g{edge_number(rng) % 25, edge_number(rng) % 3000};
            const std::string id = fig_guid_text(g);
            if (!used.insert(id).second) continue;
            // Parents are the page or a frame made earlier, which gives nested layers and rules
            // out cycles.
            const bool under_page = frames.empty() || rng() % 3 == 0;
            const FigGuid parent = under_page ? page : frames[rng() % frames.size()];
            // Three positions shared by up to 120 nodes make ties common, and ties are where the
            // id text decides.
            const std::string position(1, static_cast<char>('a' + rng() % 3));
            const std::string name = "L" + std::to_string(i);
            // Added and then removed, so the layer must not appear. Its id stays in the used set,
            // so no later node brings it back.
            if (rng() % 7 == 0) {
                change(g, "RECTANGLE", page, position, {{"name", str("gone")}});
                change(g, "RECTANGLE", page, position, {{"phase", en("REMOVED")}});
                continue;
            }
            // With a styleType and no parent, the node is expected among the style definitions and
            // not in the layer tree.
            if (rng() % 9 == 0) {
                change(g, "RECTANGLE", std::nullopt, "",
                       {{"name", str("style " + name)}, {"styleType", en("FILL")}});
                styles.emplace_back(id, "style " + name);
                continue;
            }
            // Some frames are written twice; the later name must win and the layer must appear
            // once.
            if (rng() % 5 == 0) change(g, "FRAME", parent, position, {{"name", str("earlier")}});
            change(g, "FRAME", parent, position, {{"name", str(name)}});
            // The key sorts by position and then by id text: "a 10:1" comes before "a 1:1", and
            // both come before "b 0:5".
            expected[fig_guid_text(parent)][position + " " + id] = {id, name};
            frames.push_back(g);
        }
        const KiwiValue message = obj({{"nodeChanges", arr(changes)}});
        const auto r = map_fig_document(message, "Design", 200000);
        // Each mapped layer's children (id, name) in the order a text-keyed index gives.
        std::vector<const json*> todo{&r.tree["document"]["children"][0]};
        while (!todo.empty()) {
            // The reference is to the mapped tree and not to the stack, so it stays valid through
            // the pop and the pushes below.
            const json& layer = *todo.back();
            todo.pop_back();
            std::vector<std::pair<std::string, std::string>> got, want;
            if (layer.contains("children"))
                for (const json& k : layer["children"]) {
                    got.emplace_back(k["id"].get<std::string>(), k["name"].get<std::string>());
                    todo.push_back(&k);
                }
            // Indexing creates an empty entry for a frame without children, which matches a layer
            // that has no children key.
            for (const auto& [order, entry] : expected[layer["id"].get<std::string>()])
                want.emplace_back(std::get<0>(entry), std::get<1>(entry));
            ASSERT_EQ(got, want) << layer["id"];
        }
        std::sort(styles.begin(), styles.end());
        // A round without styles must leave the key out instead of writing an empty list.
        ASSERT_EQ(r.tree.contains("styleDefinitions"), !styles.empty());
        if (!styles.empty()) {
            const json& defs = r.tree["styleDefinitions"];
            ASSERT_EQ(defs.size(), styles.size());
            for (std::size_t k = 0; k < styles.size(); ++k)
                EXPECT_EQ(defs[k]["id"], styles[k].first);
        }
    }
}

}  // namespace
}  // namespace brendosta::format::fig
