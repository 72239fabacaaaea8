/*
 * Checks how the column sizing of grid frames is mapped to the gridTracks object in a layer's
 * _figSource. Helpers build the two lists involved, track ids with positions and sizing entries
 * keyed by the same ids, and each case maps a small document with one grid frame. Sizing is
 * matched to tracks by id, while the order of the output comes from the positions. Sizing that
 * cannot be used falls back to equal tracks and leaves a note.
 */
#include <gtest/gtest.h>

#include "format/fig/map/fig_map.h"
#include "format/fig/map/tests/fig_builder.h"
#include "format/rest/import_core.h"
#include "model/tree.h"

namespace brendosta::format::fig {
namespace {

using namespace testing;
using json = brendosta::json::Json;

// Ids are local numbers in session 1, as in sized(), so an entry belongs to a track when the
// numbers are equal.
KiwiValue tracks(std::vector<std::pair<std::uint64_t, std::string>> ids) {
    KiwiArray entries;
    for (auto& [local, position] : ids)
        entries.push_back(obj({{"id", guid(1, local)}, {"position", str(position)}}));
    return obj({{"entries", arr(std::move(entries))}});
}
// An empty optional leaves the value field out altogether, which is not the same as a value of 0;
// the HUG bounds are written this way.
KiwiValue bound(std::string type, std::optional<float> value) {
    std::vector<Entry> e{{"type", en(std::move(type))}};
    if (value) e.push_back({"value", num(*value)});
    return obj(std::move(e));
}
KiwiValue sized(std::uint64_t local, KiwiValue lo, KiwiValue hi) {
    return obj({{"id", guid(1, local)},
                {"trackSize", obj({{"minSizing", std::move(lo)}, {"maxSizing", std::move(hi)}})}});
}
json track(std::string sizing, double value) {
    return {{"sizing", sizing}, {"value", value}};
}

TEST(FigGridTracks, SizingPerTrackWithItsNotes) {
    // A column without a sizing entry and a column whose entry was refused both come out as this
    // same value.
    const json equal = track("fill", 1);
    const std::string malformed =
        "grid track sizing is unsupported or malformed; affected tracks use equal sizing";
    struct Case {
        std::string name;
        KiwiArray sizing;
        // Empty means that columnTracks must be absent, as opposed to a list of equal tracks.
        std::optional<json> columns;
        std::vector<std::string> notes;
    };
    // The frame has tracks 10, 11 and 12, so an entry for 12 shows in the third column. Bounds
    // that differ (120 and 100), a flexible size of 0 and a fixed size of 1000001 are refused.
    // Three entries for track 10 cancel its sizing but give one note. The entry for 99, which is
    // no column, gives a note and does not shift the one for 12.
    const std::vector<Case> cases = {
        {"fixed",
         {sized(12, bound("FIXED", 120), bound("FIXED", 120))},
         json{equal, equal, track("fixed", 120)},
         {}},
        {"unequal bounds",
         {sized(10, bound("FIXED", 120), bound("FIXED", 100))},
         json{equal, equal, equal},
         {malformed}},
        {"flexible",
         {sized(11, bound("FLEX", 2), bound("FLEX", 2))},
         json{equal, track("fill", 2), equal},
         {}},
        {"flexible zero",
         {sized(11, bound("FLEX", 0), bound("FLEX", 0))},
         json{equal, equal, equal},
         {malformed}},
        {"hug",
         {sized(10, bound("HUG", std::nullopt), bound("HUG", std::nullopt))},
         json{track("hug", 0), equal, equal},
         {}},
        {"too large",
         {sized(10, bound("FIXED", 1000001), bound("FIXED", 1000001))},
         json{equal, equal, equal},
         {malformed}},
        {"duplicates",
         {sized(10, bound("HUG", {}), bound("HUG", {})), sized(10, bound("HUG", {}), bound("HUG", {})),
          sized(10, bound("HUG", {}), bound("HUG", {}))},
         json{equal, equal, equal},
         {"duplicate grid track sizing entries use equal tracks"}},
        {"stale ids keep the others in place",
         {sized(99, bound("HUG", {}), bound("HUG", {})), sized(12, bound("HUG", {}), bound("HUG", {}))},
         json{equal, equal, track("hug", 0)},
         {"stale or invalid grid track sizing entries were ignored"}},
        {"empty list", {}, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        FigBuilder b;
        b.add(0, "DOCUMENT", std::nullopt);
        b.add(1, "CANVAS", 0, "a");
        b.add(5, "FRAME", 1, "a",
              {{"stackMode", en("GRID")},
               // Positions order the tracks 10, 11, 12 whatever the order of the entries.
               {"gridColumns", tracks({{12, "c"}, {10, "a"}, {11, "b"}})},
               {"gridColumnsSizing", obj({{"entries", arr(c.sizing)}})}});
        const auto r = map_fig_document(b.message(), "Design", 100);
        const json& source = r.tree["document"]["children"][0]["children"][0]["_figSource"];
        // An ASSERT, since the next line indexes this key. The object exists even for an empty
        // sizing list, when it has no columnTracks.
        ASSERT_TRUE(source.contains("gridTracks")) << c.name;
        const json& tracks_json = source["gridTracks"];
        EXPECT_EQ(tracks_json.contains("columnTracks"), c.columns.has_value()) << c.name;
        if (c.columns) {
            EXPECT_EQ(tracks_json["columnTracks"], *c.columns) << c.name;
        }
        EXPECT_FALSE(tracks_json.contains("rowTracks")) << c.name;
        EXPECT_EQ(r.notes, c.notes) << c.name;
    }
}

TEST(FigGridTracks, TooManyTracksOrSizesUseEqualTracks) {
    std::vector<std::pair<std::uint64_t, std::string>> many;
    // Ids 100 to 1100 make 1001 tracks, one over the limit that the note names.
    for (std::uint64_t i = 0; i < 1001; ++i)
        many.emplace_back(100 + i, "a");
    // Parentheses select the count constructor, giving 1001 copies of one entry. They are
    // duplicates too, yet the note on the length is the only one expected.
    KiwiArray long_sizing(1001, sized(10, bound("HUG", {}), bound("HUG", {})));
    struct Case {
        KiwiValue columns;
        std::optional<KiwiValue> sizing;
        std::string note;
    };
    const std::string long_list =
        "grid track list exceeds 1000 entries; the tracks use the default equal sizing";
    std::vector<Case> cases;
    // The sizing names track 100, which is in the list, so it is the length of the track list and
    // not a stale id that makes it go unused.
    cases.push_back(
        {tracks(many), obj({{"entries", arr({sized(100, bound("HUG", {}), bound("HUG", {}))})}}), long_list});
    cases.push_back({tracks(many), std::nullopt, long_list});
    cases.push_back({tracks({{10, "a"}}), obj({{"entries", arr(long_sizing)}}),
                     "grid track sizing list exceeds 1000 entries; the tracks use the default equal sizing"});
    for (const Case& c : cases) {
        FigBuilder b;
        b.add(0, "DOCUMENT", std::nullopt);
        b.add(1, "CANVAS", 0, "a");
        std::vector<Entry> fields{{"stackMode", en("GRID")}, {"gridColumns", c.columns}};
        if (c.sizing) fields.push_back({"gridColumnsSizing", *c.sizing});
        b.add(5, "FRAME", 1, "a", fields);
        const auto r = map_fig_document(b.message(), "Design", 100);
        // Equal sizing is expressed by an empty object, not by writing out 1001 equal tracks.
        EXPECT_EQ(r.tree["document"]["children"][0]["children"][0]["_figSource"]["gridTracks"],
                  json::object())
            << c.note;
        EXPECT_EQ(r.notes, std::vector<std::string>{c.note});
    }
}

}  // namespace
}  // namespace brendosta::format::fig
