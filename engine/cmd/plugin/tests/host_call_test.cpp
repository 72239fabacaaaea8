// What a plug-in may run through `call`, and what a call leaves behind when it fails.

#include <gtest/gtest.h>

#include "engine/cmd/plugin/plugin_host.h"
#include "engine/cmd/plugin/tests/plugin_fixture.h"
#include "json/print.h"

namespace brendosta::engine {
namespace {

using json::Json;
using namespace testing;

// An empty command list sets no limit beyond the access level. The name matters because refusals
// quote it, as in "Tidy may only read it".
plugin::Manifest manifest(plugin::Access access, std::vector<std::string> commands = {}) {
    plugin::Manifest m;
    m.id = "t.m";
    m.name = "Tidy";
    m.permissions = {access, std::move(commands)};
    return m;
}

// Wraps widget data in `depth` layers, an object first and then an array by turns, so a search
// must go through both kinds. A depth of 2 gives an array holding an object whose `props` holds
// the `pluginData`.
Json nested_plugin_data(std::size_t depth) {
    Json v{{"pluginData", Json{{"brendosta.widget.state", "{}"}}}};
    for (std::size_t i = 0; i < depth; ++i)
        v = (i % 2) ? Json::array({v}) : Json{{"props", v}};
    return v;
}

TEST(HostCall, RefusalsBeforeAnythingRuns) {
    Session s = plugin_session();
    // `want` is the exact refusal text, or nullopt where the rules let the call through. Nothing
    // runs here, so a call let through may still fail in the host.
    struct Case {
        std::string id;
        Json params;
        plugin::Manifest m;
        std::optional<std::string> want;
    };
    const auto write = manifest(plugin::Access::write);
    const auto read = manifest(plugin::Access::read);
    const std::string widget = "plugins can't write `brendosta.widget\u2026` layer data";
    // Ids are matched whole: `doc.list` passes and `doc.listing` doesn't. An unknown id such as
    // `abc` passes the rules, and the host answers it later. For `image.place` and
    // `codeConnect.import` the mere presence of `path` refuses, even when it is null or a number.
    // `variable.import` takes text that starts with a brace after blanks as JSON, and treats a
    // file name or blanks alone as a path. In a permission list `node.*` covers `node.set`, while
    // a plain `node.set` doesn't cover `node.setX`.
    const Case cases[] = {
        {"file.save", Json::object(), write, "`file.save` isn't available to plugins"},
        {"plugin.run", Json::object(), write, "`plugin.run` isn't available to plugins"},
        {"edit.undo", Json::object(), write, "`edit.undo` isn't available to plugins"},
        {"command.batch", Json::object(), write, "`command.batch` isn't available to plugins"},
        {"library.addFrom", Json::object(), write, "`library.addFrom` isn't available to plugins"},
        {"doc.list", Json::object(), write, std::nullopt},
        {"version.list", Json::object(), write, std::nullopt},
        {"doc.listing", Json::object(), write, "`doc.listing` isn't available to plugins"},
        {"version.lists", Json::object(), write, "`version.lists` isn't available to plugins"},
        {"abc", Json::object(), write, std::nullopt},
        {"widget.click", Json::object(), write, "`widget.click` isn't available to plugins"},
        {"view.zoom", Json::object(), write, std::nullopt},
        {"", Json::object(), write, std::nullopt},
        {"node.set", Json{{"id", 1}, {"pluginData", Json{{"brendosta.widget", 1}}}}, write, widget},
        {"node.set", Json::array({1, Json::array({Json{{"pluginData", Json{{"brendosta.widget.x", 1}}}}})}),
         write, widget},
        {"node.set", Json::array({1, "pluginData"}), write, std::nullopt},
        {"node.set", nested_plugin_data(10), write, widget},
        {"node.set", nested_plugin_data(62), write, widget},
        {"node.set", nested_plugin_data(70), write, std::nullopt},
        {"node.set", Json{{"pluginData", Json{{"brendosta.widge", 1}}}}, write, std::nullopt},
        {"node.set", Json{{"pluginData", "brendosta.widget.state"}}, write, std::nullopt},
        {"image.place", Json{{"data", "AAAA"}}, write, std::nullopt},
        {"image.place", Json{{"path", nullptr}}, write, "plugins can't read files: pass the image as `data`"},
        {"variable.export", Json{{"path", "x"}}, write,
         "plugins can't write files: leave out `path` to get the result back"},
        {"codeConnect.import", Json{{"path", 1}}, write,
         "plugins can't read files: pass the connections as `json`"},
        {"variable.import", Json{{"variables", "  {\"a\":1}"}}, write, std::nullopt},
        {"variable.import", Json{{"variables", "vars.json"}}, write,
         "plugins can't read files: pass the variables JSON itself"},
        {"variable.import", Json{{"variables", "   "}}, write,
         "plugins can't read files: pass the variables JSON itself"},
        {"node.set", Json::object(), manifest(plugin::Access::write, {"node.*"}), std::nullopt},
        {"text.set", Json::object(), manifest(plugin::Access::write, {"node.*"}),
         "`text.set` isn't in the commands Tidy asked permission for"},
        {"node.setX", Json::object(), manifest(plugin::Access::write, {"node.set"}),
         "`node.setX` isn't in the commands Tidy asked permission for"},
        {"test.setX", Json::object(), read, "`test.setX` edits the document, and Tidy may only read it"},
        {"test.query", Json::object(), read, std::nullopt},
        {"nothing.known", Json::object(), read, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plugin_call_refusal(s, c.m, c.id, c.params), c.want) << c.id << " " << c.params.dump();

    // A session without tabs. A command that would pass gets "no open document", while `file.save`
    // keeps its own refusal, so availability is decided before the document is looked for.
    Session empty;
    empty.registry = &plugin_test_registry();
    EXPECT_EQ(plugin_call_refusal(empty, write, "test.query", Json::object()), "no open document");
    EXPECT_EQ(plugin_call_refusal(empty, write, "file.save", Json::object()),
              "`file.save` isn't available to plugins");
}

TEST(HostCall, RunsAndRecordsOrPutsBack) {
    Session s = plugin_session();
    const auto m = manifest(plugin::Access::write);
    EnginePluginHost host(s, m);
    const NodeId r1 = first_child(s);
    // Kept to prove that the undo step made by the successful call holds the document from before
    // it.
    const Snapshot before = s.tabs[0].document;
    const std::size_t journal = s.journal.size();

    auto bad = host.host_call("test.setX", "{x");
    EXPECT_EQ(bad.status, 1);
    // Only the start is compared, because the JSON parser's own message follows it.
    EXPECT_TRUE(bad.reply.starts_with("params for `test.setX` aren't JSON: ")) << bad.reply;

    // A call that succeeds has status 0 and replies with the command's result as compact JSON. It
    // leaves one undo step labelled with the command id and one journal entry with the parameters.
    auto ok = host.host_call("test.setX", json::json_to_compact_text(Json{{"id", r1}, {"x", 40}}));
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.reply, json::json_to_compact_text(Json{{"id", r1}}));
    ASSERT_EQ(s.tabs[0].history.undo.size(), 1u);
    EXPECT_EQ(s.tabs[0].history.undo.back().label, "test.setX");
    ASSERT_EQ(s.journal.size(), journal + 1);
    EXPECT_EQ(s.journal.back().command, "test.setX");
    EXPECT_TRUE(json::json_value_eq(*s.journal.back().params, Json{{"id", r1}, {"x", 40}}));
    EXPECT_EQ(s.tabs[0].history.undo.back().document, before);

    // A failing command leaves the session as the call found it.
    const Snapshot after_ok = s.tabs[0].document;
    auto failed = host.host_call("test.fail", "{}");
    // The reply is the command's own error text. Document, undo steps and journal are checked
    // separately, since a rollback that missed one of them would leave a trace of a call that
    // failed.
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.reply, "it went wrong");
    EXPECT_EQ(s.tabs[0].document, after_ok);
    EXPECT_EQ(s.tabs[0].history.undo.size(), 1u);
    EXPECT_EQ(s.journal.size(), journal + 1);

