#include <cstdio>
#include <string_view>

namespace {

constexpr std::string_view kVersionText = "Pelto-cli 1.6.14";

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2) {
        std::string_view first = argv[1];
        if (first == "version" || first == "--version" || first == "-V") {
            std::printf("%.*s\n", static_cast<int>(kVersionText.size()), kVersionText.data());
            return 0;
        }
    }
    std::fprintf(stderr, "%.*s\nusage: brendosta-cli --version\n", static_cast<int>(kVersionText.size()),
                 kVersionText.data());
    return 2;
}
