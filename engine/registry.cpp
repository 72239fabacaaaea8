/*
 * Builds the command list in catalogue order and indexes it by id. The constructor places each id
 * in an open-addressing table, and find repeats the same hash and probe steps, so the two must
 * change together. The free functions answer from one shared registry built on first use, unless a
 * session brings its own.
 */
#include "engine/registry.h"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "base/log.h"
#include "base/same_text.h"
#include "engine/catalogue.h"
#include "engine/cmd/modules.h"
#include "engine/session.h"

namespace brendosta::engine {

namespace {

std::uint64_t load_word(const char* p) {
    std::uint64_t w;
    // Copying the bytes allows a load from any address, aligned or not.
    std::memcpy(&w, p, sizeof w);
    return w;
}

std::uint32_t load_half(const char* p) {
    std::uint32_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Word at a time, the last word overlapping the one before: ids are a dozen bytes or two.
std::uint32_t id_hash(std::string_view id) {
    const char* p = id.data();
    const std::size_t n = id.size();
    // The length seeds the hash, and the added one keeps the seed from being zero for an empty id.
    std::uint64_t h = (n + 1) * 0x9E3779B97F4A7C15ull;
    auto mix = [&](std::uint64_t w) {
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    };
    if (n >= 8) {
        // Stops short of the final word, which is loaded separately to end exactly at the last
        // byte: 12 bytes are mixed as 0-7 and then 4-11.
        for (std::size_t i = 0; i + 8 < n; i += 8)
            mix(load_word(p + i));
        mix(load_word(p + n - 8));
    } else if (n >= 4) {
        // The halves overlap below eight bytes: a six-byte id gives bytes 0-3 and 2-5.
        mix(std::uint64_t{load_half(p)} << 32 | load_half(p + n - 4));
    } else {
        std::uint64_t w = 0;
        for (std::size_t i = 0; i < n; ++i)
            w = w << 8 | static_cast<unsigned char>(p[i]);
        mix(w);
    }
    return static_cast<std::uint32_t>(h);
}

}  // namespace

CommandRegistry::CommandRegistry(std::vector<CommandRecord> commands) : commands_(std::move(commands)) {
    // At least twice as many slots as commands, so 100 commands get 256. The table is never full,
    // which is what ends the probe loops, and a power of two lets the mask replace a modulo.
    std::size_t size = 16;
    while (size < 2 * commands_.size())
        size *= 2;
    slots_.resize(size);
    mask_ = size - 1;
    for (std::size_t i = 0; i < commands_.size(); ++i) {
        const std::string_view id = commands_[i].id;
        const std::uint32_t hash = id_hash(id);
        std::size_t at = hash & mask_;
        while (slots_[at].row != kNoRow && !(slots_[at].hash == hash && commands_[slots_[at].row].id == id))
            at = (at + 1) & mask_;
        if (slots_[at].row != kNoRow && base::log_enabled("brendosta_engine::cmd", base::LogLevel::Warn))
            base::log("brendosta_engine::cmd", base::LogLevel::Warn,
                      fmt::format("duplicate command id {}", commands_[i].id));
        // For a duplicate id the later row takes over the slot; the earlier one stays in the list
        // but is no longer found by id.
        slots_[at] = Slot{hash, static_cast<std::uint32_t>(i)};
    }
}

const CommandRecord* CommandRegistry::find(std::string_view id) const {
    const std::uint32_t hash = id_hash(id);
    for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
        const Slot& slot = slots_[at];
        if (slot.row == kNoRow) return nullptr;
        // The stored hash rules out most rows before any text is compared.
        if (slot.hash == hash && base::same_text(commands_[slot.row].id, id)) return &commands_[slot.row];
    }
}

std::vector<CommandRecord> build_command_list() {
    std::vector<CommandRecord> out = module_commands();
    // The catalogue fixes the order; a row it does not know goes last.
    auto position = [](const CommandRecord& r) {
        const CatalogueEntry* e = catalogue_entry(r.id);
        return e ? static_cast<std::size_t>(e - command_catalogue().data()) : command_catalogue().size();
    };
    // Unknown rows share one position past the end, and the stable sort keeps them in module
    // order.
    std::stable_sort(out.begin(), out.end(), [&](const CommandRecord& a, const CommandRecord& b) {
        return position(a) < position(b);
    });
    return out;
}

namespace {

const CommandRegistry& registry() {
    static const CommandRegistry r(build_command_list());  // thread-safe one-time build
    return r;
}

}  // namespace

std::span<const CommandRecord> all_commands() {
    return registry().commands();
}
const CommandRecord* find_command(std::string_view id) {
    return registry().find(id);
}
const CommandRecord* find_command(const Session& s, std::string_view id) {
    // A session's registry replaces the shared one entirely; an id it lacks is not looked up again
    // there.
    return s.registry ? s.registry->find(id) : registry().find(id);
}

}  // namespace brendosta::engine
