// Interned kiwi names: one copy per text, equal exactly when the texts are, the same from any thread,
// and look-ups by name and by text finding the entries a scan of the texts finds.

#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "model/json/kiwi_value.h"

namespace brendosta::model::json {
namespace {

TEST(KiwiName, EqualExactlyWhenTheTextsAre) {
    using namespace std::string_literals;
    // Texts that share lengths and ends, a NUL inside, one past the short-string room and the empty text.
    const std::vector<std::string> texts = {"",
                                            "a",
                                            "b",
                                            "ab",
                                            "ba",
                                            "a\0b"s,
                                            "a\0c"s,
                                            "size",
                                            "sizf",
                                            "fzis",
                                            "strokeCap",
                                            "strokeJoin",
                                            "horizontalConstraintX",
                                            "horizontalConstraintY"};
    for (const auto& x : texts)
        for (const auto& y : texts) {
            const KiwiName a{x}, b{std::string(y)};  // a copy of the text: the name is not its address
            EXPECT_EQ(a == b, x == y) << x << " / " << y;
            EXPECT_EQ(a.id() == b.id(), x == y);
            EXPECT_EQ(a.text(), x);
            EXPECT_EQ(a == std::string_view(y), x == y);
        }
    EXPECT_EQ(KiwiName(), KiwiName(""));
    EXPECT_TRUE(KiwiName().empty());
    EXPECT_EQ(KiwiName("strokeCap").data()[9], '\0');
}

TEST(KiwiName, FindInternsNothing) {
    const std::string text = "kiwi-name-test-never-interned-" + std::to_string(std::random_device{}());
    const std::size_t before = kiwi_name_count();
    EXPECT_FALSE(KiwiName::find(text));
    EXPECT_EQ(kiwi_name_count(), before);
    const auto interned = KiwiName::try_intern(text);
    ASSERT_TRUE(interned);
    EXPECT_EQ(kiwi_name_count(), before + 1);
    EXPECT_EQ(KiwiName::find(text), interned);
    EXPECT_EQ(KiwiName(text), *interned);
    EXPECT_EQ(kiwi_name_count(), before + 1);
}

TEST(KiwiName, ThreadsShareOneCopyOfEachText) {
    constexpr int kThreads = 4, kNames = 2000;
    std::vector<std::vector<std::uintptr_t>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            ids[t].resize(kNames);
            for (int i = 0; i < kNames; ++i) {
                // Each thread in its own order, so the first to intern a text varies.
                const int k = t % 2 == 0 ? i : kNames - 1 - i;
                ids[t][k] = KiwiName("threaded-name-" + std::to_string(k)).id();
            }
        });
    for (auto& th : threads)
        th.join();
    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ(ids[t], ids[0]);
    for (int i = 0; i < kNames; ++i)
        EXPECT_EQ(KiwiName::find("threaded-name-" + std::to_string(i))->id(), ids[0][i]);
}

// get by name, by text, and a plain scan comparing texts give the same entry, on random objects.
TEST(KiwiName, LookupsFindWhatAScanOfTextsFinds) {
    const std::vector<std::string> names = {"",     "a",           "b",          "ab",
                                            "ba",   "guid",        "type",       "size",
                                            "sizf", "parentIndex", "fillPaints", "strokePaints"};
    std::mt19937 rng(62);
    for (int round = 0; round < 200; ++round) {
        KiwiObject o;
        const std::size_t n = rng() % 12;
        for (std::size_t i = 0; i < n; ++i)
            o.push_back({names[rng() % names.size()], KiwiValue{static_cast<std::uint64_t>(i)}});
        const KiwiValue v{o};
        for (const auto& name : names) {
            const KiwiValue* scan = nullptr;
            for (const auto& e : std::get<KiwiObject>(v.v))
                if (e.name.text() == name) {
                    scan = &e.value;
                    break;
                }
            EXPECT_EQ(v.get(KiwiName(name)), scan);
            EXPECT_EQ(v.get(std::string_view(name)), scan);
        }
    }
    const KiwiValue v{KiwiObject{{"guid", KiwiValue{true}}}};
    EXPECT_EQ(v.get("kiwi-name-test-no-such-entry"), nullptr);
    EXPECT_EQ(KiwiValue{true}.get("guid"), nullptr);
}

}  // namespace
}  // namespace brendosta::model::json
