// Sharing, joining, publishing and the online files: the status section's rules, the text rules of the
// rows (ports, keys, codes, dates), the commands the popover, dialogs and rows run, and the popover
// drawn headless on sessions of a fake link and of the in-process loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

#include "collab/join_codes.h"
#include "collab/messages.h"
#include "engine/live/live.h"
#include "engine/live/live_events.h"
#include "engine/live/live_link_fake.h"
#include "engine/live/live_loopback.h"
#include "engine/live/online_files.h"
#include "ui/a11y/access_tree.h"
#include "ui/panels/live/online_files.h"
#include "ui/panels/live/online_files_draw.h"
#include "ui/panels/live/share_actions.h"
#include "ui/panels/live/share_dialogs_draw.h"
#include "ui/panels/live/share_model.h"
#include "ui/panels/live/share_popover_draw.h"
#include "ui/panels/live/share_rows_draw.h"
#include "ui/state/app_state.h"
#include "ui/state/async_commands.h"
#include "ui/testing/headless_ui.h"
#include "ui/testing/panel_builders.h"

namespace brendosta::ui {
namespace {

using engine::LiveConnection;
using json::Json;

// A copy of one command run, its id and parameters, so a test can compare them after the caller's
// own objects are gone.
struct Ran {
    std::string id;
    Json params;
};

// An editor state on one document with a fake link; `ran` keeps every run of the asynchronous runner,
// which answers later while `later` is set.
struct ShareFixture {
    // The document is named "Poster", which the publish dialog later offers as the name of the
    // file.
    AppState app = app_state_new(testing::session_for(testing::PanelInputBuilder("Poster").build()), {});
    std::shared_ptr<engine::FakeLiveLink> link = std::make_shared<engine::FakeLiveLink>();
    std::vector<Ran> ran;
    std::vector<std::string> clipboard;
    bool later = false;

    // Puts the fake link, the clipboard list and the recording runner into the app. The lambdas
    // hold `this`, so a fixture must stay where it was built: a moved or copied one would write to
    // the old object.
    ShareFixture() {
        app.session.live.link = link;
        app.platform.clipboard_set_text = [this](std::string_view t) { clipboard.emplace_back(t); };
        app.deferrable = [this](engine::Session& s, std::string_view id, const Json& p) -> DeferrableOutcome {
            // The run is recorded before the choice between the two answers, so `runs_of` also
            // counts runs still in flight. With `later` set the command itself does not run; the
            // test ends it with `deliver_finished_command` or `cancel_async_command`.
            ran.push_back({std::string(id), p});
            if (later) return AnswerLater{};
            return run_deferrable_command(s, id, p);
        };
    }
    engine::LiveEntry& local() { return app.session.live.local; }
    // A session entry of the open tab, as the engine keeps one.
    engine::LiveEntry& entry() {
        // The subscript makes entry 1 on the first call and gives the same one back afterwards, so
        // a test may call this again without losing what it set. `owner_tab` ties the entry to the
        // open tab.
        engine::LiveEntry& e = app.session.live.entries[1];
        e.owner_tab = app.session.tabs[0].id;
        // Raises the last id to cover entry 1 but leaves a higher one alone. The type is spelled
        // out because `std::max` cannot deduce one type from a 64-bit id and a plain 1.
        app.session.live.last_session_id = std::max<std::uint64_t>(app.session.live.last_session_id, 1);
        return e;
    }
    std::size_t runs_of(std::string_view id) const {
        return static_cast<std::size_t>(
            std::count_if(ran.begin(), ran.end(), [&](const Ran& r) { return r.id == id; }));
    }
};

// The popover drawn headless: the texts of the last frame and clicks on them.
struct Popover {
    explicit Popover(float width = 320, float height = 900) : h(width, height) {}
    testing::HeadlessUi h;
    // Must be set before the first `frame()`, since calling an empty `std::function` throws. The
    // tests capture their state by reference, so a change between frames shows in the next
    // drawing.
    std::function<void(ui_support::Ui&)> body;

