/*
 * Reads plug-in manifests and installed-plug-in lists into structs and writes them out again.
 * Reading is driven by nested record tables, from the installed entry down to one parameter, so
 * text and parsed values go by the same field lists. Writing takes two separate routes: functions
 * that build a Json value, and a writer that appends text in the order it is called. Both routes
 * repeat the conditions for leaving members out, so a new field needs a table entry, a line in the
 * text writer and a line in the matching Json function.
 */
#include "plugin/manifest.h"

#include <cmath>
#include <utility>

#include "base/number_text.h"
#include "base/unicode.h"
#include "json/buffered.h"
#include "json/print.h"
#include "json/record.h"
#include "json/scalars.h"
#include "json/text_reader.h"
#include "plugin/json_any.h"

namespace brendosta::plugin {

using namespace json;

std::string_view access_name(Access access) {
    return base::name_of(access);
}

std::string_view param_kind_name(ParamKind kind) {
    return base::name_of(kind);
}

namespace {

// The reader takes its spellings from the header's name arrays, whose entries must stay in the
// order of the enumerators.
inline constexpr NameTable kAccessTable{"Access", kAccessNames};
inline constexpr NameTable kParamKindTable{"ParamKind", kParamKindNames};
using AccessCodec = UnitEnumCodec<Access, kAccessTable>;
using ParamKindCodec = UnitEnumCodec<ParamKind, kParamKindTable>;

struct PermissionsRecord : RecordCodec<PermissionsRecord, Permissions> {
    static constexpr FieldDesc kFields[] = {
        field<&Permissions::access, AccessCodec>("access"),
        field<&Permissions::commands, ListCodec<TextCodec>>("commands"),
    };
    static constexpr RecordDesc kRecord{"struct Permissions", kFields};
};

// Field order matters here and in the other tables: in the positional array form an element is
// known only by its place, so moving an entry changes what an array means. `default` spells out
// its Presence because the second key, `value`, is the argument after it.
struct ParamRecord : RecordCodec<ParamRecord, Param> {
    static constexpr FieldDesc kFields[] = {
        field<&Param::name, TextCodec>("name"),
        field<&Param::label, TextCodec>("label"),
        field<&Param::type, ParamKindCodec>("type"),
        field<&Param::default_value, OptCodec<JsonAnyCodec>>("default", Presence::Defaulted, "value"),
        field<&Param::options, ListCodec<TextCodec>>("options"),
        field<&Param::min, OptCodec<F64Codec>>("min"),
        field<&Param::max, OptCodec<F64Codec>>("max"),
    };
    static constexpr RecordDesc kRecord{"struct Param", kFields};
};

// The parameters go through the public ParamCodec, whose bodies come from ParamRecord further
// down.
struct CommandRecord : RecordCodec<CommandRecord, PluginCommand> {
    static constexpr FieldDesc kFields[] = {
        field<&PluginCommand::id, TextCodec>("id", Presence::Required),
        field<&PluginCommand::label, TextCodec>("label", Presence::Required),
        field<&PluginCommand::params, ListCodec<ParamCodec>>("params"),
    };
    static constexpr RecordDesc kRecord{"struct PluginCommand", kFields};
};

struct ManifestRecord : RecordCodec<ManifestRecord, Manifest> {
    static constexpr FieldDesc kFields[] = {
        field<&Manifest::id, TextCodec>("id", Presence::Required),
        field<&Manifest::name, TextCodec>("name", Presence::Required),
        field<&Manifest::version, TextCodec>("version"),
        field<&Manifest::description, TextCodec>("description"),
        field<&Manifest::author, TextCodec>("author"),
        field<&Manifest::main, TextCodec>("main", Presence::Required),
        field<&Manifest::api, U32Codec>("api"),
        field<&Manifest::permissions, PermissionsRecord>("permissions"),
        field<&Manifest::commands, ListCodec<CommandRecord>>("commands"),
        field<&Manifest::widget, BoolCodec>("widget"),
    };
    // deserialize_manifest searches error messages for this exact name, so renaming it here means
    // changing kShort there too.
    static constexpr RecordDesc kRecord{"struct Manifest", kFields};
};

struct InstalledRecord : RecordCodec<InstalledRecord, InstalledPlugin> {
    static constexpr FieldDesc kFields[] = {
        field<&InstalledPlugin::manifest, ManifestRecord>("manifest", Presence::Required),
        field<&InstalledPlugin::path, OptCodec<TextCodec>>("path"),
        field<&InstalledPlugin::source, OptCodec<TextCodec>>("source"),
    };
    static constexpr RecordDesc kRecord{"struct InstalledPlugin", kFields};
};

}  // namespace

// Gives the header's ParamCodec its bodies by way of ParamRecord, which stays private to this
// file. It stands outside the unnamed namespace because ParamCodec belongs to brendosta::plugin.
BRENDOSTA_JSON_CODEC_BY(ParamCodec, ParamRecord)

CodecResult<Manifest> deserialize_manifest(std::string_view text) {
    auto m = read_whole_text<ManifestRecord>(text);
    // A short positional manifest is told by the number of elements it has, not by the first field it
    // lacks.
    constexpr std::string_view kShort = ", expected struct Manifest with ";
    // Both tests are needed: the prefix picks length errors, and kShort limits them to the
    // manifest itself, so a short permissions or command array keeps its own message.
    if (!m && m.error().message.starts_with("invalid length ") &&
        m.error().message.find(kShort) != std::string::npos)
        if (auto v = json::json_value_from_text(text); v && v->is_array()) {
            // Only the number is replaced, and the tail from kShort on is kept: for an array of
            // two elements the message becomes "invalid length 2, expected struct Manifest with
            // ...". The text is parsed a second time for this, but only after such a failure.
            std::string& message = m.error().message;
            message = "invalid length " + std::to_string(v->size()) + message.substr(message.find(kShort));
        }
    return m;
}

CodecResult<Manifest> manifest_from_json(const Json& v) {
    return ManifestRecord::from_value(v);
}

CodecResult<std::vector<InstalledPlugin>> installed_plugins_from_json(const Json& v) {
    return ListCodec<InstalledRecord>::from_value(v);
}

Json installed_plugins_to_json(const std::vector<InstalledPlugin>& plugins) {
    Json out = Json::array();
    for (const InstalledPlugin& p : plugins) {
        // The test is for an absent path, so an entry with an empty one is kept. The result can be
        // shorter than the input, and positions in the two need not agree.
        if (!p.path) continue;
        Json o = Json::object();
        o["manifest"] = manifest_to_json(p.manifest);
        o["path"] = *p.path;
        if (p.source) o["source"] = *p.source;
        out.push_back(std::move(o));
    }
    return out;
}

namespace {

// Starts from an array so that an empty list would give [] and not null; the callers here leave
// empty lists out before they call.
Json text_list(const std::vector<std::string>& texts) {
    Json out = Json::array();
    for (const std::string& t : texts)
        out.push_back(t);
    return out;
}

// The ordered texts: members in the order they are written, indented when `pretty`.
class OrderedText {
  public:
    // One writer makes one text. Begin and end calls must balance and each key must be followed by
    // exactly one value; the caller keeps to this, as nothing here checks it. Compact,
    // begin_object, key("id"), text("a"), key("api"), uint(1), end_object gives
    // {"id":"a","api":1}.
    explicit OrderedText(bool pretty) : pretty_(pretty) {}

