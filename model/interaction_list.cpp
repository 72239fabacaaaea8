/*
 * Keeps interactions in a shared, copy-on-write Rep and caches on it what comparisons found. An
 * edit first goes through own(), which makes the Rep private, then through settle(), which drops
 * the cached findings and gives the Rep a new serial. Readers fill the caches through
 * hash_unkept() and compare_start(), using relaxed atomics because each value stands alone and
 * publishes no other data.
 */
#include "model/interaction_list.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "base/sole_owner.h"

namespace brendosta::model {
namespace {

std::uint64_t next_serial() {
    // Starts at 1 because 0 in starts_with means that no prefix is known.
    static std::atomic<std::uint64_t> serials{1};
    return serials.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

std::uint64_t interaction_hash(const Interaction& interaction) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 1099511628211ull + (h >> 29); };
    auto mix_text = [&mix](std::string_view text) { mix(std::hash<std::string_view>{}(text)); };
    mix(interaction.trigger.index());
    if (const auto* after = std::get_if<AfterDelay>(&interaction.trigger)) mix(after->ms);
    if (const auto* key = std::get_if<KeyPress>(&interaction.trigger)) mix_text(key->key);
    mix(interaction.transition.index());
    std::visit(
        [&](const auto& t) {
            if constexpr (requires { t.direction; }) mix(static_cast<std::uint64_t>(t.direction));
        },
        interaction.transition);
    mix(interaction.duration_ms);
    mix(interaction.delay_ms);
    mix(interaction.easing.index());
    mix(interaction.actions.size());
    for (const Action& action : interaction.actions) {
        mix(action.kind.index());
        std::visit(
            [&](const auto& a) {
                using A = std::decay_t<decltype(a)>;
                if constexpr (requires { a.dest; }) mix(a.dest);
                if constexpr (std::is_same_v<A, OpenUrl>) mix_text(a.url);
                if constexpr (std::is_same_v<A, SetVariable>) mix_text(a.variable);
                if constexpr (std::is_same_v<A, SetVariableMode>) {
                    mix_text(a.collection);
                    mix_text(a.mode);
                }
                // Just the number of blocks counts, so conditionals that differ inside their
                // blocks can collide; equal hashes therefore do not prove equal interactions.
                if constexpr (std::is_same_v<A, Conditional>) mix(a.blocks.size());
            },
            action.kind);
    }
    return h;
}

InteractionList::Rep::Rep(std::vector<Interaction> v) : serial(next_serial()), items(std::move(v)) {}

// The size is read before the body moves the items away. An empty vector gets no Rep.
InteractionList::InteractionList(std::vector<Interaction> items) : size_(items.size()) {
    if (!items.empty()) rep_ = std::make_shared<Rep>(std::move(items));
}

const std::vector<Interaction>& InteractionList::empty_items() {
    static const std::vector<Interaction> kEmpty;
    return kEmpty;
}

std::vector<Interaction>& InteractionList::own() {
    if (!rep_)
        rep_ = std::make_shared<Rep>(std::vector<Interaction>{});
    else if (!base::is_sole_owner(rep_))
        rep_ = std::make_shared<Rep>(rep_->items);
    return rep_->items;
}

void InteractionList::settle() {
    size_ = rep_->items.size();
    if (size_ == 0) {
        // starts_with() relies on a list with a Rep never being empty, so removing the last item
        // must drop the Rep too.
        rep_.reset();
        return;
    }
    // Written in place or copied, it is another list now.
    rep_->serial = next_serial();
    rep_->starts_with.store(0, std::memory_order_relaxed);
    for (auto& h : rep_->hashes)
        h.store(0, std::memory_order_relaxed);
}

std::uint32_t InteractionList::hash_unkept(std::size_t i) const {
    auto fold = [](std::uint64_t h) {
        // Folds the high half into the low one: 0x0000000500000005 gives 5 ^ 5 = 0, which is
        // returned as 1.
        const auto folded = static_cast<std::uint32_t>(h ^ (h >> 32));
        return folded != 0 ? folded : 1u;  // 0 marks a hash not yet kept
    };
    const std::uint32_t h = fold(interaction_hash(rep_->items[i]));
    // Any thread may fill a slot: each writes the same value, a pure function of a list nobody writes.
    if (i < kKeptHashes) rep_->hashes[i].store(h, std::memory_order_relaxed);
    return h;
}

bool InteractionList::compare_start(const Rep& p) const {
    const Rep& r = *rep_;
    if (!std::equal(p.items.begin(), p.items.end(), r.items.begin())) return false;
    // Keeps one prefix, the latest found: after a match with serial 7, the next check against that
    // list stops at the serial. A mismatch is not kept and is compared again each time.
    r.starts_with.store(p.serial, std::memory_order_relaxed);
    return true;
}

}  // namespace brendosta::model
