/*
 * Defines the error kinds as small structs held in one variant, and the result type that carries
 * either a value or such an error. Code that fails builds a kind and passes it through fail() or a
 * shorthand for it; callers test the kind with is() or show text(). Equality compares the kind as
 * well as its fields, so two errors that read alike can still differ.
 */
#pragma once
// The error of every command. Its text is what the user or the automation client sees.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include <tl/expected.hpp>

#include "json/params.h"
#include "json/value.h"

namespace brendosta::engine {

struct UnknownCommand {
    std::string id;
    bool operator==(const UnknownCommand&) const = default;
};
struct Unavailable {
    std::string id;
    std::string reason;
    bool operator==(const Unavailable&) const = default;
};
struct InvalidParams {
    std::string id;
    std::string message;
    bool operator==(const InvalidParams&) const = default;
};
struct NoOpenDocument {
    bool operator==(const NoOpenDocument&) const = default;
};
struct NoSuchNode {
    std::uint64_t id = 0;
    bool operator==(const NoSuchNode&) const = default;
};
struct Message {
    std::string text;
    bool operator==(const Message&) const = default;
};
struct WaitingForServer {
    bool operator==(const WaitingForServer&) const = default;
};
struct Internal {
    std::string id;
    std::string message;
    bool operator==(const Internal&) const = default;
};

struct EngineError {
    std::variant<UnknownCommand, Unavailable, InvalidParams, NoOpenDocument, NoSuchNode, Message,
                 WaitingForServer, Internal>
        kind;

    // A default-constructed error holds the first alternative, UnknownCommand with an empty id, so
    // reordering the variant changes it.
    EngineError() = default;
    template <class K>
    EngineError(K k) : kind(std::move(k)) {}
    // The JSON parameter error is not an alternative of the variant, so this overload, preferred
    // over the template, copies its command into `id`.
    EngineError(const json::InvalidParams& p) : kind(InvalidParams{p.command, p.message}) {}

    std::string text() const;
    template <class K>
    bool is() const {
        return std::holds_alternative<K>(kind);
    }
    bool operator==(const EngineError&) const = default;
};

template <class T>
using EngineResult = tl::expected<T, EngineError>;
using CommandResult = EngineResult<json::Json>;

// The result names no value type, so the same `return fail(Message{...})` converts to an
// EngineResult of whatever type the function returns.
inline tl::unexpected<EngineError> fail(EngineError e) {
    return tl::unexpected(std::move(e));
}
inline tl::unexpected<EngineError> invalid_params(std::string_view id, std::string message) {
    return fail(InvalidParams{std::string(id), std::move(message)});
}
inline tl::unexpected<EngineError> unavailable(std::string_view id, std::string reason) {
    return fail(Unavailable{std::string(id), std::move(reason)});
}

}  // namespace brendosta::engine