    void begin_object() { open('{'); }
    void end_object() { close('}'); }
    void begin_array() { open('['); }
    void end_array() { close(']'); }
    // The comma and line break belong to the key; after_key_ then tells the value that follows to
    // add neither.
    void key(std::string_view k) {
        next_item();
        json::append_json_string(out_, k);
        out_ += pretty_ ? ": " : ":";
        after_key_ = true;
    }
    void text(std::string_view s) {
        item();
        json::append_json_string(out_, s);
    }
    void uint(std::uint64_t v) {
        item();
        base::append_uint(out_, v);
    }
    void number(double v) {
        item();
        json::append_json_f64(out_, v);
    }
    void boolean(bool v) {
        item();
        out_ += v ? "true" : "false";
    }
    void value(const Json& v) {
        item();
        if (!pretty_) {
            out_ += json::json_to_compact_text(v);
            return;
        }
        // The value's own lines move in by the current depth.
        const std::string nested = json::json_to_pretty_text(v, "  ");
        // Line breaks inside JSON strings are escaped, so each '\n' met here is layout and can be
        // followed by spaces without changing the value. A parameter's default sits at depth 5, so
        // its later lines gain 10 spaces.
        for (char c : nested) {
            out_ += c;
            if (c == '\n') out_.append(2 * depth_, ' ');
        }
    }
    // Moves the text out, so this is the last call on a writer.
    std::string take() { return std::move(out_); }