    void frame() {
        // The access frame is started on the same memory before the body draws, because the drawn
        // widgets announce themselves there.
        start_access_frame(h.memory);
        h.frame(body);
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto* s : h.painter.of_kind(ui_support::PaintShape::Kind::galley))
            out.push_back(s->text);
        return out;
    }
    // Compares whole texts: a shortened value, or a word inside a longer line, does not count.
    // That is why "Remove" and "Remove from server…" can be told apart.
    bool shows(std::string_view text) const {
        for (const std::string& t : texts())
            if (t == text) return true;
        return false;
    }
    // Gives the first drawing of the text with its rectangle, font size and colour. Tests check
    // the pointer, or `shows`, before they read through it.
    const ui_support::PaintShape* galley(std::string_view text) const {
        for (const auto* s : h.painter.of_kind(ui_support::PaintShape::Kind::galley))
            if (s->text == text) return s;
        return nullptr;
    }
    // Clicks the middle of the drawn text (its `nth` drawing); false when it is not drawn.
    bool click(std::string_view text, std::size_t nth = 0) {
        // Draws first so that the rectangle belongs to the present state, then clicks its middle
        // and draws two frames for the click to take effect. A change made late in a frame may
        // need one more `frame()` from the test, as with the "Remove" question.
        frame();
        const ui_support::PaintShape* g = nullptr;
        // `nth` counts down on matching texts alone, because `&&` stops before the decrement on
        // others. With `nth` 1 the first match compares 1 with 0 and leaves 0, and the second
        // match is taken.
        for (const auto* shape : h.painter.of_kind(ui_support::PaintShape::Kind::galley))
            if (shape->text == text && nth-- == 0) {
                g = shape;
                break;
            }
        if (!g) return false;
        h.click((g->rect.x0 + g->rect.x1) / 2, (g->rect.y0 + g->rect.y1) / 2);
        frame();
        frame();
        return true;
    }
};

// ---- The status section

TEST(LiveStatus, EachStateHasItsHeadingLineAndPanel) {
    // `set` changes the local entry of a fresh fixture; the three values after it are what the
    // view must then give. A missing `line` means the heading stands alone.
    struct Case {
        const char* name;
        std::function<void(engine::LiveEntry&)> set;
        std::string heading;
        std::optional<LiveStatusLine> line;
        LivePanel panel;
    };
    const auto success = [](std::string t) { return LiveStatusLine{std::move(t), LiveTextColour::success}; };
    const auto secondary = [](std::string t) {
        return LiveStatusLine{std::move(t), LiveTextColour::secondary};
    };
    // An edit link with its code and no view link. Its presence in `share` is what moves a live
    // file from the share panel to the invite panel.
    const engine::Shared links{.edit = {.id = "e", .link = "pelto://join?e", .code = "K7P2QX9MD"}};
    const std::vector<Case> cases = {
        {"no session", [](engine::LiveEntry&) {}, "Share this file", std::nullopt, LivePanel::chooser},
        {"hosted, alone",
         [](engine::LiveEntry& e) {
             // A host connection without `share` is a session hosted directly, so it gets the
             // hosted links. With `people` empty the line says that nobody else is here, instead
             // of counting to 0.
             e.state = LiveConnection::live;
             e.connection = engine::ConnectionInfo{.name = "Ann", .role = engine::LiveRole::host};
         },
         "Live session", success("Live · nobody else here yet"), LivePanel::hosted_links},
        {"online, links revoked",
         [](engine::LiveEntry& e) {
             // `share` is set but its `shared` is not: the file is on the server and no link leads
             // to it. The connection is live, yet the line is in the secondary colour, not in the
             // success one.
             e.state = LiveConnection::live;
             e.share = engine::FileSharing{.server = "wss://server:47900/?key=abc"};
         },
         "Live session", secondary("Not shared"), LivePanel::share_panel},
        {"local share with two people",
         [&](engine::LiveEntry& e) {
             // The people are keyed by 4 and 9, and the line counts entries, not ids: two entries
             // give "2 people joined".
             e.state = LiveConnection::live;
             e.share = engine::FileSharing{.via = engine::ShareVia::local, .shared = links};
             e.people[4] = {"Bo", {}};
             e.people[9] = {"Cy", {}};
         },
         "Live session", success("Sharing on your network · 2 people joined"), LivePanel::invite},
        {"third retry",
         [](engine::LiveEntry& e) {
             // The attempt number goes into the line as it stands. With neither a share nor a host
             // connection to go by, a reconnecting entry gets the guest panel.
             e.state = LiveConnection::reconnecting;
             e.attempt = 3;
         },
         "Live session", secondary("Connection lost, reconnecting (attempt 3)…"), LivePanel::guest_links},
        {"too large to join",
         [](engine::LiveEntry& e) {
             // A failed join returns to the chooser and its heading, so the user can start again,
             // while the reason stays as the line in the danger colour.
             e.state = LiveConnection::failed;
             e.reason = "This file is too large to join here (up to 50 MB)";
         },
         "Share this file",
         LiveStatusLine{"This file is too large to join here (up to 50 MB)", LiveTextColour::danger},
         LivePanel::chooser},
        {"joined without a name",
         [](engine::LiveEntry& e) {
             // No name in the description: the line must be plain "Joined", without the space that
             // would come before a name.
             e.state = LiveConnection::live;
             e.description = engine::SessionDescription{.role = engine::LiveRole::guest};
         },
         "Live session", success("Joined"), LivePanel::guest_links},
        {"joined Doc",
         [](engine::LiveEntry& e) {
             e.state = LiveConnection::live;
             e.description = engine::SessionDescription{.name = "Doc", .role = engine::LiveRole::guest};
         },
         "Live session", success("Joined Doc"), LivePanel::guest_links},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message; the table shares one set of EXPECT lines, which
        // would otherwise not tell which row broke. A new fixture for each row keeps its state
        // from reaching the next.
        SCOPED_TRACE(c.name);
        ShareFixture f;
        c.set(f.local());
        const LiveShareView v = live_share_view(f.app.session);
        EXPECT_EQ(live_status_heading(v), c.heading);
        EXPECT_EQ(live_status_line(v), c.line);
        EXPECT_EQ(live_status_panel(v), c.panel);
    }
}

TEST(LiveStatus, TheShareTextNamesTheServerWithoutSchemeQueryOrSlash) {
    // Scheme, slash and query go, while the port stays, since it is part of how people tell
    // servers apart. The sentence in the section uses the same label, so the key in the query is
    // not part of it.
    EXPECT_EQ(engine::server_label("wss://server:47900/?key=abc"), "server:47900");
    ShareFixture f;
    f.local().state = LiveConnection::live;
    f.local().share = engine::FileSharing{.server = "wss://server:47900/?key=abc"};
    Popover p;
    p.body = [&](ui_support::Ui& ui) { live_status_section(f.app, ui); };
    p.frame();
    EXPECT_TRUE(p.shows(
        "This file is on server:47900, open only to you. Share it to let others in with a new code."));
    EXPECT_TRUE(p.shows("Not shared"));
}

TEST(LiveStatus, JoinSizeRefusalIsTranslatedOnlyWhenItHasItsShape) {
    // The first text has the size in brackets that the translation looks for. The second lacks it
    // and the third is another error, and both must come back word for word.
    EXPECT_EQ(tr_join_size_error("This file is too large to join here (up to 50 MB)"),
              "This file is too large to join here (up to 50 MB)");
    EXPECT_EQ(tr_join_size_error("This file is too large to join here"),
              "This file is too large to join here");
    EXPECT_EQ(tr_join_size_error("the host ended the session"), "the host ended the session");
}

// ---- Texts of the rows

TEST(ShareRows, ExpiryDatesAreUtcMinutesOfTheProlepticCalendar) {
    EXPECT_EQ(utc_minute_text(0), "1970-01-01 00:00 UTC");
    // A leap day in a century year: 2000 divides by 400, so 29 February exists.
    EXPECT_EQ(utc_minute_text(951782400), "2000-02-29 00:00 UTC");
    // One second before 2025: the seconds are cut off, not rounded, or this would read as the next
    // year.
    EXPECT_EQ(utc_minute_text(1735689599), "2024-12-31 23:59 UTC");
    // A moment before 1970 must round down to the minute before. Division towards zero would give
    // 00:00 of 1 January 1970 instead.
    EXPECT_EQ(utc_minute_text(-1), "1969-12-31 23:59 UTC");
    // The first day of year 1, which also checks that the year is padded to four digits.
    EXPECT_EQ(utc_date_text(-62135596800), "0001-01-01");
    EXPECT_EQ(server_expiry_text(0),
              "The server deletes this file if nobody opens it before 1970-01-01 00:00 UTC.");
    // The ends of the range give a date, not a fault.
    EXPECT_FALSE(utc_minute_text(std::numeric_limits<std::int64_t>::max()).empty());
    // The smallest value lies far before year 0, so its text starts with a minus sign. The exact
    // date is not checked, just that the arithmetic gets through.
    EXPECT_EQ(utc_minute_text(std::numeric_limits<std::int64_t>::min()).front(), '-');
}

TEST(ShareRows, CopyHoverLowerCasesTheLabel) {
    EXPECT_EQ(copy_hover_text("Edit link"), "Copy the edit link");
    EXPECT_EQ(copy_hover_text("Owner token"), "Copy the owner token");
    // The lowering covers the whole label and reaches beyond ASCII: É has to become é, which a
    // bytewise `tolower` would leave as it is.
    EXPECT_EQ(copy_hover_text("ÉTIQUETTE"), "Copy the étiquette");
}

TEST(ShareRows, IdleDaysRoundUpAndAreAtLeastOne) {
    // Part of a day counts as a whole one, so 2.5 gives 3 and 0.2 gives 1. Zero and negative
    // numbers are lifted to 1, so the sentence does not promise zero days.
    const std::vector<std::pair<double, std::uint64_t>> cases = {
        {0.2, 1}, {30, 30}, {2.5, 3}, {0, 1}, {-4, 1}};
    for (const auto& [days, n] : cases)
        EXPECT_EQ(idle_days_count(days), n) << days;
    // 1e300 does not fit 64 bits. Converting such a double directly is undefined in C++, so the
    // result has to be held at the largest value.
    EXPECT_EQ(idle_days_count(1e300), std::numeric_limits<std::uint64_t>::max());
}

TEST(ShareRows, ALongValueIsShortenedButCopiedWhole) {
    ShareFixture f;
    // Far longer than the 320 points of the default popover, so the row has to cut it. The test
    // looks for a text that starts like the link and ends in "…".
    const std::string value =
        "pelto://join?host=192.168.1.4:47900&file=abcdefghijklmnopqrstuvwxyz&token=0123456789";
    Popover p;
    p.body = [&](ui_support::Ui& ui) {
        copy_value_row(ui, f.app, "Invite link", value, "Invite link copied");
    };
    p.frame();
    bool shortened = false;
    for (const std::string& t : p.texts())
        shortened = shortened || (t.ends_with("…") && t.starts_with("pelto://join"));
    EXPECT_TRUE(shortened);
    ASSERT_TRUE(p.click("Copy"));
    // The clipboard gets the whole link, not the shortened text on screen, and the toast given to
    // the row becomes the status text.
    EXPECT_EQ(f.clipboard, (std::vector<std::string>{value}));
    EXPECT_EQ(f.app.status.text, "Invite link copied");
}

TEST(ShareRows, HostingNotesShowOnlyWhatIsKnown) {
    ShareFixture f;
    Popover p;
    // The body captures both strings by reference, so clearing `op` and filling `terms` changes
    // the second frame without a new popover.
    std::string op = "Relay Co", terms;
    p.body = [&](ui_support::Ui& ui) { hosting_notes_row(ui, f.app, op, terms); };
    p.frame();
    EXPECT_TRUE(p.shows("Hosted by Relay Co"));
    EXPECT_FALSE(p.shows("Terms"));
    op.clear();
    terms = "https://relay.example/terms";
    p.frame();
    EXPECT_TRUE(p.shows("Terms"));
    // The dot belongs between two notes. With the terms alone it must go, or the row would begin
    // with a separator.
    EXPECT_FALSE(p.shows("·"));
}

// ---- Ports, keys, codes

TEST(SharePorts, OnlyWholeNumbersUpTo65535AreKept) {
    // A leading plus, leading zeros and spaces around the number are accepted; a minus, a space
    // inside and a lone plus are not. 0 is a valid answer and differs from no answer. The
    // twenty-digit number must be refused, not wrapped round into some port.
    const std::vector<std::pair<std::string, std::optional<std::uint16_t>>> cases = {
        {"47901", 47901},
        {"", std::nullopt},
        {"70000", std::nullopt},
        {"-1", std::nullopt},
        {"0", 0},
        {"+080", 80},
        {"00080", 80},
        {"65535", 65535},
        {"65536", std::nullopt},
        {"+", std::nullopt},
        {"8 0", std::nullopt},
        {" 81 ", 81},
        {"99999999999999999999", std::nullopt}};
    for (const auto& [text, port] : cases) {
        EXPECT_EQ(read_port(text), port) << text;
        // The canonical text is the port written anew: "+080" reads as 80 and gives "80". What
        // cannot be read gives an empty text, not the typed one.
        EXPECT_EQ(canonical_port_text(text), port ? std::to_string(*port) : "") << text;
    }
}

TEST(ShareKeys, AKeyNeedsAQueryAndAValue) {
    // The key has to be a query parameter named exactly `key`: in "/key=x" it is part of the path,
    // and `akey` is another name. It may follow other parameters. A value of spaces counts as
    // empty, while spaces around the whole address do no harm.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"wss://relay/?key=", false},     {"wss://relay/?key=  ", false},
        {"wss://relay/?a=1&key=x", true}, {"wss://relay/key=x", false},
        {"wss://relay/?key=x", true},     {"  wss://relay/?key=x  ", true},
        {"wss://relay/?akey=x", false},   {"", false}};
    for (const auto& [address, key] : cases)
        EXPECT_EQ(address_carries_key(address), key) << address;
}

