#pragma once
// Documents with main components, sets and instances for the component module's tests, made through the
// commands themselves so that the instances are the ones synchronisation builds.

#include <string>

#include <fmt/format.h>

#include "engine/cmd/edit/tests/edit_fixture.h"

namespace brendosta::engine::testing {

inline std::string invalid(std::string_view command, std::string_view message) {
    return fmt::format("invalid parameters for `{}`: {}", command, message);
}
inline std::string not_now(std::string_view command, std::string_view reason) {
    return fmt::format("command `{}` is not available right now: {}", command, reason);
}

inline NodeId id_of(const Json& result) {
    return result.at("id").get<NodeId>();
}

// Makes the frame a main component through `component.create`.
inline NodeId make_component(Session& s, NodeId frame) {
    return id_of(run(s, "component.create", Json{{"ids", ids({frame})}}));
}

inline NodeId make_instance(Session& s, NodeId main, double x, double y) {
    return id_of(run(s, "instance.create", Json{{"component", main}, {"x", x}, {"y", y}}));
}

// The copy of a main layer inside an instance.
inline NodeId copy_in(const Session& s, NodeId instance, NodeId source) {
    for (NodeId id : model::node_and_descendants(doc_of(s), instance))
        if (node(s, id)->source == source) return id;
    return 0;
}

inline std::string name_of(const Session& s, NodeId id) {
    return node(s, id)->name;
}

inline NodeId main_of(const Session& s, NodeId instance) {
    return std::get<model::Instance>(node(s, instance)->kind).component;
}

inline Json prop_of(const Session& s, NodeId instance, const std::string& name) {
    const auto& props = std::get<model::Instance>(node(s, instance)->kind).props;
    auto it = props.find(name);
    return it == props.end() ? Json() : it->second.get();
}

}  // namespace brendosta::engine::testing
