#include "model/json/kiwi_value.h"

#include <cstdio>

namespace brendosta::model::json {

const KiwiValue* KiwiValue::get(std::string_view name) const {
    const auto* object = std::get_if<KiwiObject>(&v);
    if (object == nullptr) return nullptr;
    for (const auto& entry : *object)
        if (entry.name == name) return &entry.value;
    return nullptr;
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
        void operator()(const KiwiStr& s) const { out += "Str(\"" + s.text + "\")"; }
        void operator()(const KiwiBytes& b) const {
            out += "Bytes(" + std::to_string(b.bytes.size()) + " bytes)";
        }
        void operator()(const KiwiEnum& e) const { out += "Enum(" + e.name + ")"; }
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
                out += "(" + o[i].name + ", ";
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
