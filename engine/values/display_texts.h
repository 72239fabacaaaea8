#pragma once
// Texts as users read them: names equal once trimmed and lower-cased, and a size as "10×20".

#include <string>
#include <string_view>

namespace brendosta::engine {

// Equal once trimmed of white space and lower-cased (Unicode).
bool text_eq_loose(std::string_view a, std::string_view b);

// "10" when a equals b, else "10×20".
std::string size_text(double a, double b);

}  // namespace brendosta::engine
