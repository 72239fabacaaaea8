#pragma once
// Names of plain enumerations. An enumeration keeps its one name table (in declaration order) beside it
// and ties the two with a hook that argument-dependent lookup finds; the hook is only declared, its
// return type carries the table:
//     base::EnumNames<kStrokeCapNames> enum_names(StrokeCap);
// after which base::name_of(v) and base::enum_from_name<E>(text) serve it.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

namespace brendosta::base {

template <const auto& Table>
struct EnumNames {
    static constexpr std::span<const std::string_view> names{Table};
};

// The index of the first entry equal to `name`.
constexpr std::optional<std::size_t> name_index(std::span<const std::string_view> names,
                                                std::string_view name) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return i;
    }
    return std::nullopt;
}

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E v) {
    decltype(enum_names(v))::names;
};

// A function rather than a variable template: cppcheck cannot parse `kNames<E>[i]` and then silently
// skips every file that includes this header.
template <NamedEnum E>
constexpr std::span<const std::string_view> names_of() {
    return decltype(enum_names(E{}))::names;
}

template <NamedEnum E>
constexpr std::string_view name_of(E v) {
    return names_of<E>()[static_cast<std::size_t>(v)];
}

// Exact names from the table only; none for any other text.
template <NamedEnum E>
constexpr std::optional<E> enum_from_name(std::string_view name) {
    if (auto i = name_index(names_of<E>(), name)) return static_cast<E>(*i);
    return std::nullopt;
}

}  // namespace brendosta::base