TEST(ShareCodes, ServerCodesInThreesLocalCodesInFives) {
    EXPECT_EQ(display_join_code("K7P2QX9MD"), "K7P-2QX-9MD");
    const std::string local = collab::encode_local_join_code(0xC0A80104, 47900, 0xb);
    const std::string shown = display_join_code(local);
    // A local code is longer than the nine characters of a server code. This is checked first
    // because the length is the visible difference between the two kinds, and the first dash then
    // comes after five characters, not three.
    ASSERT_GT(local.size(), 9u);
    EXPECT_EQ(shown.find('-'), 5u);
}

// ---- The share chooser

TEST(ShareChooser, TheModeDecidesWhatStartSharingSends) {
    // The inputs are what the user sees and sets: the publish server of the preferences, the
    // picked way, the "this computer" switch and the raw port text. `params` is the whole object
    // that `collab.share` should get.
    struct Case {
        std::string server;
        bool pick_local;
        bool this_computer;
        std::string port;
        Json params;
    };
    // Without a usable server the share is local whatever was picked. With one, `pick_local`
    // decides, and an online share drops the bind and port settings even when they are filled in.
    // An unreadable port such as "70000" is left out, whereas "0" is sent as 0.
    const std::vector<Case> cases = {
        {"", false, false, "", Json{{"via", "local"}}},
        {"  ", false, true, "47901",
         Json{{"via", "local"}, {"bind", "local"}, {"port", json::json_uint(47901)}}},
        {"wss://relay/", false, true, "47901", Json{{"via", "online"}}},
        {"wss://relay/", true, true, "47901",
         Json{{"via", "local"}, {"bind", "local"}, {"port", json::json_uint(47901)}}},
        {"wss://relay/", true, false, "70000", Json{{"via", "local"}}},
        {"wss://relay/", true, false, "-1", Json{{"via", "local"}}},
        {"wss://relay/", true, false, "0", Json{{"via", "local"}, {"port", json::json_uint(0)}}},
        {"wss://relay/", true, false, "+080", Json{{"via", "local"}, {"port", json::json_uint(80)}}},
    };
    for (const Case& c : cases) {
        engine::Session s;
        s.prefs.publish_server = c.server;
        const LiveChooserChoice mode = share_chooser_mode(s, c.pick_local);
        // A choice is offered exactly when a server is set, and an address of spaces counts as
        // none. The row with "  " fails if the address is tested for emptiness without trimming.
        EXPECT_EQ(mode.choice, !c.server.empty() && c.server != "  ") << c.server;
        // Compares whole JSON values, so an extra `bind` or `port` in the parameters fails the row
        // just as a missing one does.
        EXPECT_TRUE(json::json_value_eq(share_chooser_params(mode, c.this_computer, c.port), c.params))
            << c.server << " " << c.port;
    }
}

TEST(ShareChooser, NoServerOffersNoChoiceAndHostsLocallyOnTheChosenPort) {
    ShareFixture f;
    // Clearing the preference takes the online way out, so the section must show no "Online" even
    // though the advanced settings are open.
    f.app.session.prefs.publish_server.clear();
    f.app.live_share.live_advanced_open = true;
    f.app.live_share.share_this_computer_only = true;
    f.app.live_share.share_port_text = "47901";
    Popover p;
    p.body = [&](ui_support::Ui& ui) { live_status_section(f.app, ui); };
    p.frame();
    EXPECT_FALSE(p.shows("Online"));
    EXPECT_TRUE(p.shows("Share this file"));
    ASSERT_TRUE(p.click("Start sharing"));
    ASSERT_EQ(f.runs_of("collab.share"), 1u);
    EXPECT_TRUE(json::json_value_eq(
        f.ran[0].params, Json{{"via", "local"}, {"bind", "local"}, {"port", json::json_uint(47901)}}));
    // `later` is off, so the recorded command really ran and reached the fake link. This checks
    // the second half of the path: the JSON port and bind arrive as the host request's own fields.
    ASSERT_EQ(f.link->hosted.size(), 1u);
    EXPECT_EQ(f.link->hosted[0].second.port, 47901);
    EXPECT_EQ(f.link->hosted[0].second.bind.kind, engine::BindTarget::Kind::local);
}

TEST(ShareChooser, ThePortFieldKeepsOnlyAPortInPlainDecimal) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"65535", "65535"}, {"65536", ""}, {"00080", "80"}, {"+080", "80"}, {"-1", ""}, {"port", ""}};
    for (const auto& [typed, kept] : cases) {
        ShareFixture f;
        f.app.session.prefs.publish_server.clear();
        f.app.live_share.live_advanced_open = true;
        Popover p;
        p.body = [&](ui_support::Ui& ui) { live_status_section(f.app, ui); };
        // The port text is empty, so the field draws its hint, the same word as its label. Index 1
        // takes the second drawing, the field itself, which then gets the focus for the typing.
        ASSERT_TRUE(p.click("Port", 1)) << "the field shows its hint after its label";
        p.h.type(typed);
        p.frame();
        // Enter ends the edit, and it is then that the typed text is replaced: "00080" becomes
        // "80" and "65536" becomes empty. The frames after it let the field lose its focus and
        // commit.
        p.h.key("Enter");
        p.frame();
        p.frame();
        EXPECT_EQ(f.app.live_share.share_port_text, kept) << typed;
    }
}

