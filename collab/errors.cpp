/*
 * Words collaboration errors, keyed entries and refusal notices for messages, and works out which
 * client an entry's id belongs to. Errors and entry keys are taken apart with std::visit and one
 * lambda per alternative, without a catch-all, so a new alternative stops the build until it gets
 * its own case. The functions keep no state, and the short reason from `reject_reason` is phrased
 * to fit inside the sentence that `change_rejected_text` builds.
 */
#include "collab/errors.h"

#include <charconv>

#include <fmt/format.h>

#include "base/overloaded.h"

namespace brendosta::collab {

namespace {

// Accepts only the prefix followed by decimal digits and returns the upper 32 bits of that number;
// anything else gives 0. With the prefix "S:", "S:4294967301" holds 1 * 2^32 + 5, so the owner is
// 1, while "S:12:5" fails at the second colon and gives 0.
std::uint32_t owner_of_text_id(const std::string& id, std::string_view prefix) {
    if (!std::string_view(id).starts_with(prefix)) return 0;
    const std::string_view digits = std::string_view(id).substr(prefix.size());
    if (digits.empty()) return 0;
    for (char c : digits)
        if (c < '0' || c > '9') return 0;
    std::uint64_t n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // A number that doesn't fit 64 bits, such as 18446744073709551616, makes from_chars report an
    // error, so the id counts as having no owner instead of a wrong one.
    if (ec != std::errc() || end != digits.data() + digits.size()) return 0;
    return static_cast<std::uint32_t>(n >> 32);
}

}  // namespace

std::string fmt_collab_error(const CollabError& e) {
    return std::visit(base::Overloaded{
                          [](const NoSuchNode& n) { return fmt::format("no such node {}", n.id); },
                          [](const CollabMessage& m) { return m.text; },
                          [](const EncodeError& m) { return fmt::format("can't encode: {}", m.text); },
                          [](const DecodeError& m) { return fmt::format("can't decode: {}", m.text); },
                          [](const ProtocolError& m) { return fmt::format("protocol error: {}", m.text); },
                      },
                      e);
}

std::string describe_entry_key(const EntryKey& key) {
    return std::visit(
        base::Overloaded{
            [](const StyleEntry& e) { return fmt::format("style {}", e.id); },
            [](const CommentEntry& e) { return fmt::format("comment thread {}", e.number); },
            [](const CollectionEntry& e) { return fmt::format("variable collection {}", e.id); },
            [](const VariableEntry& e) { return fmt::format("variable {}", e.id); },
            [](const DevSnapshotEntry& e) { return fmt::format("ready-for-dev snapshot of {}", e.layer); },
            [](const ImageEntry& e) { return fmt::format("image {}", e.hash); },
        },
        key);
}

std::optional<std::uint32_t> client_of_entry_key(const EntryKey& key) {
    return std::visit(
        base::Overloaded{
            [](const StyleEntry& e) -> std::optional<std::uint32_t> { return owner_of_text_id(e.id, "S:"); },
            [](const CommentEntry& e) -> std::optional<std::uint32_t> {
                // The thread number is split like the text ids: 8589934595 is 2 * 2^32 + 3, so it
                // belongs to client 2.
                return static_cast<std::uint32_t>(e.number >> 32);
            },
            [](const CollectionEntry& e) -> std::optional<std::uint32_t> {
                return owner_of_text_id(e.id, "VariableCollectionId:");
            },
            [](const VariableEntry& e) -> std::optional<std::uint32_t> {
                return owner_of_text_id(e.id, "VariableID:");
            },
            [](const DevSnapshotEntry&) -> std::optional<std::uint32_t> { return std::nullopt; },
            [](const ImageEntry&) -> std::optional<std::uint32_t> { return std::nullopt; },
        },
        key);
}

std::string change_rejected_text(const Notice& notice) {
    if (const auto* r = std::get_if<RestartNotice>(&notice)) {
        return fmt::format("The live session restarted: {} unsent change{} couldn't be kept", r->lost,
                           r->lost == 1 ? "" : "s");
    }
    // A notice that isn't a restart must be a refusal while the variant has two alternatives; with
    // a third, std::get would throw here.
    const auto& refusal = std::get<RefusalNotice>(notice);
    switch (refusal.kind) {
        case BatchKind::Undo:
            return fmt::format("Couldn't undo: {}", refusal.reason);
        case BatchKind::Redo:
            return fmt::format("Couldn't redo: {}", refusal.reason);
        case BatchKind::Edit:
        case BatchKind::FixUp:
            break;
    }
    return fmt::format("Your change couldn't be applied: {}", refusal.reason);
}

std::string reject_reason(const CollabError& e) {
    // The node id is left out of this text; the other errors keep their usual wording.
    if (std::holds_alternative<NoSuchNode>(e)) return "a layer it changes was deleted by someone else";
    return fmt_collab_error(e);
}

std::string not_a_colour(std::string_view text) {
    return fmt::format("not a colour: {}", text);
}

}  // namespace brendosta::collab
