#pragma once
// What the next pen click will do, as the pen cursor shows it.

#include <array>
#include <cstdint>
#include <string_view>

namespace brendosta::engine {

enum class PenCursorMode : std::uint8_t { New, Close, Add, Bend };
inline constexpr std::array<std::string_view, 4> kPenCursorModeNames = {"New", "Close", "Add", "Bend"};

}  // namespace brendosta::engine