TEST(ShareChooser, PickingLocalNetworkChangesTheTextInTheSameFrame) {
    ShareFixture f;
    // The address carries a key on purpose. The sentence on screen must name `relay.example` and
    // nothing more of it.
    f.app.session.prefs.publish_server = "wss://relay.example/?key=s3cret";
    Popover p;
    p.body = [&](ui_support::Ui& ui) { live_status_section(f.app, ui); };
    p.frame();
    EXPECT_TRUE(p.shows(
        "People join from anywhere with a code. The file is kept on relay.example while you share it."));
    EXPECT_TRUE(p.shows("About this server"));
    ASSERT_TRUE(p.click("Local network"));
    EXPECT_TRUE(f.app.live_share.share_via_local);
    // No frame is drawn between the click and this check, so the sentence has to change along with
    // the choice, not one frame behind.
    EXPECT_TRUE(p.shows("People on your network join with a code. Nothing goes through a server."));
}

TEST(ShareChooser, ServerInfoOfAnotherServerStillOffersTheLink) {
    ShareFixture f;
    f.app.session.prefs.publish_server = "wss://relay.example/";
    // The cache pairs an address with that server's answer. This answer belongs to another
    // address, so it must not be shown for the present one, and the link that asks stays.
    f.app.live_share.server_info_cache = std::make_pair(std::string("wss://other/"), Json{{"open", true}});
    Popover p;
    p.body = [&](ui_support::Ui& ui) { live_status_section(f.app, ui); };
    p.frame();
    EXPECT_TRUE(p.shows("About this server"));
    // Now the cached address is the one in use, so the notes take the place of the link. 2.5 idle
    // days are shown as 3, rounded up as in `idle_days_count`.
    f.app.live_share.server_info_cache = std::make_pair(
        std::string("wss://relay.example/"), Json{{"open", true}, {"idleDays", json::json_f64(2.5)}});
    p.frame();
    EXPECT_FALSE(p.shows("About this server"));
    EXPECT_TRUE(p.shows("Files nobody opens for 3 days are deleted."));
    // `open` is a string here, not the boolean true. Such an answer must count as not open, so the
    // section says that the server needs its key.
    f.app.live_share.server_info_cache =
        std::make_pair(std::string("wss://relay.example/"), Json{{"open", "yes"}});
    p.frame();
    EXPECT_TRUE(p.shows("This server takes files only with its key: see Advanced."));
}

TEST(ShareChooser, WithoutHostingOnlyTheNameTheTextsAndTheJoinRowShow) {
    ShareFixture f;
    // The hook answers for whether this app can host, so the section can be drawn as in the
    // browser while the test runs natively.
    f.app.live_share.hosting_hook = [] { return false; };
    Popover p;
    p.body = [&](ui_support::Ui& ui) { live_status_section(f.app, ui); };
    p.frame();
    EXPECT_TRUE(p.shows("Sharing a file needs the desktop app; here you can join one."));
    EXPECT_TRUE(p.shows("Join"));
    EXPECT_FALSE(p.shows("Start sharing"));
    // Opening the dialog by command has to be refused too, since hiding the button does not stop a
    // menu or shortcut. The status text gives the reason and no dialog state is left.
    open_publish_dialog(f.app);
    EXPECT_FALSE(f.app.live_share.publish_dialog);
    EXPECT_EQ(f.app.status.text,
              "Publishing to a server needs the desktop app; in the browser you can join a server's files");
}

// ---- The share panel

TEST(SharePanel, OnlyAPendingShareHidesStartSharing) {
    ShareFixture f;
    f.local().state = LiveConnection::live;
    f.local().share = engine::FileSharing{.server = "wss://server:47900/"};
    Popover p;
    p.body = [&](ui_support::Ui& ui) { live_status_section(f.app, ui); };
    // Another pending command must leave the button alone. Just the pending `collab.share` swaps
    // it for the progress text, which keeps a second share from being started meanwhile.
    f.app.session.replay.pending.push_back({.command = "collab.serverInfo"});
    p.frame();
    EXPECT_TRUE(p.shows("Start sharing"));
    f.app.session.replay.pending.push_back({.command = "collab.share"});
    p.frame();
    EXPECT_FALSE(p.shows("Start sharing"));
    EXPECT_TRUE(p.shows("Starting to share…"));
}

TEST(SharePanel, RemovalAsksFirstAndSendsNoOwnerItDoesNotHave) {
    ShareFixture f;
    // The removal stays in flight until the test delivers its answer, so the status text can be
    // tied to the answer and not to the click.
    f.later = true;
    // `share` and `published` name the file on the server but hold no owner token. Whether removal
    // is offered then depends on the list of remembered files.
    f.local().state = LiveConnection::live;
    f.local().share = engine::FileSharing{.server = "wss://server:47900/"};
    f.local().published = engine::PublishedFile{.server = "wss://server:47900/", .file = "f1"};
    Popover p;
    p.body = [&](ui_support::Ui& ui) { live_status_section(f.app, ui); };
    f.app.live_share.live_advanced_open = true;
    p.frame();
    // No owner token and nothing remembered: only "Leave session".
    EXPECT_TRUE(p.shows("Leave session"));
    EXPECT_FALSE(p.shows("Remove from server…"));
    // Remembered under the same server written differently.
    f.app.session.prefs.online_files.push_back(
        {.server = "WSS://Server:47900", .file = "f1", .name = "Poster"});
    ASSERT_TRUE(p.click("Remove from server…"));
    // The question shows from the frame after the click on.
    EXPECT_FALSE(p.shows("Remove"));
    p.frame();
    EXPECT_TRUE(p.shows("Remove"));
    ASSERT_TRUE(p.click("Remove"));
    // One run in total: the first click asked the question and sent nothing.
    ASSERT_EQ(f.runs_of("collab.manageFile"), 1u);
    // The parameters have no owner field, not an empty one, because neither the entry nor the
    // remembered file has a token. The server is written as in the entry, not as in the
    // preferences.
    EXPECT_TRUE(json::json_value_eq(
        f.ran.back().params, Json{{"server", "wss://server:47900/"}, {"file", "f1"}, {"action", "remove"}}));
    deliver_finished_command(f.app, nullptr, "collab.manageFile", Json::object());
    EXPECT_EQ(f.app.status.text, "Removed from the server");
}

// ---- The invite section

