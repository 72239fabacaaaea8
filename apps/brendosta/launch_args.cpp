/*
 * Sorts the command line into files, automation folders, a control port and unknown options.
 * parse_launch_args walks the arguments once; option_value may move its index forward to take an
 * option's value from the next argument, and file_url_path turns file URLs into paths on the way.
 * Nothing is printed here and no bad argument stops the walk, so the caller has to look at the
 * unknown list itself.
 */
#include "apps/brendosta/launch_args.h"

#include <algorithm>

#include "base/unicode.h"

namespace brendosta::app {

namespace {

// Only s is folded to lower case, so the prefix must be given in lower case.
bool starts_with_ci(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool is_ascii_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The value of an option given inline after "=" or as the next argument (consumed); none when last.
std::optional<std::string> option_value(const std::vector<std::string>& args, std::size_t& i,
                                        const std::optional<std::string_view>& inline_value) {
    if (inline_value) return std::string(*inline_value);
    // The index belongs to the loop in parse_launch_args; moving it keeps the value from being
    // read again as a file. The next argument is taken even when it starts with dashes.
    if (i + 1 < args.size()) return args[++i];
    return std::nullopt;
}

}  // namespace

bool wants_version(const std::vector<std::string>& args) {
    return std::any_of(args.begin(), args.end(),
                       [](const std::string& a) { return a == "--version" || a == "-V"; });
}

std::optional<std::uint16_t> parse_port(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        // Testing after each digit keeps the value from overflowing however long the text is:
        // 65536 stops at its fifth digit, while +8080 gives 8080 and 00080 gives 80.
        if (value > 65535) return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

std::optional<std::string> file_url_path(std::string_view arg) {
    if (!starts_with_ci(arg, "file://")) return std::nullopt;
    std::string_view rest = arg.substr(7);
    if (rest.starts_with("localhost")) rest.remove_prefix(9);
    if (!rest.starts_with("/")) return std::nullopt;
    std::string decoded;
    decoded.reserve(rest.size());
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            decoded.push_back(rest[i]);
            continue;
        }
        // Both hex digits must be present, so a text ending in %4 is refused. In /a%20b the escape
        // gives 2 * 16 + 0 = 32, a space.
        if (i + 2 >= rest.size()) return std::nullopt;
        int hi = hex_value(rest[i + 1]);
        int lo = hex_value(rest[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        decoded.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
    }
    // Checked after decoding, since escapes can spell any byte: %FF alone is no valid UTF-8.
    if (!base::is_valid_utf8(decoded)) return std::nullopt;
    // A drive path loses the slash the URL needs: /C:/a becomes C:/a.
    if (decoded.size() >= 3 && is_ascii_letter(decoded[1]) && decoded[2] == ':') decoded.erase(0, 1);
    return decoded;
}

LaunchArgs parse_launch_args(const std::vector<std::string>& args) {
    LaunchArgs out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            // What follows -- is taken as it stands, so even a file URL there is not decoded.
            out.files.insert(out.files.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            break;
        }
        std::string_view name = arg;
        std::optional<std::string_view> inline_value;
        // The split at the first = serves the known options only; a file named a=b is still added
        // whole below.
        if (auto eq = arg.find('='); eq != std::string::npos) {
            name = std::string_view(arg).substr(0, eq);
            inline_value = std::string_view(arg).substr(eq + 1);
        }
        if (name == "--control") {
            auto value = option_value(args, i, inline_value);
            // The last --control decides: a later one with a bad port clears an earlier good one.
            out.control = value ? parse_port(*value) : std::nullopt;
        } else if (name == "--automation-read-root") {
            out.read_roots.push_back(option_value(args, i, inline_value).value_or(""));
        } else if (name == "--automation-write-root") {
            out.write_roots.push_back(option_value(args, i, inline_value).value_or(""));
        } else if (auto path = file_url_path(arg)) {
            out.files.push_back(std::move(*path));
        } else if (arg.starts_with("--")) {
            // Only two dashes mark an option here, so an argument such as -x ends up among the
            // files.
            out.unknown.push_back(arg);
        } else {
            out.files.push_back(arg);
        }
    }
    return out;
}

std::string unknown_option_text(std::string_view arg) {
    std::string text = "Pelto: unknown option ";
    text += arg;
    text += '\n';
    text += kUsageLine;
    text += '\n';
    return text;
}

}  // namespace brendosta::app
