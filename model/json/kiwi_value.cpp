#include "model/json/kiwi_value.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <unordered_set>

namespace brendosta::model::json {

namespace {

struct NameTable {
    std::mutex lock;
    std::unordered_set<std::string_view> texts;  // views of the stored copies
    std::vector<std::unique_ptr<char[]>> chunks;
    char* free = nullptr;
    std::size_t left = 0;
    std::size_t bytes = 0;

    // The stored copy: its length in 4 bytes, the text, a NUL, padding to 4.
    const char* store(std::string_view text) {
        const std::size_t need = (4 + text.size() + 1 + 3) & ~std::size_t{3};
        if (need > left) {
            const std::size_t size = std::max<std::size_t>(need, 64 << 10);
            chunks.push_back(std::make_unique<char[]>(size));
            free = chunks.back().get();
            left = size;
        }
        char* p = free;
        free += need;
        left -= need;
        bytes += need;
        const auto n = static_cast<std::uint32_t>(text.size());
        std::memcpy(p, &n, 4);
        if (!text.empty()) std::memcpy(p + 4, text.data(), text.size());
        p[4 + text.size()] = '\0';
        texts.insert(std::string_view(p + 4, text.size()));
        return p + 4;
    }
};

NameTable& table() {
    static NameTable* t = new NameTable;  // never destroyed: names may be used by other statics' ends
    return *t;
}

// The stored copy of the text: found, or stored when `add` allows (0 never, 1 always, 2 within the limits).
const char* lookup(std::string_view text, int add) {
    if (text.empty()) return detail::kEmptyKiwiName + 4;
    const std::size_t slot = detail::kiwi_name_slot(text);
    auto& recent = detail::recent_kiwi_names;
    if (const char* p = recent[slot]; detail::same_kiwi_text(p, text)) return p;
    // Two names often used together may share a slot: the one pushed out waits in the neighbouring
    // slot, and the two trade places as they are used.
    if (const char* p = recent[slot ^ 1]; detail::same_kiwi_text(p, text)) {
        recent[slot ^ 1] = recent[slot];
        recent[slot] = p;
        return p;
    }
    NameTable& t = table();
    const char* p = nullptr;
    {
        std::lock_guard<std::mutex> hold(t.lock);
        if (auto it = t.texts.find(text); it != t.texts.end()) {
            p = it->data();
        } else {
            if (add == 0) return nullptr;
            if (add == 2 &&
                (t.texts.size() >= kMaxKiwiNames || t.bytes + text.size() + 8 > kMaxKiwiNameBytes))
                return nullptr;
            p = t.store(text);
        }
    }
    recent[slot ^ 1] = recent[slot];
    recent[slot] = p;
    return p;
}

}  // namespace

const char* detail::intern_kiwi_name(std::string_view text) {
    return lookup(text, 1);
}

std::optional<KiwiName> KiwiName::try_intern(std::string_view text) {
    const char* p = lookup(text, 2);
    if (p == nullptr) return std::nullopt;
    return KiwiName(p, 0);
}

std::optional<KiwiName> KiwiName::find(std::string_view text) {
    const char* p = lookup(text, 0);
    if (p == nullptr) return std::nullopt;
    return KiwiName(p, 0);
}

std::size_t kiwi_name_count() {
    NameTable& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    return t.texts.size();
}

const KiwiValue* KiwiValue::get(KiwiName name) const {
    const auto* object = std::get_if<KiwiObject>(&v);
    if (object == nullptr) return nullptr;
    for (const auto& entry : *object)
        if (entry.name == name) return &entry.value;
    return nullptr;
}

const KiwiValue* KiwiValue::get(std::string_view name) const {
    if (!std::holds_alternative<KiwiObject>(v)) return nullptr;
    // Every entry's name is interned, so a text that is not names no entry.
    const auto interned = KiwiName::find(name);
    return interned ? get(*interned) : nullptr;
}

// Floats compare as numbers, so a NaN equals nothing (the variant's own comparison does the same).
bool KiwiValue::operator==(const KiwiValue& other) const {
    return v == other.v;
}

namespace {

void append_debug(std::string& out, const KiwiValue& value) {
    struct Visitor {
        std::string& out;
        void operator()(bool b) const { out += b ? "Bool(true)" : "Bool(false)"; }
        void operator()(std::int64_t i) const { out += "Int(" + std::to_string(i) + ")"; }
        void operator()(std::uint64_t u) const { out += "Uint(" + std::to_string(u) + ")"; }
        void operator()(float f) const {
            char buf[48];
            std::snprintf(buf, sizeof buf, "%g", static_cast<double>(f));
            out += "Float(";
            out += buf;
            out += ')';
        }
        void operator()(const KiwiStr& s) const {
            out += "Str(\"";
            out += s.text.view();
            out += "\")";
        }
        void operator()(const KiwiBytes& b) const {
            out += "Bytes(" + std::to_string(b.bytes.size()) + " bytes)";
        }
        void operator()(const KiwiEnum& e) const { out += "Enum(" + e.name.str() + ")"; }
        void operator()(const KiwiArray& a) const {
            out += "Array([";
            for (std::size_t i = 0; i < a.size(); ++i) {
                if (i > 0) out += ", ";
                append_debug(out, a[i]);
            }
            out += "])";
        }
        void operator()(const KiwiObject& o) const {
            out += "Object([";
            for (std::size_t i = 0; i < o.size(); ++i) {
                if (i > 0) out += ", ";
                out += '(';
                out += o[i].name.text();
                out += ", ";
                append_debug(out, o[i].value);
                out += ')';
            }
            out += "])";
        }
    };
    std::visit(Visitor{out}, value.v);
}

}  // namespace

std::string kiwi_debug_text(const KiwiValue& v) {
    std::string out;
    append_debug(out, v);
    return out;
}

}  // namespace brendosta::model::json