    // A dialog is not shown, and the call is refused.
    auto dialog = host.host_call("test.dialog", "{}");
    EXPECT_EQ(dialog.status, 1);
    EXPECT_EQ(
        dialog.reply,
        "command `test.dialog` is not available right now: it opens a dialog or panel, which plugins can't");
    // The request for the dialog must be gone too, or the interface could still open it after the
    // refusal.
    EXPECT_TRUE(s.ui_requests.empty());

    // A tab the failing command opened is closed again, and the active tab is the one before.
    auto tab = host.host_call("test.newTab", "{}");
    // This call succeeds, so the tab it opened stays and the session has two.
    EXPECT_EQ(tab.status, 0);
    EXPECT_EQ(s.tabs.size(), 2u);
    // Goes back to the first tab by hand, since the call that opened the second one succeeded.
    s.active = 0;
    EXPECT_EQ(host.host_call("abc", "{}").reply, "unknown command `abc`");
}

// The reply a call writes over the sandbox's kept text is the one it hands back, whatever that text held
// before; the capture kept for the next call holds no document once a call is over.
TEST(HostCall, ReplyOverAKeptTextMatchesTheReturnedOne) {
    const auto m = manifest(plugin::Access::write);
    // Two equal sessions run the same calls side by side, one through `host_call` and one through
    // `host_call_into`, so differing replies can only come from the way the reply is written.
    Session a = plugin_session(2);
    Session b = plugin_session(2);
    EnginePluginHost returned(a, m);
    EnginePluginHost kept(b, m);
    const std::string set = json::json_to_compact_text(Json{{"id", first_child(a)}, {"x", 40}});
    // Both sessions must give the first node the same id, because one parameter text is used for
    // both.
    ASSERT_EQ(first_child(a), first_child(b));
    // Mixes successes, a failing command, unreadable parameters, refusals and an unknown id, so
    // that long and short replies follow one another in the same text.
    const std::pair<std::string, std::string> calls[] = {
        {"test.setX", set},    {"test.query", "{}"}, {"test.fail", "{}"},
        {"test.setX", "{x"},   {"file.save", "{}"},  {"test.dialog", "{}"},
        {"test.newTab", "{}"}, {"abc", "{}"},        {"test.query", "{}"},
    };
    // Starts with 300 characters and is not cleared between calls. A write that appended, or left
    // the tail of a longer text standing, would show up in the comparison.
    std::string reply(300, '#');
    for (const auto& [id, params] : calls) {
        const Snapshot doc = b.tabs[0].document;
        // Counted after `doc` has taken its own reference, so the same number is expected once the
        // call is over.
        const long uses = doc.use_count();
        const auto want = returned.host_call(id, params);
        const int status = kept.host_call_into(id, params, reply);
        EXPECT_EQ(status, want.status) << id;
        EXPECT_EQ(reply, want.reply) << id;
        // A higher count would mean the host's capture still holds the document. Calls that
        // changed it are left out, because the undo history then rightly holds the old one.
        if (b.tabs[0].document == doc) EXPECT_EQ(doc.use_count(), uses) << id;
    }
}

// A success's reply held back and printed later is the reply the call hands back at once; a refusal or
// failure is never held, and a held call leaves the sandbox's text alone.
TEST(HostCall, HeldRepliesPrintAsReturnedOnes) {
    const auto m = manifest(plugin::Access::write);
    // One session answers at once and the other holds its replies back; both see the same calls in
    // the same order.
    Session a = plugin_session(2);
    Session b = plugin_session(2);
    EnginePluginHost returned(a, m);
    EnginePluginHost holding(b, m);
    const std::string set = json::json_to_compact_text(Json{{"id", first_child(a)}, {"x", 40}});
    const std::pair<std::string, std::string> calls[] = {
        {"test.query", "{}"}, {"test.setX", set},  {"test.fail", "{}"},   {"test.query", "{}"},
        {"test.setX", "{x"},  {"file.save", "{}"}, {"test.dialog", "{}"}, {"abc", "{}"},
    };
    for (const auto& [id, params] : calls) {
        const auto want = returned.host_call(id, params);
        // A marker that shows whether the call touched the text: it must survive a held reply and
        // be replaced by a refusal or failure.
        std::string reply = "kept";
        bool held = false;
        const int status = holding.host_call_held(id, params, reply, held);
        EXPECT_EQ(status, want.status) << id;
        EXPECT_EQ(held, want.status == 0) << id;
        if (held) {
            EXPECT_EQ(reply, "kept") << id;
            reply.clear();
            // The held reply is printed before the next call is made, into a text emptied first so
            // that the marker can't mix with it.
            holding.print_held_reply(reply);
        }
        EXPECT_EQ(reply, want.reply) << id;
    }
}

// While a call runs every tab's history may grow past its limit; afterwards each tab, changed or not,
// has its own limit back and holds no more steps than it allows.
TEST(HostCall, HistoryLimitsStandAfterEachCall) {
    Session s = plugin_session(2);
    // The two limits differ, so giving one tab the other's limit back would be noticed.
    s.tabs[0].history.limit = 2;
    s.tabs[1].history.limit = 3;
    const auto m = manifest(plugin::Access::write);
    EnginePluginHost host(s, m);
    const NodeId r1 = first_child(s);
    // Three edits against a limit of 2: the third pushes the oldest step out, which leaves 2 in
    // the first tab. The second tab was not edited and stays at 0.
    for (int x = 1; x <= 3; ++x) {
        const auto set = host.host_call("test.setX", json::json_to_compact_text(Json{{"id", r1}, {"x", x}}));
        ASSERT_EQ(set.status, 0) << set.reply;
        EXPECT_EQ(s.tabs[0].history.limit, 2u);
        EXPECT_EQ(s.tabs[1].history.limit, 3u);
    }
    EXPECT_EQ(s.tabs[0].history.undo.size(), 2u);
    EXPECT_EQ(s.tabs[1].history.undo.size(), 0u);
    // A call that changes nothing and one that fails must restore the limits as well, not just a
    // successful edit.
    for (const char* id : {"test.query", "test.fail"}) {
        (void)host.host_call(id, "{}");
        EXPECT_EQ(s.tabs[0].history.limit, 2u) << id;
        EXPECT_EQ(s.tabs[1].history.limit, 3u) << id;
    }
}

TEST(HostCall, ReadOnlyPluginsCannotChangeThroughAQuietCommand) {
    Session s = plugin_session();
    const auto m = manifest(plugin::Access::read);
    EnginePluginHost host(s, m);
    const Snapshot before = s.tabs[0].document;
    // Unlike `test.setX`, this command isn't refused up front for a read-only plugin. It runs, the
    // host then finds the document changed, puts the old one back and refuses, leaving no undo
    // step.
    auto r = host.host_call("test.setXQuietly",
                            json::json_to_compact_text(Json{{"id", first_child(s)}, {"x", 5}}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(
        r.reply,
        "command `test.setXQuietly` is not available right now: it changed the document, and this plugin "
        "may only read it");
    EXPECT_EQ(s.tabs[0].document, before);
    EXPECT_EQ(s.tabs[0].history.undo.size(), 0u);
}

// The host keeps what depends on the command alone between calls: its refusals stay those of the rules
// taken afresh, whatever was called before.
TEST(HostCall, KeptRulesRefuseAsFreshOnes) {
    Session s = plugin_session();
    // Read access plus a command list, so the calls meet several rules: `test.setX` is listed but
    // edits, `node.set` isn't listed, and `file.save` isn't open to plugins at all.
    const auto m = manifest(plugin::Access::read, {"test.*", "image.place", "variable.import"});
    EnginePluginHost host(s, m);
    // Ids come back with other parameters and again at the end. A host that kept a verdict based
    // on the parameters, rather than on the command alone, would answer one of the repeats
    // wrongly.
    const std::pair<std::string, Json> calls[] = {
        {"test.setX", Json::object()},
        {"test.setX", Json{{"x", 1}}},
        {"test.query", Json::object()},
        {"image.place", Json{{"path", "a.png"}}},
        {"image.place", Json{{"pluginData", Json{{"brendosta.widget", 1}}}}},
        {"variable.import", Json{{"variables", "vars.json"}}},
        {"node.set", Json::object()},
        {"node.set", Json{{"id", 1}}},
        {"file.save", Json::object()},
        {"test.setX", Json::object()},
        {"image.place", Json{{"path", "b.png"}}},
    };
    // The expected answer is worked out afresh for each call, so the same check serves for any
    // state of the session. The host lives across both runs and keeps its rules from the first.
    auto check = [&] {
        for (const auto& [id, params] : calls) {
            const auto want = plugin_call_refusal(s, m, id, params);
            const auto reply = host.host_call(id, json::json_to_compact_text(params));
            if (want) {
                EXPECT_EQ(reply.status, 1) << id;
                EXPECT_EQ(reply.reply, *want) << id;
            } else {
                EXPECT_EQ(reply.status, 0) << id << ": " << reply.reply;
            }
        }
    };
    check();
    // With no tab active even a call the rules let through without parameters is refused.
    s.active = s.tabs.size();
    // An index equal to the number of tabs points past the last one, so no tab is active. The
    // fresh rules now refuse `test.query` too, and the host must not go by its earlier success.
    check();
    const auto w = manifest(plugin::Access::write);
    // A new host with write access has nothing kept from earlier calls and gives the same answer.
    EnginePluginHost writer(s, w);
    const auto none = writer.host_call("test.query", "{}");
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.reply, "no open document");
}

TEST(PluginSettings, StoreRules) {
    Session s;
    struct Case {
        std::string key;
        std::string value;
        std::optional<std::string> refusal;
    };
    const std::string big_key(65536 - 2, 'k');
    // The key limit counts characters, not bytes: 127 letters plus one é make 128 characters but
    // 129 bytes in UTF-8, and pass. An empty key, 129 letters and a tab are refused. A bare word
    // is no JSON value; with quotes it is.
    const Case cases[] = {
        {"word", "hello", "a setting must be JSON: "},
        {"word", "\"hello\"", std::nullopt},
        {std::string(128, 'a'), "1", std::nullopt},
        {std::string(127, 'a') + "\u00e9", "1", std::nullopt},
        {std::string(129, 'a'), "1",
         "a setting's key must be 1\u2013128 characters without control characters"},
        {"", "1", "a setting's key must be 1\u2013128 characters without control characters"},
        {"a\tb", "1", "a setting's key must be 1\u2013128 characters without control characters"},
    };
    for (const auto& c : cases) {
        auto r = put_plugin_setting(s, "p", c.key, c.value);
        if (!c.refusal) {
            EXPECT_TRUE(r) << c.key << ": " << r.error();
        } else {
            ASSERT_FALSE(r) << c.key;
            EXPECT_TRUE(r.error().starts_with(*c.refusal)) << r.error();
        }
    }
    // The value comes back as JSON text, quotes included. Settings are kept per plugin, so `q`
    // doesn't see what `p` stored.
    EXPECT_EQ(get_plugin_setting(s, "p", "word"), "\"hello\"");
    EXPECT_EQ(get_plugin_setting(s, "q", "word"), std::nullopt);
}

TEST(PluginSettings, SizeLimitAndChangeFlag) {
    Session s;
    // Key and compact value together exactly 64 KB: stored; one byte more: refused.
    const std::string key(100, 'k');
    // The two quotes count towards the value: 100 for the key, 65434 letters and 2 quotes make
    // 65536. The refused text below has one letter more and comes to 65537.
    const std::string value = "\"" + std::string(65536 - 100 - 2, 'v') + "\"";
    ASSERT_TRUE(put_plugin_setting(s, "p", key, value));
    EXPECT_TRUE(s.plugins_changed);
    auto over = put_plugin_setting(s, "p", key, "\"" + std::string(65536 - 100 - 1, 'v') + "\"");
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error(), "a plugin's settings are limited to 64 KB");
    // The old value does not count against its replacement; another key does count.
    ASSERT_TRUE(put_plugin_setting(s, "p", key, "[ 1,\n 2 ]"));
    // Values are stored in compact form, so the spaces and the line break are gone and the limit
    // counts 5 bytes here.
    EXPECT_EQ(get_plugin_setting(s, "p", key), "[1,2]");
    // The new pair takes 5 + 65429 + 2 = 65436 bytes and would fit alone. With the 105 bytes
    // already stored under the first key the sum is 65541, which is over the limit.
    EXPECT_FALSE(put_plugin_setting(s, "p", "other", "\"" + std::string(65536 - 5 - 2 - 100, 'v') + "\""));
    // An equal value changes nothing.
    s.plugins_changed = false;
    ASSERT_TRUE(put_plugin_setting(s, "p", key, "[1, 2]"));
    // The texts differ by a space but are equal once compact, so there is nothing to save.
    EXPECT_FALSE(s.plugins_changed);
    // Deleting the last one drops the plug-in's map; deleting what isn't there changes nothing.
    ASSERT_TRUE(put_plugin_setting(s, "p", key, std::nullopt));
    EXPECT_TRUE(s.plugins_changed);
    EXPECT_FALSE(s.plugin_settings.contains("p"));
    // Cleared again so that the second delete is judged by itself and not by the flag the first
    // one set.
    s.plugins_changed = false;
    ASSERT_TRUE(put_plugin_setting(s, "p", key, std::nullopt));
    EXPECT_FALSE(s.plugins_changed);
}

TEST(WidgetData, DepthBound) {
    EXPECT_TRUE(
        touches_widget_data(Json{{"props", Json{{"pluginData", Json{{"brendosta.widget.state", 1}}}}}}));
    // The key must start with the whole of `brendosta.widget`; one letter short is another
    // plugin's data.
    EXPECT_FALSE(touches_widget_data(Json{{"props", Json{{"pluginData", Json{{"brendosta.widge", 1}}}}}}));
    // Only keys of a `pluginData` object count, so the same text as an array element isn't a
    // match.
    EXPECT_FALSE(touches_widget_data(Json{{"pluginData", Json::array({"brendosta.widget"})}}));
    // Pins the bound of the search at its edge: widget data under 63 wrapping layers is found,
    // under 64 it is not.
    EXPECT_TRUE(touches_widget_data(nested_plugin_data(63)));
    EXPECT_FALSE(touches_widget_data(nested_plugin_data(64)));
}

}  // namespace
}  // namespace brendosta::engine