TEST(InviteSection, CodesLinksAccessAndPeople) {
    ShareFixture f;
    // The entry of the open tab is used here, not the local one, so `live_share_view` has to find
    // it through `owner_tab`.
    engine::LiveEntry& e = f.entry();
    e.state = LiveConnection::live;
    e.connection = engine::ConnectionInfo{.name = "Ann", .role = engine::LiveRole::host};
    e.share = engine::FileSharing{
        .server = "wss://relay/",
        .shared = engine::Shared{
            .edit = {.id = "e", .link = "https://relay/e", .code = "K7P2QX9MD"},
            .view = engine::SharedLink{.id = "v", .link = "https://relay/v", .code = "ABCDEFGHJ"}}};
    // Added as 7, 2, 5 but listed by id: Bo (2), Di (5), Cy (7). Sorting by name would put Cy
    // before Di. Your own name comes first with "(you)".
    e.people[7] = {"Cy", {}};
    e.people[2] = {"Bo", {}};
    e.people[5] = {"Di", {}};
    Popover p;
    p.body = [&](ui_support::Ui& ui) { live_status_section(f.app, ui); };
    p.frame();
    EXPECT_TRUE(p.shows("K7P-2QX-9MD"));
    // A nine-character code is short enough for the large size of 24; `ALocalCodeIsSmaller` has
    // the counterpart.
    EXPECT_EQ(p.galley("K7P-2QX-9MD")->galley->key.size, 24);
    EXPECT_TRUE(p.shows("Here: Ann (you), Bo, Di, Cy"));
    EXPECT_TRUE(p.shows("Anyone with this code can edit the file."));
    ASSERT_TRUE(p.click("Copy code"));
    // The copied text is the grouped code as shown, with its dashes, not the stored one.
    EXPECT_EQ(f.clipboard.back(), "K7P-2QX-9MD");
    // The journal length is taken before the click, so the check below proves that the click added
    // an entry and is not reading an older one.
    const std::size_t ran_before = f.app.session.journal.size();
    ASSERT_TRUE(p.click("Can view"));
    EXPECT_EQ(e.share->access, engine::LinkAccess::view);
    ASSERT_GT(f.app.session.journal.size(), ran_before);
    const engine::JournalEntry& share = f.app.session.journal.back();
    EXPECT_EQ(share.command, "collab.share");
    // The change goes through the same command as the first share, with `access` as its one
    // parameter, so the rest of the share stays as it was.
    EXPECT_EQ(*share.params, (Json{{"access", "view"}}));
    p.frame();
    // The view link has a code of its own, so changing the access also changes the code on show,
    // and with it the sentence below.
    EXPECT_TRUE(p.shows("ABC-DEF-GHJ"));
    EXPECT_TRUE(p.shows("Anyone with this code can look at the file, not change it."));
}

TEST(InviteSection, NoCodeGivesTheLinkRowAndReconnectingOnlyStop) {
    ShareFixture f;
    engine::LiveEntry& e = f.local();
    // The edit link has no code and there is no view link. So the section explains why, offers the
    // link row instead, and leaves out "Can view", which would have nothing to switch to.
    e.state = LiveConnection::live;
    e.share = engine::FileSharing{.server = "wss://old/",
                                  .shared = engine::Shared{.edit = {.id = "e", .link = "https://old/e"}}};
    Popover p;
    p.body = [&](ui_support::Ui& ui) { live_status_section(f.app, ui); };
    p.frame();
    EXPECT_TRUE(
        p.shows("No join code here (the server is older than join codes, or this address can't be put in "
                "one): share the link instead."));
    EXPECT_TRUE(p.shows("Invite link"));
    EXPECT_FALSE(p.shows("Can view"));
    // While the connection is being restored the links are hidden and stopping is still possible,
    // so the user is not stuck in the session.
    e.state = LiveConnection::reconnecting;
    p.frame();
    EXPECT_TRUE(p.shows("Stop sharing"));
    EXPECT_FALSE(p.shows("Invite link"));
}

TEST(InviteSection, ALocalCodeIsSmaller) {
    ShareFixture f;
    engine::LiveEntry& e = f.local();
    e.state = LiveConnection::live;
    const std::string code = collab::encode_local_join_code(0xC0A80104, 47900, 0xb);
    e.share =
        engine::FileSharing{.via = engine::ShareVia::local,
                            .shared = engine::Shared{.edit = {.id = "e", .link = "pelto://x", .code = code}}};
    Popover p;
    p.body = [&](ui_support::Ui& ui) { live_status_section(f.app, ui); };
    p.frame();
    const auto* g = p.galley(display_join_code(code));
    ASSERT_TRUE(g);
    // A local code is longer and shown in groups of five, so it is drawn at 15 instead of 24.
    EXPECT_EQ(g->galley->key.size, 15);
    EXPECT_TRUE(
        p.shows("Anyone on your network with this code can edit the file, while this app stays open."));
}

TEST(InviteSection, StopTwiceQuicklySendsOneStop) {
    ShareFixture f;
    f.later = true;
    // The first stop stays in flight because `later` is set. The button is disabled from then on,
    // but the second call shows that the function itself also refuses, whoever calls it.
    stop_sharing(f.app);
    EXPECT_FALSE(stop_sharing_enabled(f.app));
    stop_sharing(f.app);
    EXPECT_EQ(f.runs_of("collab.stop"), 1u);
    EXPECT_TRUE(json::json_value_eq(f.ran[0].params, Json::object()));
    // The answer ends the wait and the button works again. Without this step a later session of
    // the same app could not be stopped.
    deliver_finished_command(f.app, nullptr, "collab.stop", Json::object());
    EXPECT_TRUE(stop_sharing_enabled(f.app));
}

// ---- Guests

TEST(GuestSection, ViewOnlyGuestPagesAndReport) {
    ShareFixture f;
    engine::LiveEntry& e = f.local();
    e.state = LiveConnection::live;
    // A guest with view access. This pair decides the "View only" label and sentence, and that the
    // undo hint is left out, since a viewer has no changes to undo.
    e.connection = engine::ConnectionInfo{
        .address = "relay.example", .role = engine::LiveRole::guest, .access = engine::LinkAccess::view};
    for (int i = 1; i <= 12; ++i)
        e.connection->pages.push_back({static_cast<model::NodeId>(i), "P" + std::to_string(i)});
    e.hosting = engine::HostInfo{.operator_name = "Relay Co"};
    Popover p;
    p.body = [&](ui_support::Ui& ui) { live_status_section(f.app, ui); };
    p.frame();
    EXPECT_TRUE(p.shows("relay.example · View only"));
    // Twelve pages are set and the line names the first eight, which keeps a long document from
    // filling the popover.
    EXPECT_TRUE(p.shows("Pages: P1, P2, P3, P4, P5, P6, P7, P8"));
    EXPECT_TRUE(p.shows(
        "View only: you see every change as it happens but can't edit. Leave to keep a copy you can edit."));
    EXPECT_FALSE(p.shows("Undo takes back only your own changes; what others changed since stays."));
    ASSERT_TRUE(p.click("Report this file…"));
    ASSERT_TRUE(f.app.live_share.report_draft);
    p.frame();
    EXPECT_TRUE(p.shows("What is wrong with this file? The server's operator gets your report."));
    // Spaces only: nothing to send; the engine refuses here, so the form stays open with its text.
    EXPECT_FALSE(send_report(f.app, "   "));
    EXPECT_FALSE(send_report(f.app, "  spam  "));
    p.frame();
    EXPECT_TRUE(f.app.live_share.report_draft);
    e.state = LiveConnection::reconnecting;
    // The form is closed by hand first. An open draft could be the reason that the button is
    // missing, and the check is about the reconnecting state.
    f.app.live_share.report_draft.reset();
    p.frame();
    EXPECT_FALSE(p.shows("Report this file…"));
}