  private:
    // item() runs before the depth grows, because the comma and indentation in front of the
    // bracket belong to the enclosing container.
    void open(char c) {
        item();
        out_ += c;
        ++depth_;
        empty_.push_back(true);
    }
    void close(char c) {
        // The depth drops first so that the closing bracket lines up with the line that opened it.
        // An empty container gets no line break and stays {} or [] in the indented form too.
        --depth_;
        const bool was_empty = empty_.back();
        empty_.pop_back();
        if (pretty_ && !was_empty) newline();
        out_ += c;
    }
    // Before a member's key or a bare element.
    void next_item() {
        // Outside any container there is nothing to separate, so the outermost value starts
        // without a comma or line break.
        if (empty_.empty()) return;
        if (!empty_.back()) out_ += ',';
        empty_.back() = false;
        if (pretty_) newline();
    }
    // Before a value: a member's value follows its key; an element starts a new item.
    void item() {
        // The flag serves one value only; clearing it lets the next element or key get its comma
        // again.
        if (after_key_) {
            after_key_ = false;
            return;
        }
        next_item();
    }
    void newline() {
        out_ += '\n';
        out_.append(2 * depth_, ' ');
    }

    bool pretty_;
    bool after_key_ = false;
    // Equals the size of empty_ between calls, since open and close change both.
    std::size_t depth_ = 0;
    // One flag for each open container, innermost last: true until its first item is written.
    std::vector<bool> empty_;
    std::string out_;
};

void write_texts(OrderedText& w, const std::vector<std::string>& texts) {
    w.begin_array();
    for (const std::string& t : texts)
        w.text(t);
    w.end_array();
}

// The sequence of calls is the member order of the text, so it follows kFields of ParamRecord.
void write_param(OrderedText& w, const Param& p) {
    w.begin_object();
    w.key("name");
    w.text(p.name);
    if (!p.label.empty()) {
        w.key("label");
        w.text(p.label);
    }
    w.key("type");
    w.text(param_kind_name(p.type));
    // A default that was read under `value` is written as `default` as well, since the struct
    // doesn't keep which key it came from.
    if (p.default_value) {
        w.key("default");
        w.value(*p.default_value);
    }
    if (!p.options.empty()) {
        w.key("options");
        write_texts(w, p.options);
    }
    // Tests presence and not the number, so a limit of 0 is written.
    if (p.min) {
        w.key("min");
        w.number(*p.min);
    }
    if (p.max) {
        w.key("max");
        w.number(*p.max);
    }
    w.end_object();
}

// Follows the order of ManifestRecord's fields. Its conditions for leaving members out must stay
// the same as in manifest_to_json, or the text and the value of one manifest would differ.
void write_manifest(OrderedText& w, const Manifest& m) {
    w.begin_object();
    w.key("id");
    w.text(m.id);
    w.key("name");
    w.text(m.name);
    w.key("version");
    w.text(m.version);
    if (!m.description.empty()) {
        w.key("description");
        w.text(m.description);
    }
    if (!m.author.empty()) {
        w.key("author");
        w.text(m.author);
    }
    w.key("main");
    w.text(m.main);
    w.key("api");
    w.uint(m.api);
    w.key("permissions");
    w.begin_object();
    w.key("access");
    w.text(access_name(m.permissions.access));
    if (!m.permissions.commands.empty()) {
        w.key("commands");
        write_texts(w, m.permissions.commands);
    }
    w.end_object();
    // Written without an emptiness test, unlike the permissions' list of the same name: a manifest
    // without commands has "commands":[].
    w.key("commands");
    w.begin_array();
    for (const PluginCommand& c : m.commands) {
        w.begin_object();
        w.key("id");
        w.text(c.id);
        w.key("label");
        w.text(c.label);
        if (!c.params.empty()) {
            w.key("params");
            w.begin_array();
            for (const Param& p : c.params)
                write_param(w, p);
            w.end_array();
        }
        w.end_object();
    }
    w.end_array();
    // Absence stands for false, the value a Manifest starts with.
    if (m.widget) {
        w.key("widget");
        w.boolean(true);
    }
    w.end_object();
}

}  // namespace

Json permissions_to_json(const Permissions& permissions) {
    Json o = Json::object();
    o["access"] = std::string(access_name(permissions.access));
    // An empty list allows every command, so leaving it out loses nothing.
    if (!permissions.commands.empty()) o["commands"] = text_list(permissions.commands);
    return o;
}

// Members made in place in key order, so the object is one run without a separate order (a panel's
// controls are written on every event).
Json param_to_json(const Param& param) {
    Json o(Json::value_t::object);  // not through the braced-list constructor
    // The 2 stands for name and type; each test adds 1 when true. A parameter with a label and a
    // minimum gives 2 + 1 + 1 = 4, matching the four puts below. The count and the puts must
    // change together.
    const std::size_t n = 2 + !param.label.empty() + param.default_value.has_value() +
                          !param.options.empty() + param.min.has_value() + param.max.has_value();
    // Written in key order straight into room for them all: every panel event reports its controls.
    o.get_ref<Json::object_t&>().assign_sorted_unique_from(n, [&](auto put) {
        // The puts must go in ascending key order with no key twice, because the object takes them
        // as already sorted. A new member goes at its alphabetical place, not at its place in the
        // struct.
        if (param.default_value) put(std::string_view("default"), *param.default_value);
        if (!param.label.empty()) put(std::string_view("label"), param.label);
        if (param.max) put(std::string_view("max"), json::json_f64(*param.max));
        if (param.min) put(std::string_view("min"), json::json_f64(*param.min));
        put(std::string_view("name"), param.name);
        if (!param.options.empty()) put(std::string_view("options"), text_list(param.options));
        put(std::string_view("type"), std::string(param_kind_name(param.type)));
    });
    return o;
}

Json command_to_json(const PluginCommand& command) {
    Json o = Json::object();
    o["id"] = command.id;
    o["label"] = command.label;
    if (!command.params.empty()) {
        Json params = Json::array();
        for (const Param& p : command.params)
            params.push_back(param_to_json(p));
        o["params"] = std::move(params);
    }
    return o;
}

// The order of the assignments has no effect on the result, whose members are sorted by key; only
// the text writers keep the declaration order.
Json manifest_to_json(const Manifest& manifest) {
    Json o = Json::object();
    o["id"] = manifest.id;
    o["name"] = manifest.name;
    o["version"] = manifest.version;
    if (!manifest.description.empty()) o["description"] = manifest.description;
    if (!manifest.author.empty()) o["author"] = manifest.author;
    o["main"] = manifest.main;
    o["api"] = json::json_uint(manifest.api);
    o["permissions"] = permissions_to_json(manifest.permissions);
    Json commands = Json::array();
    for (const PluginCommand& c : manifest.commands)
        commands.push_back(command_to_json(c));
    o["commands"] = std::move(commands);
    if (manifest.widget) o["widget"] = true;
    return o;
}

// Shares write_manifest with the indented form, so the two texts differ in white space alone.
std::string write_manifest_text(const Manifest& manifest) {
    OrderedText w(false);
    write_manifest(w, manifest);
    return w.take();
}

std::string write_manifest_pretty(const Manifest& manifest) {
    OrderedText w(true);
    write_manifest(w, manifest);
    return w.take();
}

}  // namespace brendosta::plugin
