#pragma once
// The one command registry of the process: the tables of the command modules, in catalogue order,
// indexed by id. Only commands whose module is built are registered; any other id is unknown.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/errors.h"
#include "json/value.h"

namespace brendosta::engine {

struct Session;

using CommandHandler = CommandResult (*)(Session& session, const json::Json& params);

// What a plug-in may do with a command: nothing until the command is placed on the plug-ins' list, then
// run it with read access or only with write access.
enum class PluginUse : std::uint8_t { refused, read, write };

struct CommandRecord {
    std::string_view id;
    std::string_view title;
    std::string_view params;
    CommandHandler handler = nullptr;
    bool mutates = false;
    PluginUse plugin = PluginUse::refused;
};

class CommandRegistry {
  public:
    // Later rows with an id already present win the look-up; both stay listed.
    explicit CommandRegistry(std::vector<CommandRecord> commands);
    std::span<const CommandRecord> commands() const { return commands_; }
    const CommandRecord* find(std::string_view id) const;

  private:
    // Every command runs through the look-up: ids sit in an open-addressed table of a power-of-two size,
    // each slot with its id's hash, so a look-up hashes once and compares ids only where the hashes agree.
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t row = kNoRow;
    };
    static constexpr std::uint32_t kNoRow = UINT32_MAX;
    std::vector<CommandRecord> commands_;
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
};

// Every module's rows (engine/cmd/modules.h), put into the catalogue's order.
std::vector<CommandRecord> build_command_list();

std::span<const CommandRecord> all_commands();
const CommandRecord* find_command(std::string_view id);
// The look-up the session's commands go through (its own registry when it has one).
const CommandRecord* find_command(const Session& s, std::string_view id);

}  // namespace brendosta::engine