TEST(GuestSection, EnterSendsTheTrimmedReasonAndClosesOnlyOnSuccess) {
    // The same keys are played for a guest, whose report is sent, and for a host, whose report the
    // engine refuses. The drawing is the same up to Enter, so the difference comes from the result
    // alone.
    for (const bool guest : {true, false}) {
        SCOPED_TRACE(guest ? "guest" : "host: the engine refuses");
        ShareFixture f;
        engine::LiveEntry& e = f.entry();
        e.state = LiveConnection::live;
        e.connection = engine::ConnectionInfo{
            .address = "relay.example", .role = guest ? engine::LiveRole::guest : engine::LiveRole::host};
        e.description = engine::SessionDescription{.role = e.connection->role};
        e.hosting = engine::HostInfo{};
        // An empty string in the optional means an open form with nothing typed; without a value
        // the form is closed. `report_focus` gives the field the focus, so the typing needs no
        // click.
        f.app.live_share.report_draft = std::string();
        f.app.live_share.report_focus = true;
        Popover p;
        p.body = [&](ui_support::Ui& ui) { share_links_section(f.app, ui, live_share_view(f.app.session)); };
        p.frame();
        p.h.type("  spam  ");
        p.frame();
        // The draft keeps the spaces as typed. Trimming happens at sending, so the text does not
        // change under the user's hands.
        EXPECT_EQ(f.app.live_share.report_draft, "  spam  ");
        p.h.key("Enter");
        p.frame();
        p.frame();
        if (guest) {
            EXPECT_FALSE(f.app.live_share.report_draft);
            ASSERT_EQ(f.link->sent.size(), 1u);
            const auto* report = std::get_if<collab::client::Report>(&f.link->sent[0].second);
            ASSERT_TRUE(report);
            EXPECT_EQ(report->reason, "spam");
        } else {
            // After a refusal the draft must survive whole, so that the user can try again without
            // typing the reason anew.
            EXPECT_EQ(f.app.live_share.report_draft, "  spam  ");
            EXPECT_TRUE(f.link->sent.empty());
        }
    }
}

// ---- Joining

TEST(Joining, TheCodeIsTrimmedAndBlankTextCannotJoin) {
    EXPECT_EQ(usable_join_code("  K7P-2QX  "), "K7P-2QX");
    // Nothing but white space, tabs included, gives no code at all, not an empty one, so callers
    // can tell that there is nothing to join with.
    EXPECT_EQ(usable_join_code(" \t "), std::nullopt);
    ShareFixture f;
    std::string text = "   ";
    // Blank text stops before the link is asked, which is why `joined` stays empty.
    EXPECT_EQ(submit_join(f.app, text), std::nullopt);
    EXPECT_TRUE(f.link->joined.empty());
    text = "  " + collab::local_invite_link(0xC0A80104, 47900, 0xb) + "  ";
    const auto joined = submit_join(f.app, text);
    ASSERT_TRUE(joined);
    // `submit_join` takes the text by reference and empties it on success, so the field is ready
    // for the next code. The returned number is the session the link was given.
    EXPECT_TRUE(text.empty());
    ASSERT_EQ(f.link->joined.size(), 1u);
    EXPECT_EQ(f.link->joined[0].session, *joined);
}

// The drawn row: its Join button does nothing for blank text and joins with a link.
TEST(Joining, TheDrawnJoinButtonTakesOnlyUsableText) {
    ShareFixture f;
    std::string text = "   ";
    Popover p;
    // The panel gets `text` by reference, so the test changes what stands in the field between the
    // two clicks and sees the field emptied after the join.
    p.body = [&](ui_support::Ui& ui) {
        (void)live_join_panel(f.app, ui, text, ui_support::key_id("join_test"), 280, false);
    };
    ASSERT_TRUE(p.click("Join"));
    EXPECT_TRUE(f.link->joined.empty());
    // The refused click must leave the field as it was; the spaces show that not even trimming
    // touched it.
    EXPECT_EQ(text, "   ");
    text = collab::local_invite_link(0xC0A80104, 47900, 0xb);
    ASSERT_TRUE(p.click("Join"));
    EXPECT_EQ(f.link->joined.size(), 1u);
    EXPECT_TRUE(text.empty());
}

TEST(Joining, EscapeClosesBothDialogsUnlessCtrlIsHeld) {
    struct Case {
        bool shift, alt, ctrl;
        bool closes;
    };
    // Shift and Alt do not matter and the dialogs close; with Ctrl held, Escape is another
    // shortcut and both stay open.
    for (const Case& c : std::vector<Case>{{false, false, false, true},
                                           {true, false, false, true},
                                           {false, true, false, true},
                                           {false, false, true, false}}) {
        ShareFixture f;
        open_join_dialog(f.app, "");
        open_publish_dialog(f.app);
        testing::HeadlessUi h(800, 600);
        h.key("Escape", c.shift, c.alt, c.ctrl);
        // Just `join_live_session_dialog` is called, with both dialogs open, and the publish
        // dialog must close as well. Two frames give the key time to take effect.
        for (int i = 0; i < 2; ++i)
            h.frame([&](ui_support::Ui& ui) { join_live_session_dialog(f.app, ui); });
        EXPECT_EQ(!f.app.live_share.join_dialog_text, c.closes) << c.shift << c.alt << c.ctrl;
        EXPECT_EQ(!f.app.live_share.publish_dialog, c.closes);
    }
}

TEST(Joining, TheJoinCommandOfTheMenuOpensAnEmptyDialog) {
    ShareFixture f;
    // The second call must replace the text typed in the first, not keep it. An empty string means
    // an open dialog with an empty field, whereas no value would mean a closed one.
    open_join_dialog(f.app, "typed");
    open_join_dialog(f.app, "");
    EXPECT_EQ(f.app.live_share.join_dialog_text, "");
    EXPECT_TRUE(f.app.live_share.join_dialog_focus);
}

// ---- Publishing

TEST(Publishing, KeyedAddressPublishesWithoutTheWindowAfter) {
    ShareFixture f;
    open_publish_dialog(f.app);
    ASSERT_TRUE(f.app.live_share.publish_dialog);
    // The name field starts with the document's name, so a user may publish without typing one.
    EXPECT_EQ(f.app.live_share.publish_dialog->name_text, "Poster");
    // The spaces around the address must be gone in what is remembered and must not stop the
    // publishing, so both `publish_values` and `publish_now` have to read it trimmed.
    f.app.live_share.publish_dialog->server_text = "  wss://relay.example/?key=abc  ";
    const LivePublishValues v = publish_values(f.app, *f.app.live_share.publish_dialog);
    EXPECT_TRUE(v.may_publish());
    ASSERT_TRUE(publish_now(f.app, *f.app.live_share.publish_dialog));
    // The window after publishing stays away when the address carries a key, as `file_published`
    // shows by being empty, although the link did get the file.
    EXPECT_FALSE(f.app.live_share.file_published);
    EXPECT_EQ(f.app.live_share.last_publish_server, "wss://relay.example/?key=abc");
    ASSERT_EQ(f.link->published.size(), 1u);
}

TEST(Publishing, LeavingTheAddressAsksTheServerOnceWhileAsking) {
    ShareFixture f;
    f.link->start_requests = true;  // server requests answer on a later frame
    open_publish_dialog(f.app);
    // Takes back the dialog's own request for the focus, so that the field gains and loses it by
    // the click and the Tab below.
    f.app.live_share.publish_dialog_focus = false;
    testing::HeadlessUi h(800, 700);
    const auto draw = [&](ui_support::Ui& ui) { publish_to_server_dialog(f.app, ui); };
    h.frame(draw);
    h.frame(draw);
    const auto field = [&] {
        for (const auto* s : h.painter.of_kind(ui_support::PaintShape::Kind::galley))
            if (s->text == "wss://server/ or ws://server:47900/?key=…") return s->rect;
        return ui_support::Rect{};
    };
    // The field is found by its hint, which is gone once an address stands there. So the rectangle
    // is taken once, before the typing, and used for both rounds. The width check catches the
    // empty rectangle of a hint that was not found.
    const ui_support::Rect r = field();
    ASSERT_GT(r.width(), 0);
    // Each round clicks into the field and leaves it with Tab, but only the first types. The
    // second leaving happens with the same address while the first question is still open, so one
    // run of `collab.serverInfo` is expected in total.
    for (int round = 0; round < 2; ++round) {
        h.click(r.x0 + 4, (r.y0 + r.y1) / 2);
        h.frame(draw);
        h.frame(draw);
        if (round == 0) h.type("wss://relay.example/");
        h.frame(draw);
        h.key("Tab");
        h.frame(draw);
        h.frame(draw);
    }
    EXPECT_EQ(f.runs_of("collab.serverInfo"), 1u);
    ASSERT_TRUE(f.app.live_share.publish_dialog);
    EXPECT_EQ(f.app.live_share.publish_dialog->server_text, "wss://relay.example/");
}

