#include "engine/registry.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/log.h"
#include "engine/catalogue.h"
#include "engine/cmd/modules.h"
#include "engine/session.h"

namespace brendosta::engine {

CommandRegistry::CommandRegistry(std::vector<CommandRecord> commands) : commands_(std::move(commands)) {
    by_id_.reserve(commands_.size());
    for (std::size_t i = 0; i < commands_.size(); ++i) {
        auto [it, inserted] = by_id_.try_emplace(commands_[i].id, i);
        if (!inserted) {
            it->second = i;
            if (base::log_enabled("brendosta_engine::cmd", base::LogLevel::Warn))
                base::log("brendosta_engine::cmd", base::LogLevel::Warn,
                          fmt::format("duplicate command id {}", commands_[i].id));
        }
    }
}

const CommandRecord* CommandRegistry::find(std::string_view id) const {
    auto it = by_id_.find(id);
    if (it == by_id_.end() || it->second >= commands_.size()) return nullptr;
    return &commands_[it->second];
}

std::vector<CommandRecord> build_command_list() {
    std::vector<CommandRecord> out = module_commands();
    // The catalogue fixes the order; a row it does not know goes last.
    auto position = [](const CommandRecord& r) {
        const CatalogueEntry* e = catalogue_entry(r.id);
        return e ? static_cast<std::size_t>(e - command_catalogue().data()) : command_catalogue().size();
    };
    std::stable_sort(out.begin(), out.end(),
                     [&](const CommandRecord& a, const CommandRecord& b) { return position(a) < position(b); });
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
    return s.registry ? s.registry->find(id) : registry().find(id);
}

}  // namespace brendosta::engine
