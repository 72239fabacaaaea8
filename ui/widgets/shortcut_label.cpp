#include "ui/widgets/shortcut_label.h"

#include <deque>
#include <mutex>

#include "engine/keys/key_bindings.h"
#include "engine/keys/key_chords.h"

namespace brendosta::ui {
namespace {

struct Interned {
    bool non_mac = true;
    std::string label, shortcut, text;
};

std::mutex& cache_lock() {
    static std::mutex m;
    return m;
}
// A deque keeps every entry where it is, so the views handed out stay valid; entries are never removed.
std::deque<Interned>& cache() {
    static std::deque<Interned> c;
    return c;
}

}  // namespace

std::string_view label_with_shortcut(std::string_view label, std::optional<std::string_view> shortcut) {
    if (!shortcut) return label;
    std::lock_guard lock(cache_lock());
    for (const Interned& e : cache())
        if (e.non_mac == kNonMacShortcuts && e.label == label && e.shortcut == *shortcut) return e.text;
    Interned& e = cache().emplace_back();
    e.non_mac = kNonMacShortcuts;
    e.label = std::string(label);
    e.shortcut = std::string(*shortcut);
    e.text = e.label + "  " + engine::format_shortcut(*shortcut, kNonMacShortcuts);
    return e.text;
}

std::string shortcut_text(std::string_view command) {
    const auto chord = engine::shortcut_for(command, kNonMacShortcuts);
    return chord ? engine::format_shortcut(*chord, kNonMacShortcuts) : std::string();
}

}  // namespace brendosta::ui