TEST(Publishing, ALateAnswerForAnEditedAddressOnlyFillsTheCache) {
    ShareFixture f;
    open_publish_dialog(f.app);
    f.app.live_share.publish_dialog->server_text = "wss://relay.example";
    // The answer is for the address with its closing slash, while the field now holds it without.
    // The dialog compares the exact text, so it takes nothing, but the cache keeps the answer
    // under the address that was asked.
    keep_server_info(f.app, "wss://relay.example/", Json{{"open", true}});
    EXPECT_FALSE(f.app.live_share.publish_dialog->info_server);
    ASSERT_TRUE(f.app.live_share.server_info_cache);
    EXPECT_EQ(f.app.live_share.server_info_cache->first, "wss://relay.example/");
    // With the same text in the field and the answer, the dialog takes it, and an open server
    // shows as `open_to_public`.
    keep_server_info(f.app, "wss://relay.example", Json{{"open", true}});
    EXPECT_TRUE(publish_values(f.app, *f.app.live_share.publish_dialog).open_to_public);
}

// ---- Online files

engine::OnlineFile online(std::string server, std::string file, std::string name) {
    // 1767000000 is 29 December 2025, 09:20 UTC, the date that the row texts below show.
    return {
        .server = std::move(server), .file = std::move(file), .name = std::move(name), .opened = 1767000000};
}

TEST(OnlineFiles, TheSectionRefreshesWhenItComesIntoView) {
    ShareFixture f;
    f.later = true;
    // The second argument is the number of the frame. The section counts as coming into view when
    // the frame before was not drawn, so a jump from 10 to 20 asks the server and the steps 21 to
    // 29 do not.
    online_section_drawn(f.app, 10);
    EXPECT_EQ(f.runs_of("collab.files"), 0u);  // nothing recorded: nothing to ask
    f.app.session.prefs.online_files.push_back(online("wss://relay/", "f1", "Poster"));
    online_section_drawn(f.app, 20);  // back after frames elsewhere
    ASSERT_EQ(f.runs_of("collab.files"), 1u);
    EXPECT_TRUE(json::json_value_eq(f.ran.back().params, Json{{"refresh", true}}));
    for (std::uint64_t frame = 21; frame < 30; ++frame)
        online_section_drawn(f.app, frame);
    EXPECT_EQ(f.runs_of("collab.files"), 1u);
    online_section_drawn(f.app, 40);  // away and back while the first is in flight
    EXPECT_EQ(f.runs_of("collab.files"), 1u);
    // Ends the run in flight. The jump to 50 then asks again, where the jump to 40 could not.
    deliver_finished_command(f.app, nullptr, "collab.files", Json::object());
    online_section_drawn(f.app, 50);
    EXPECT_EQ(f.runs_of("collab.files"), 2u);
}

TEST(OnlineFiles, RowTextsMenusAndTheBusyState) {
    engine::OnlineFile f = online("wss://relay.example/?key=x", "f1", "Poster");
    // The row names the server by its label, so the key of the address is not shown.
    EXPECT_EQ(online_file_status_text(f), "relay.example · Not shared · Opened 2025-12-29");
    f.shared = engine::Shared{.edit = {.id = "e", .link = "https://relay/e", .code = "K7P2QX9MD"}};
    EXPECT_EQ(online_file_status_text(f), "relay.example · Shared · Opened 2025-12-29");
    using A = OnlineFileAction;
    EXPECT_EQ(online_file_menu(f, false), (std::vector<A>{A::open, A::unshare, A::copy_code, A::copy_link,
                                                          A::separator, A::rename, A::remove, A::forget}));
    // While busy, the actions that ask the server for a change drop out: unshare, rename and
    // remove. Opening, copying and forgetting need no such answer and stay.
    EXPECT_EQ(online_file_menu(f, true),
              (std::vector<A>{A::open, A::copy_code, A::copy_link, A::separator, A::forget}));
    f.state = engine::OnlineFileState::gone;
    // For a file that is gone the sharing state and the date are left out although `shared` is
    // still set, and clearing the row is the one action that remains.
    EXPECT_EQ(online_file_status_text(f), "relay.example · No longer on the server");
    EXPECT_EQ(online_file_menu(f, false), (std::vector<A>{A::clear}));
}

TEST(OnlineFiles, RenameIsTrimmedAndABlankNameStaysOpen) {
    ShareFixture f;
    f.later = true;
    f.app.live_share.online_rename_dialog = LiveRenameOnlineFile{"wss://relay/", "f1", "   ", true};
    // The name is blank, so the confirm returns false and keeps the dialog open for another try,
    // sending nothing.
    EXPECT_FALSE(confirm_online_rename(f.app));
    EXPECT_TRUE(f.app.live_share.online_rename_dialog);
    f.app.live_share.online_rename_dialog->name = "  New  ";
    EXPECT_TRUE(confirm_online_rename(f.app));
    EXPECT_FALSE(f.app.live_share.online_rename_dialog);
    ASSERT_EQ(f.runs_of("collab.manageFile"), 1u);
    EXPECT_TRUE(json::json_value_eq(
        f.ran.back().params,
        Json{{"server", "wss://relay/"}, {"file", "f1"}, {"action", "rename"}, {"name", "New"}}));
    // The dialog closed at the confirm, before the server answered, so the busy state is what
    // tells the user that the rename is under way. The report gives null for a closed dialog.
    EXPECT_TRUE(online_files_busy(f.app));
    EXPECT_EQ(online_state_report(f.app)["rename"], nullptr);
}

TEST(OnlineFiles, RemoveReportsTheNameOnceTheServerConfirms) {
    ShareFixture f;
    f.later = true;
    f.app.live_share.online_remove_dialog = LiveRemoveOnlineFile{"wss://relay/", "f1", "Poster"};
    EXPECT_EQ(online_state_report(f.app)["confirmRemove"], "Poster");
    confirm_online_remove(f.app);
    EXPECT_FALSE(f.app.live_share.online_remove_dialog);
    EXPECT_TRUE(json::json_value_eq(f.ran.back().params,
                                    Json{{"server", "wss://relay/"}, {"file", "f1"}, {"action", "remove"}}));
    // The dialog with the name is gone by now, so the waiting command has to carry "Poster" itself
    // to name it in the message.
    deliver_finished_command(f.app, nullptr, "collab.manageFile", Json::object());
    EXPECT_EQ(f.app.status.text, "Poster was removed from the server");
}

TEST(OnlineFiles, UnreachableServersAreListedInByteOrder) {
    ShareFixture f;
    // Put in as b, a, c and expected as a, b, c, so the order comes from the addresses and not
    // from the order of the failures.
    f.app.session.live.online_problems["wss://b.example/"] = engine::ServerOffline{"timed out"};
    f.app.session.live.online_problems["wss://a.example/"] = engine::ServerOffline{"refused"};
    f.app.session.live.online_problems["wss://c.example/"] = engine::ServerUnsupported{};
    const auto problems = online_problem_servers(f.app);
    ASSERT_EQ(problems.size(), 3u);
    // The flag is true for a server that could not be reached and false for one that does not
    // support the request, as with c below.
    EXPECT_EQ(problems[0], std::make_pair(std::string("wss://a.example/"), true));
    EXPECT_EQ(problems[1], std::make_pair(std::string("wss://b.example/"), true));
    EXPECT_EQ(problems[2], std::make_pair(std::string("wss://c.example/"), false));
    EXPECT_EQ(online_state_report(f.app)["problems"], 3u);
}

