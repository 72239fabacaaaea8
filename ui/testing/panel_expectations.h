#pragma once
// GoogleTest expectations over panel checks, steps and JSON values (test programs only).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <string_view>

#include "engine/catalogue.h"
#include "json/print.h"
#include "json/value.h"
#include "model/document.h"
#include "ui/panels/panel_cache.h"
#include "ui/testing/panel_builders.h"
#include "ui/testing/panel_checks.h"

namespace brendosta::ui {

inline void PrintTo(const UiStep& step, std::ostream* os) {
    std::visit(
        [&](const auto& s) {
            using T = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<T, Command>)
                *os << "Command{" << s.id << ", " << json::json_to_compact_text(s.params) << ", "
                    << kCommandModeNames[static_cast<std::size_t>(s.mode)] << "}";
            else if constexpr (std::is_same_v<T, UiRequest>)
                *os << "UiRequest{" << s.name << ", " << json::json_to_compact_text(s.params) << "}";
            else if constexpr (std::is_same_v<T, Status>)
                *os << "Status{" << s.text << (s.error ? ", error}" : "}");
            else if constexpr (std::is_same_v<T, Clipboard>)
                *os << "Clipboard{" << s.text << "}";
            else if constexpr (std::is_same_v<T, OpenUrl>)
                *os << "OpenUrl{" << s.url << "}";
            else
                *os << "FileDialog{" << json::json_to_compact_text(file_dialog_json(s)) << "}";
        },
        step);
}

}  // namespace brendosta::ui

namespace brendosta::json {
inline void PrintTo(const Json& v, std::ostream* os) {
    *os << json_to_compact_text(v);
}
}  // namespace brendosta::json

namespace brendosta::ui::testing {

// Equal as the engine reads values: 1 and 1.0 differ, keys in any order.
MATCHER_P(JsonEq, expected, "is the JSON " + json::json_to_compact_text(json::Json(expected))) {
    return json::json_value_eq(arg, json::Json(expected));
}

// A command step with this id, these exact parameters and this mode.
MATCHER_P3(IsCommand, id, params, mode, "") {
    const auto* c = std::get_if<Command>(&arg);
    return c && c->id == id && c->mode == mode && json::json_value_eq(c->params, json::Json(params));
}

// Every check of the area: its action hands over exactly the expected steps and leaves its input as it
// was (the same snapshot, unchanged, and the same tab state).
inline void expect_checks_hold(std::string_view area) {
    const auto& checks = panel_checks(area);
    ASSERT_FALSE(checks.empty()) << "no panel checks registered for \"" << area << "\"";
    for (const PanelCheck& c : checks) {
        SCOPED_TRACE(c.name);
        const PanelInput in = c.input();
        const engine::Snapshot before = in.document;
        const model::Document content = before ? *before : model::Document{};
        const TabCopy tab = in.tab;
        const std::vector<UiStep> steps = c.act(in);
        EXPECT_EQ(steps, c.expected);
        EXPECT_EQ(in.document, before);
        if (before) {
            EXPECT_TRUE(model::same_saved_content(*in.document, content));
        }
        EXPECT_EQ(in.tab, tab);
    }
}

// Every command id the area's checks hand over is one the system knows.
inline void expect_ids_in_catalogue(std::string_view area) {
    const auto& checks = panel_checks(area);
    ASSERT_FALSE(checks.empty()) << "no panel checks registered for \"" << area << "\"";
    for (const PanelCheck& c : checks)
        for (const std::string& id : step_command_ids(c.expected))
            EXPECT_NE(engine::catalogue_entry(id), nullptr) << c.name << ": `" << id << "` is not a command";
}

// Each check's expected commands, with their exact parameters, through the engine on the check's own
// document: every one succeeds. Skipped (after the others ran) while this build lacks an id.
inline void replay(std::string_view area) {
    const auto& checks = panel_checks(area);
    ASSERT_FALSE(checks.empty()) << "no panel checks registered for \"" << area << "\"";
    std::set<std::string> missing;
    for (const PanelCheck& c : checks) {
        SCOPED_TRACE(c.name);
        engine::Session s = session_for(c.input());
        for (const ReplayedCommand& r : replay_steps(s, c.expected)) {
            if (!r.registered)
                missing.insert(r.id);
            else if (r.error)
                ADD_FAILURE() << "`" << r.id << "` failed: " << r.error->text();
        }
    }
    if (!missing.empty() && !::testing::Test::HasFailure()) {
        std::string ids;
        for (const std::string& id : missing)
            ids += (ids.empty() ? "" : ", ") + id;
        GTEST_SKIP() << "needs " << ids;
    }
}

// A drag's steps through the engine on the input's document leave exactly one new undo step, `label`.
inline void expect_one_undo_step(const PanelInput& in, std::span<const UiStep> steps,
                                 std::string_view label) {
    engine::Session s = session_for(in);
    ASSERT_FALSE(s.tabs.empty()) << "the input has no document";
    const std::size_t before = s.tabs[s.active].history.undo.size();
    for (const ReplayedCommand& r : replay_steps(s, steps)) {
        ASSERT_TRUE(r.registered) << "`" << r.id << "` is not registered";
        ASSERT_FALSE(r.error) << "`" << r.id << "` failed: " << r.error->text();
    }
    const auto& undo = s.tabs[s.active].history.undo;
    ASSERT_EQ(undo.size(), before + 1);
    EXPECT_EQ(undo.back().label, label);
    EXPECT_FALSE(s.tabs[s.active].gesture.has_value()) << "the gesture was left open";
}

// Counts the look-ups of panel caches while it lives: how many rebuilt and how many were kept.
class CacheCounter {
  public:
    CacheCounter() {
        set_panel_cache_hook([this](std::string_view cache, bool rebuilt) {
            auto& [built, kept] = counts_[std::string(cache)];
            ++(rebuilt ? built : kept);
        });
    }
    ~CacheCounter() { set_panel_cache_hook({}); }
    CacheCounter(const CacheCounter&) = delete;
    CacheCounter& operator=(const CacheCounter&) = delete;
    std::size_t builds(std::string_view cache) const {
        const auto it = counts_.find(cache);
        return it == counts_.end() ? 0 : it->second.first;
    }
    std::size_t hits(std::string_view cache) const {
        const auto it = counts_.find(cache);
        return it == counts_.end() ? 0 : it->second.second;
    }

  private:
    std::map<std::string, std::pair<std::size_t, std::size_t>, std::less<>> counts_;
};

}  // namespace brendosta::ui::testing