TEST(OnlineFiles, TheDrawnListShowsNoticesInOrderAndOneRetry) {
    ShareFixture f;
    f.later = true;
    // The list holds a file on b alone, yet a notice for a is expected too: notices follow the
    // recorded problems, not the rows.
    f.app.session.prefs.online_files.push_back(online("wss://b.example/", "f1", "Poster"));
    f.app.session.live.online_problems["wss://b.example/"] = engine::ServerOffline{"timed out"};
    f.app.session.live.online_problems["wss://a.example/?key=k"] = engine::ServerOffline{"refused"};
    Popover p(760, 600);
    p.body = [&](ui_support::Ui& ui) { online_files_section_body(f.app, ui); };
    p.frame();
    std::vector<std::string> notices;
    // Collected in the order of drawing, so the comparison checks the order as well as the words,
    // and that the key of a's address is left out.
    for (const std::string& t : p.texts())
        if (t.starts_with("Couldn't reach")) notices.push_back(t);
    EXPECT_EQ(notices,
              (std::vector<std::string>{"Couldn't reach a.example: showing what this computer remembers.",
                                        "Couldn't reach b.example: showing what this computer remembers."}));
    EXPECT_TRUE(p.shows("Poster"));
    ASSERT_TRUE(p.click("Try again"));
    // Two servers failed, but one click sends one refresh for the whole list.
    EXPECT_EQ(f.runs_of("collab.files"), 1u);
    p.frame();
    EXPECT_TRUE(p.shows("Checking the server…"));
    // Ends the refresh, so that the next status text comes from the file command alone. The
    // callback ignores the result because nothing is delivered here.
    cancel_async_command(f.app, "collab.files");
    manage_online_file(f.app, "wss://b.example/", "f1", "share", Json::object(), ignore_result);
    p.frame();
    EXPECT_TRUE(p.shows("Asking the server…"));
    // While a question is in flight its progress text takes the place of the notices, which may be
    // out of date by the time it is answered.
    EXPECT_FALSE(p.shows("Couldn't reach a.example: showing what this computer remembers."));
}

TEST(OnlineFiles, AnEmptyListSaysSo) {
    ShareFixture f;
    Popover p;
    p.body = [&](ui_support::Ui& ui) { online_files_section_body(f.app, ui); };
    p.frame();
    EXPECT_TRUE(p.shows("Nothing online yet. Use Share on a file to put it online and it is listed here."));
}

TEST(OnlineFiles, OpeningAFileAlreadyInATabLeavesHomeAtOnce) {
    ShareFixture f;
    f.app.home_shown = true;
    f.app.session.prefs.online_files.push_back(online("wss://relay/", "f1", "Poster"));
    engine::LiveEntry& e = f.entry();
    e.state = LiveConnection::live;
    // Server and file id match the remembered row, and that is how the open tab is recognised as
    // the same file. So there is nothing to join: home closes and no session is left pending.
    e.published = engine::PublishedFile{.server = "wss://relay/", .file = "f1"};
    online_file_command(f.app, f.app.session.prefs.online_files[0]);
    EXPECT_FALSE(f.app.home_shown);
    EXPECT_FALSE(f.app.live_share.pending_online_session);
}

TEST(OnlineFiles, AGoneRowIgnoresClicksAndAnAvailableOneOpens) {
    ShareFixture f;
    f.app.home_shown = true;
    engine::OnlineFile gone = online("wss://relay/", "f1", "Poster");
    gone.state = engine::OnlineFileState::gone;
    f.app.session.prefs.online_files = {gone, online("wss://relay/", "f2", "Flyer")};
    Popover p(760, 600);
    p.body = [&](ui_support::Ui& ui) { online_files_section_body(f.app, ui); };
    // The row is still drawn, so the click lands on it and must do nothing: no error, no pending
    // session. The available row after it proves that clicks do work in this list.
    ASSERT_TRUE(p.click("Poster"));
    EXPECT_FALSE(f.app.last_error);
    EXPECT_FALSE(f.app.live_share.pending_online_session);
    ASSERT_TRUE(p.click("Flyer"));
    EXPECT_FALSE(f.app.last_error) << *f.app.last_error;
    EXPECT_TRUE(f.app.live_share.pending_online_session);
    EXPECT_TRUE(f.app.home_shown);  // until its tab is there and joined
}

TEST(OnlineFiles, ForgettingAGoneFileSaysItWasCleared) {
    ShareFixture f;
    engine::OnlineFile file = online("wss://relay/", "f1", "Poster");
    file.state = engine::OnlineFileState::gone;
    f.app.session.prefs.online_files.push_back(file);
    // The argument is the list's own element, which this action erases, and the status must still
    // name it afterwards.
    run_online_file_action(f.app, f.app.session.prefs.online_files[0], OnlineFileAction::clear);
    EXPECT_EQ(f.app.status.text, "Poster cleared from the list");
    EXPECT_TRUE(f.app.session.prefs.online_files.empty());
}

// ---- End to end between two sessions of one process

TEST(LiveShareLoopback, AHostedSessionShowsItsLinkAndAGuestJoinsWithIt) {
    auto hub = std::make_shared<engine::LoopbackHub>();
    // Two whole editor states joined by one hub in place of their fake links, so what one session
    // sends the other really receives.
    ShareFixture a, b;
    a.app.session.live.link = hub->endpoint();
    b.app.session.live.link = hub->endpoint();
    const auto poll = [&] {
        // In each round `a` is polled before `b`, so what `b` sends in its turn waits for `a`
        // until the next round. Three rounds let an exchange go there and back.
        for (int i = 0; i < 3; ++i) {
            engine::poll_live_link(a.app.session);
            engine::poll_live_link(b.app.session);
        }
    };
    ASSERT_TRUE(run_ui_command(a.app, "collab.host", Json::object()));
    poll();
    Popover pa;
    pa.body = [&](ui_support::Ui& ui) { live_status_section(a.app, ui); };
    pa.frame();
    EXPECT_TRUE(pa.shows("Live · nobody else here yet"));
    EXPECT_EQ(pa.galley("Live · nobody else here yet")->colour, ui_support::light_tokens()[23]);
    EXPECT_TRUE(pa.shows("Invite link"));
    EXPECT_TRUE(pa.shows("Stop session"));
    const LiveShareView hosted = live_share_view(a.app.session);
    ASSERT_TRUE(hosted.me);

    // A copy of the host's link, because `submit_join` empties the text it is given.
    std::string link = hosted.me->link;
    ASSERT_TRUE(submit_join(b.app, link));
    poll();
    // One person, not two: the host's own entry is `me` and is not counted among the people.
    EXPECT_EQ(live_share_view(a.app.session).people.size(), 1u);
    pa.frame();
    EXPECT_TRUE(pa.shows("Live · 1 person joined"));
    Popover pb;
    pb.body = [&](ui_support::Ui& ui) { live_status_section(b.app, ui); };
    pb.frame();
    EXPECT_TRUE(pb.shows("Leave session"));

    ASSERT_TRUE(pa.click("Stop session"));
    // The stop has to reach both sides before the state is checked. After it the host is back at
    // the heading of the chooser, as before the session.
    poll();
    EXPECT_EQ(live_share_view(a.app.session).status, LiveConnection::off);
    pa.frame();
    EXPECT_TRUE(pa.shows("Share this file"));
}

}  // namespace
}  // namespace brendosta::ui
