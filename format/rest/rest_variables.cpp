// Variables of the REST form into the document: collections with their modes, typed variables with a
// value for every mode, aliases checked; layer bindings checked against the variables' types.

#include <algorithm>
#include <cmath>
#include <set>

#include <fmt/format.h>

#include "base/unicode.h"
#include "format/import_note_texts.h"
#include "format/rest/json_access.h"
#include "format/rest/rest_layers.h"
#include "model/json/variable_codec.h"
#include "model/tree.h"

namespace brendosta::format::rest {

using json = brendosta::json::Json;
using model::json::push_import_note;

namespace {

// A missing string counts as blank just like one of whitespace, so callers test both cases at once
// and put a default name in its place.
bool blank(const std::string* s) {
    return !s || trim_whitespace(*s).empty();
}

// Bounds on how much of the input is read. The loops count visited entries, including those they
// then skip, so a long run of bad entries can't stretch the work past the bound.
constexpr std::size_t kMaxCollections = 10000;
constexpr std::size_t kMaxVariables = 100000;
constexpr std::size_t kMaxModes = 256;
constexpr std::size_t kMaxValues = 1000;
// Ids past this position in an order list get no number, so they sort after the numbered ones.
constexpr std::size_t kMaxOrder = 256;
// Counted in characters by first_chars, so the byte length can be larger.
constexpr std::size_t kMaxText = 10000;

// Steps over n whole characters and cuts there, so a multi-byte character isn't split: with n = 2,
// "héllo" gives the three bytes of "hé". Text with fewer than n characters comes back whole.
std::string first_chars(std::string_view s, std::size_t n) {
    std::size_t pos = 0;
    for (std::size_t i = 0; i < n && pos < s.size(); ++i)
        (void)base::next_char(s, pos);
    // The min keeps the cut inside the text even if the last step lands past its end.
    return std::string(s.substr(0, std::min(pos, s.size())));
}

// Finds the object that has "variableCollections" as an object: the one under "meta" is tried
// first, then the value itself. The result points into the argument, so it lives no longer than
// that JSON. Null means there are no collections to read.
const json* holder_of(const json& value) {
    if (const json* meta = member(value, "meta"))
        if (const json* c = member(*meta, "variableCollections"); c && c->is_object()) return meta;
    if (const json* c = member(value, "variableCollections"); c && c->is_object()) return &value;
    return nullptr;
}

}  // namespace

// Returns the id uncut, and nothing for any other shape. That makes it both the reader of an alias
// and the test for one: the layer bindings use it to tell an alias from other JSON.
std::optional<std::string> read_rest_alias_id(const json& v) {
    const std::string* type = text_of(v, "type");
    const std::string* id = text_of(v, "id");
    if (!type || *type != "VARIABLE_ALIAS" || !id || id->empty()) return std::nullopt;
    return *id;
}

// Reads one mode's value. Nothing is returned when the JSON doesn't fit the type; the caller
// leaves that mode out and adds a note.
std::optional<model::VariableValue> read_rest_variable_value(model::VariableType type, const json& v) {
    // Tried before the type, because an alias looks the same for all types. Whether its target
    // exists and has the right type can't be known yet; map_rest_variables checks that once all
    // variables are read.
    if (auto id = read_rest_alias_id(v)) return model::AliasValue{cut_200(*id)};
    switch (type) {
        case model::VariableType::number:
            // A non-finite number is refused, while a finite one out of range is pulled to the
            // limit: 5e12 becomes 1e9.
            if (v.is_number() && std::isfinite(v.get<double>()))
                return model::NumberValue{std::clamp(v.get<double>(), -1e9, 1e9)};
            return std::nullopt;
        case model::VariableType::string:
            if (v.is_string()) return model::StringValue{first_chars(v.get<std::string>(), kMaxText)};
            return std::nullopt;
        case model::VariableType::boolean:
            if (v.is_boolean()) return model::BooleanValue{v.get<bool>()};
            return std::nullopt;
        case model::VariableType::color:
            // All three channels must be present at the top of the object; a colour expressed some
            // other way falls through to "no value".
            if (v.is_object() && member(v, "r") && member(v, "g") && member(v, "b"))
                return model::ColorValue{rest_color(v)};
            return std::nullopt;
    }
    return std::nullopt;
}

namespace {

// Maps each id in an order list to its rank. Entries that aren't strings use up no rank, and an id
// listed twice keeps the later one: ["a", "b", "a"] gives b = 1, a = 2. A missing list gives an
// empty map, which callers take as "leave the order alone".
std::map<std::string, std::size_t, std::less<>> order_numbers(const json& holder, std::string_view key) {
    std::map<std::string, std::size_t, std::less<>> out;
    const json* list = member(holder, key);
    if (!list || !list->is_array()) return out;
    std::size_t n = 0;
    for (std::size_t i = 0; i < list->size() && i < kMaxOrder; ++i)
        if ((*list)[i].is_string()) out[(*list)[i].get<std::string>()] = n++;
    return out;
}

}  // namespace

// Works in a fixed order: collections first, since a variable is accepted only if its collection's
// modes are known; then variables into a pending list; then alias checks, filling of missing
// modes, sorting and the move into the document. It also fills state.collection_modes and
// state.variable_types, which the layer functions below look ids up in, so it has to run before
// them.
void map_rest_variables(RestImportState& state, const json& value) {
    const json* holder = holder_of(value);
    if (!holder) return;
    model::Variables& vars = state.doc.variables;
    // Indexing a const object needs the key to exist; holder_of has already made sure of that.
    const json& collections = (*holder)["variableCollections"];
    std::size_t visited = 0;
    for (auto it = collections.begin(); it != collections.end() && visited < kMaxCollections;
         ++it, ++visited) {
        const std::string* own = text_of(*it, "id");
        // The entry's own id wins over the key it is stored under.
        const std::string id = cut_200(own ? *own : it.key());
        // The first collection with an id wins, also over repeats in a later call, as the map
        // lives in the import state. A collection skipped for having no modes isn't in the map and
        // doesn't block a later one with its id.
        if (id.empty() || state.collection_modes.contains(id)) continue;
        std::vector<model::Mode> modes;
        if (const json* list = member(*it, "modes"); list && list->is_array())
            for (std::size_t i = 0; i < list->size() && i < kMaxModes; ++i) {
                const std::string* mode_id = text_of((*list)[i], "modeId");
                if (!mode_id || mode_id->empty()) continue;
                const std::string mid = cut_200(*mode_id);
                // Mode ids must be unique within a collection, since variable values are keyed by
                // them; the first one stays.
                if (std::any_of(modes.begin(), modes.end(),
                                [&](const model::Mode& m) { return m.id == mid; }))
                    continue;
                const std::string* name = text_of((*list)[i], "name");
                // The number in a default name counts the modes kept so far, so skipped entries
                // leave no gap: after one kept mode the next unnamed one is "Mode 2".
                modes.push_back(
                    {mid, blank(name) ? fmt::format("Mode {}", modes.size() + 1) : cut_200(*name)});
            }
        // Brings the default mode to the front and keeps the others in order: A, B, C with default
        // C becomes C, A, B. The front mode is the one whose value fills gaps further down. An
        // unknown default id changes nothing.
        if (const std::string* dflt = text_of(*it, "defaultModeId"))
            if (auto m = std::find_if(modes.begin(), modes.end(),
                                      [&](const model::Mode& x) { return x.id == *dflt; });
                m != modes.end())
                std::rotate(modes.begin(), m, m + 1);
        // Leaving the collection out of collection_modes means its variables are skipped too. It
        // also guarantees that a recorded list has a front element, which the filling step relies
        // on.
        if (modes.empty()) {
            push_import_note(state.notes,
                             std::string(interface_text("variable collections without modes were skipped")));
            continue;
        }
        const std::string* name = text_of(*it, "name");
        // The ids are copied out here because the modes themselves are moved into the collection
        // just below.
        std::vector<std::string> ids;
        for (const auto& m : modes)
            ids.push_back(m.id);
        state.collection_modes.emplace(id, std::move(ids));
        vars.collections.push_back(model::Collection{
            id, blank(name) ? std::string("Collection") : cut_200(*name), std::move(modes), std::nullopt});
    }

    // The variables may sit beside the collections or at the top of the value, so collections
    // under "meta" can be paired with variables outside it.
    const json* variables = member(*holder, "variables");
    if (!variables || !variables->is_object()) variables = member(value, "variables");
    std::vector<model::Variable> pending;
    std::set<std::string, std::less<>> taken;
    visited = 0;
    // The pointer is tested again in the condition, before the iterator is compared; without
    // variables the iterator is a default one that must not be compared or advanced.
    for (auto it = variables && variables->is_object() ? variables->begin() : json::const_iterator();
         variables && variables->is_object() && it != variables->end() && visited < kMaxVariables;
         ++it, ++visited) {
        const std::string* own = text_of(*it, "id");
        const std::string id = cut_200(own ? *own : it.key());
        // Catches ids recorded by an earlier call. Repeats within this call aren't in
        // variable_types yet; `taken` handles them at the end of the loop.
        if (id.empty() || state.variable_types.contains(id)) continue;
        const std::string* type_text = text_of(*it, "resolvedType");
        // Stays empty for a missing or unlisted type name, and the variable is then skipped with a
        // note.
        std::optional<model::VariableType> type;
        if (type_text && *type_text == "COLOR") type = model::VariableType::color;
        if (type_text && *type_text == "FLOAT") type = model::VariableType::number;
        if (type_text && *type_text == "STRING") type = model::VariableType::string;
        if (type_text && *type_text == "BOOLEAN") type = model::VariableType::boolean;
        if (!type) {
            push_import_note(state.notes,
                             std::string(interface_text("variables of unknown types were skipped")));
            continue;
        }
        const std::string* collection = text_of(*it, "variableCollectionId");
        // A variable without a collection id gets the end iterator, so it takes the same path as
        // one naming an unknown collection.
        auto modes = collection ? state.collection_modes.find(*collection) : state.collection_modes.end();
        if (modes == state.collection_modes.end()) {
            push_import_note(state.notes,
                             std::string(interface_text(
                                 "variables whose collection isn't in the variables JSON were skipped")));
            continue;
        }
        model::Variable v;
        v.id = id;
        v.collection = modes->first;
        v.resolved_type = *type;
        // Gathered over all values so that one variable adds this note once, however many of its
        // values are unreadable.
        bool marked = false;
        if (const json* values = member(*it, "valuesByMode"); values && values->is_object()) {
            std::size_t n = 0;
            for (auto m = values->begin(); m != values->end() && n < kMaxValues; ++m, ++n) {
                // A value for a mode the collection doesn't have is passed over without a note; it
                // doesn't count as unreadable.
                if (std::find(modes->second.begin(), modes->second.end(), m.key()) == modes->second.end())
                    continue;
                if (auto value = read_rest_variable_value(*type, *m))
                    v.values.emplace(m.key(), std::move(*value));
                else
                    marked = true;
            }
        }
        if (marked)
            push_import_note(
                state.notes,
                std::string(interface_text(
                    "variable values that don't match their type (or composed colours) were skipped")));
        // One readable value is enough, as the other modes are filled from it later. With none,
        // there would be nothing to fill from.
        if (v.values.empty()) {
            push_import_note(state.notes,
                             std::string(interface_text("variables without readable values were skipped")));
            continue;
        }
        if (const json* scopes = member(*it, "scopes"); scopes && scopes->is_array()) {
            const std::vector<json> items(scopes->begin(), scopes->end());
            v.scopes = model::json::normalize_variable_scopes(*type, items);
        }
        const std::string* name = text_of(*it, "name");
        v.name = blank(name) ? std::string("Variable") : cut_200(*name);
        if (const std::string* d = text_of(*it, "description")) v.description = first_chars(*d, kMaxText);
        if (const json* h = member(*it, "hiddenFromPublishing"); h && h->is_boolean())
            v.hidden_from_publishing = h->get<bool>();
        if (const json* code = member(*it, "codeSyntax"); code && code->is_object()) {
            // Bounds the entries looked at, not those kept; keys other than the three accepted
            // ones count as well. The key match is case-sensitive.
            std::size_t n = 0;
            for (auto c = code->begin(); c != code->end() && n < 16; ++c, ++n)
                if ((c.key() == "WEB" || c.key() == "iOS" || c.key() == "ANDROID") && c->is_string() &&
                    !trim_whitespace(c->get<std::string>()).empty())
                    v.code_syntax[c.key()] = cut_200(c->get<std::string>());
        }
        // Claimed last, so an entry rejected above doesn't use up its id: a later readable entry
        // with the same id can still be taken. Among readable ones the first wins.
        if (!taken.insert(id).second) continue;
        pending.push_back(std::move(v));
    }

    // Aliases must name a known variable of the same type. A variable left without values is dropped,
    // which breaks the aliases to it in turn: followed through the reverse references to a fixed point.
    bool removed = false;
    {
        // Starts from the variables of earlier calls, so an alias may point to one of those as
        // well as to a pending one.
        std::map<std::string, model::VariableType, std::less<>> known = state.variable_types;
        // Holds pending variables only. Those from earlier calls can't be dropped here, so
        // references to them needn't be tracked.
        std::map<std::string, std::size_t, std::less<>> index;
        for (std::size_t i = 0; i < pending.size(); ++i) {
            known.emplace(pending[i].id, pending[i].resolved_type);
            index.emplace(pending[i].id, i);
        }
        // For each target id, the positions of the pending variables that alias it. A position is
        // listed twice if two modes alias the same target; the second visit then finds nothing
        // left to erase.
        std::map<std::string, std::vector<std::size_t>, std::less<>> referrers;
        std::vector<bool> dropped(pending.size(), false);
        std::vector<std::size_t> work;
        // Queues a variable once its last value is gone. The flag lets each position into the
        // queue at most once, which is what makes the loop below end.
        auto drop_if_empty = [&](std::size_t i) {
            if (dropped[i] || !pending[i].values.empty()) return;
            dropped[i] = true;
            work.push_back(i);
        };
        // First pass: erases aliases whose target is unknown or of another type, and records the
        // references that remain. Positions serve as handles, so `pending` must not be reordered
        // or shrunk until both passes are done.
        for (std::size_t i = 0; i < pending.size(); ++i) {
            model::Variable& v = pending[i];
            for (auto it = v.values.begin(); it != v.values.end();) {
                const auto* a = std::get_if<model::AliasValue>(&it->second);
                auto target = a ? known.find(a->value) : known.end();
                if (a && (target == known.end() || target->second != v.resolved_type)) {
                    // Erasing already yields the next entry, hence the continue past the
                    // increment.
                    it = v.values.erase(it);
                    removed = true;
                    continue;
                }
                // Recorded even if the target has been dropped already: its id stays in `known`,
                // and the queue is worked off only after this pass has seen all references.
                if (a && index.contains(a->value)) referrers[a->value].push_back(i);
                ++it;
            }
            drop_if_empty(i);
        }
        // Second pass. Take A aliasing B, and B aliasing an unknown id. The first pass keeps A's
        // alias, since B is known, but empties and queues B. Here B is taken off, A's alias to it
        // is erased, A is empty in turn, and A is queued and dropped too.
        while (!work.empty()) {
            const std::string gone = pending[work.back()].id;
            work.pop_back();
            auto refs = referrers.find(gone);
            if (refs == referrers.end()) continue;
            for (std::size_t i : refs->second) {
                // A dropped variable has no values left to erase and has been queued already.
                if (dropped[i]) continue;
                std::erase_if(pending[i].values, [&](const auto& entry) {
                    const auto* a = std::get_if<model::AliasValue>(&entry.second);
                    return a && a->value == gone;
                });
                removed = true;
                drop_if_empty(i);
            }
        }
        std::vector<model::Variable> kept;
        kept.reserve(pending.size());
        // Moves the survivors over in their old order, which the stable sort below keeps for
        // variables without a rank.
        for (std::size_t i = 0; i < pending.size(); ++i)
            if (!dropped[i]) kept.push_back(std::move(pending[i]));
        pending = std::move(kept);
    }
    if (removed)
        push_import_note(state.notes,
                         std::string(interface_text(
                             "variable aliases to variables that aren't in the variables JSON (or of another "
                             "type) were skipped")));
    // Gives each variable a value for every mode of its collection. The filler is the default
    // mode's value or, without one, the first stored value; it may be an alias, already checked
    // above.
    for (auto& v : pending) {
        // The lookup can't fail: v.collection was copied from a key of this map.
        const auto& modes = state.collection_modes.at(v.collection);
        auto fallback = v.values.find(modes.front());
        const model::VariableValue value =
            fallback != v.values.end() ? fallback->second : v.values.begin()->second;
        // Emplace leaves existing values alone and only fills gaps: with modes Light and Dark and
        // just Light = 8, Dark becomes 8.
        for (const std::string& m : modes)
            v.values.emplace(m, value);
        // Recorded only now, when the variable is sure to stay, so a layer can't be bound to one
        // that was dropped.
        state.variable_types.emplace(v.id, v.resolved_type);
    }
    const auto variable_numbers = order_numbers(*holder, "variableOrder");
    // Unlisted variables share the largest key and so follow the listed ones; the stable sort
    // keeps them in the order they were read.
    if (!variable_numbers.empty())
        std::stable_sort(pending.begin(), pending.end(),
                         [&](const model::Variable& a, const model::Variable& b) {
                             auto na = variable_numbers.find(a.id), nb = variable_numbers.find(b.id);
                             const std::size_t ka = na == variable_numbers.end() ? SIZE_MAX : na->second;
                             const std::size_t kb = nb == variable_numbers.end() ? SIZE_MAX : nb->second;
                             return ka < kb;
                         });
    const auto collection_numbers = order_numbers(*holder, "collectionOrder");
    if (!collection_numbers.empty()) {
        // Unlike the variables, this sorts the document's whole list, including collections that
        // were there before the call. With c1, c2, c3 and an order of just c2, the result is c2,
        // c1, c3.
        std::vector<model::Collection> list(vars.collections.begin(), vars.collections.end());
        std::stable_sort(list.begin(), list.end(),
                         [&](const model::Collection& a, const model::Collection& b) {
                             auto na = collection_numbers.find(a.id), nb = collection_numbers.find(b.id);
                             const std::size_t ka = na == collection_numbers.end() ? SIZE_MAX : na->second;
                             const std::size_t kb = nb == collection_numbers.end() ? SIZE_MAX : nb->second;
                             return ka < kb;
                         });
        vars.collections = {};
        for (auto& c : list)
            vars.collections.push_back(std::move(c));
    }
    // Appended after variables already in the document; only this call's variables were sorted.
    for (auto& v : pending)
        vars.variables.push_back(std::move(v));
}

// Keeps a collection and mode pair only if map_rest_variables recorded that collection and the
// mode is one of its own. Anything else, a value that isn't a string included, adds a note and is
// left out.
std::map<std::string, std::string> read_explicit_variable_modes(RestImportState& state, const json& node) {
    std::map<std::string, std::string> out;
    const json* modes = member(node, "explicitVariableModes");
    if (!modes || !modes->is_object()) return out;
    for (auto it = modes->begin(); it != modes->end(); ++it) {
        auto c = state.collection_modes.find(it.key());
        if (it->is_string() && c != state.collection_modes.end() &&
            std::find(c->second.begin(), c->second.end(), it->get<std::string>()) != c->second.end())
            out[it.key()] = it->get<std::string>();
        else
            push_import_note(
                state.notes,
                std::string(interface_text(
                    "variable modes of collections that aren't in the variables JSON were skipped")));
    }
    return out;
}

namespace {

// Takes the layer-side names, after "fills" has become "fill" and "itemSpacing" has become "gap".
// Names not listed are numbers, so "effects/0/radius" and "fontWeight" are numbers, while
// "fills/1/stops/0/color" is a colour by its ending.
model::VariableType binding_value_type(std::string_view name) {
    if (name == "fill" || name == "stroke" || name.ends_with("/color")) return model::VariableType::color;
    if (name == "visible") return model::VariableType::boolean;
    if (name == "characters" || name == "fontFamily" || name == "fontStyle")
        return model::VariableType::string;
    return model::VariableType::number;
}

// These names are the same in the JSON and on the layer, so one list serves both for reading
// bindings and for checking that the layer is text.
bool is_text_field(std::string_view name) {
    for (std::string_view f : {"fontSize", "fontStyle", "fontFamily", "fontWeight", "lineHeight",
                               "letterSpacing", "paragraphIndent", "paragraphSpacing"})
        if (f == name) return true;
    return false;
}

// Tells whether the layer can carry the binding at all. The combined names, such as
// "paddingHorizontal" and "cornerRadius", are listed because the check runs after the sides have
// been merged. Names without a rule here are accepted.
bool layer_has_binding_property(const model::Node& layer, std::string_view name) {
    static constexpr std::string_view kLayout[] = {
        "gap",           "crossGap",    "paddingTop",        "paddingRight",
        "paddingBottom", "paddingLeft", "paddingHorizontal", "paddingVertical"};
    static constexpr std::string_view kCorners[] = {"cornerRadius", "topLeftRadius", "topRightRadius",
                                                    "bottomLeftRadius", "bottomRightRadius"};
    if (std::find(std::begin(kLayout), std::end(kLayout), name) != std::end(kLayout))
        return layer.layout.has_value();
    if (std::find(std::begin(kCorners), std::end(kCorners), name) != std::end(kCorners))
        return rest_kind_has_corners(layer.kind);
    if (name == "characters" || is_text_field(name)) return model::is_kind<model::Text>(layer.kind);
    return true;
}

// Exactly one paint, and a solid one: the case where the short names "fill" and "stroke" are used
// instead of an indexed path.
bool only_solid(const std::vector<model::Paint>& paints) {
    return paints.size() == 1 && model::paint_is<model::SolidPaint>(paints[0].kind);
}

}  // namespace

// Collects pairs of property name and variable id from the several places the JSON keeps them,
// merges equal sides, then checks each pair and writes it to the layer. The layer's kind, layout,
// paints, effects and grids must be set beforehand, because the names chosen and the checks depend
// on them.
void map_rest_bound_variables(RestImportState& state, model::Node& layer, const json& node) {
    std::vector<std::pair<std::string, std::string>> list;
    // A set, so a property met many times on one layer gives a single note.
    std::set<std::string> unsupported;
    std::set<std::string> no_paint;  // a paint variable on a layer without that paint binds to nothing
    // JSON that isn't an alias is dropped here without a note, so callers can pass in whatever
    // they find.
    auto append = [&](std::string name, const json& v) {
        if (auto id = read_rest_alias_id(v)) list.emplace_back(std::move(name), *id);
    };
    if (const json* bound = member(node, "boundVariables"); bound && bound->is_object()) {
        static constexpr std::pair<std::string_view, std::string_view> kSame[] = {
            {"visible", "visible"},
            {"opacity", "opacity"},
            {"minWidth", "minWidth"},
            {"maxWidth", "maxWidth"},
            {"minHeight", "minHeight"},
            {"maxHeight", "maxHeight"},
            {"characters", "characters"},
            {"itemSpacing", "gap"},
            {"counterAxisSpacing", "crossGap"},
            {"paddingTop", "paddingTop"},
            {"paddingRight", "paddingRight"},
            {"paddingBottom", "paddingBottom"},
            {"paddingLeft", "paddingLeft"},
            {"strokeWeight", "strokeWeight"},
            {"strokeTopWeight", "strokeTopWeight"},
            {"strokeRightWeight", "strokeRightWeight"},
            {"strokeBottomWeight", "strokeBottomWeight"},
            {"strokeLeftWeight", "strokeLeftWeight"},
            {"topLeftRadius", "topLeftRadius"},
            {"topRightRadius", "topRightRadius"},
            {"bottomLeftRadius", "bottomLeftRadius"},
            {"bottomRightRadius", "bottomRightRadius"},
        };
        for (auto it = bound->begin(); it != bound->end(); ++it) {
            const std::string& k = it.key();
            bool known = false;
            for (const auto& [rest, name] : kSame)
                if (rest == k) {
                    append(std::string(name), *it);
                    known = true;
                }
            // Keys from the table are done; the branches below handle those that need unpacking or
            // a look at the layer.
            if (known) continue;
            if (k == "componentProperties") {
                // Instances are frames until the components are settled; one left a frame keeps none.
                if (const std::string* type = text_of(node, "type");
                    it->is_object() && type && *type == "INSTANCE")
                    for (auto p = it->begin(); p != it->end(); ++p)
                        append("componentProperties/" + cut_200(p.key()), *p);
            } else if (k == "size") {
                if (it->is_object()) {
                    if (const json* x = member(*it, "x")) append("width", *x);
                    if (const json* y = member(*it, "y")) append("height", *y);
                }
            } else if (k == "rectangleCornerRadii") {
                // Another form of the four corner bindings. They get the same names as the direct
                // fields, so the merge into "cornerRadius" works for either form.
                static constexpr std::pair<std::string_view, std::string_view> kCorners[] = {
                    {"RECTANGLE_TOP_LEFT_CORNER_RADIUS", "topLeftRadius"},
                    {"RECTANGLE_TOP_RIGHT_CORNER_RADIUS", "topRightRadius"},
                    {"RECTANGLE_BOTTOM_LEFT_CORNER_RADIUS", "bottomLeftRadius"},
                    {"RECTANGLE_BOTTOM_RIGHT_CORNER_RADIUS", "bottomRightRadius"}};
                if (it->is_object())
                    for (const auto& [rest, name] : kCorners)
                        if (const json* v = member(*it, rest)) append(std::string(name), *v);
            } else if (is_text_field(k)) {
                append(k, *it);
            } else if (k == "fills" || k == "strokes") {
                const auto& paints = k == "fills" ? layer.fills : layer.strokes;
                // Only the first element is looked at, as this list can bind just a single solid
                // paint. With several paints or another kind it is reported as unsupported, and
                // with no paint as having nothing to bind to.
                if (it->is_array() && !it->empty() && read_rest_alias_id((*it)[0])) {
                    if (only_solid(paints))
                        append(k == "fills" ? "fill" : "stroke", (*it)[0]);
                    else if (paints.empty())
                        no_paint.insert(k);
                    else
                        unsupported.insert(k);
                }
            } else {
                unsupported.insert(k);
            }
        }
    }
    // Aliases kept on the paints themselves. They say which paint and which gradient stop they
    // belong to, so they can bind where the list above can't.
    for (std::string_view key : {"fills", "strokes"}) {
        const json* rest = member(node, key);
        if (!rest || !rest->is_array()) continue;
        const auto& paints = key == "fills" ? layer.fills : layer.strokes;
        const std::size_t n = std::min<std::size_t>(rest->size(), 256);
        // Equal counts are what lets index i in the JSON stand for paint i of the layer. If the
        // JSON has three paints and the layer two, an index could name the wrong paint, so indexed
        // bindings aren't made.
        const bool agree = n == paints.size();
        const std::string shortname = key == "fills" ? "fill" : "stroke";
        for (std::size_t i = 0; i < n; ++i) {
            const json& p = (*rest)[i];
            if (agree)
                if (const auto* g = model::paint_if<model::Gradient>(&paints[i].kind))
                    if (const json* stops = member(p, "gradientStops"); stops && stops->is_array())
                        for (std::size_t j = 0; j < g->stops.size() && j < stops->size() && j < 256; ++j)
                            if (const json* b = member((*stops)[j], "boundVariables"))
                                if (const json* c = member(*b, "color"))
                                    append(fmt::format("{}/{}/stops/{}/color", key, i, j), *c);
            const json* b = member(p, "boundVariables");
            const json* c = b ? member(*b, "color") : nullptr;
            if (!c || !read_rest_alias_id(*c)) continue;
            if (i == 0 && only_solid(paints)) {
                // The paint's own alias replaces one taken from the layer's list, so the short
                // name appears once.
                std::erase_if(list, [&](const auto& e) { return e.first == shortname; });
                append(shortname, *c);
            } else if (!agree || i >= paints.size() || !model::paint_is<model::SolidPaint>(paints[i].kind)) {
                // Reached when the index can't be matched to a paint of the layer, or when that
                // paint isn't solid and so has no single colour to bind.
                unsupported.insert(std::string(key));
            } else {
                // For the second of two solid fills the name is "fills/1/color".
                append(fmt::format("{}/{}/color", key, i), *c);
            }
        }
    }
    // Effects and grids: only when the file's list matches the layer's, element for element.
    struct Group {
        // One list of the layer: its JSON key, the number of elements the layer has, and pairs of
        // JSON field and layer field name.
        std::string_view key;
        std::size_t count;
        std::initializer_list<std::pair<std::string_view, std::string_view>> fields;
    };
    const Group groups[] = {
        {"effects",
         layer.effects.size(),
         {{"color", "color"},
          {"radius", "radius"},
          {"spread", "spread"},
          {"offsetX", "offsetX"},
          {"offsetY", "offsetY"},
          {"startRadius", "startRadius"}}},
        {"layoutGrids",
         layer.grids().size(),
         {{"sectionSize", "size"}, {"count", "count"}, {"gutterSize", "gutter"}, {"offset", "offset"}}},
    };
    for (const Group& g : groups) {
        const json* rest = member(node, g.key);
        if (!rest || !rest->is_array()) continue;
        const std::size_t n = std::min<std::size_t>(rest->size(), 256);
        if (n != g.count) continue;
        for (std::size_t i = 0; i < n; ++i) {
            const json* b = member((*rest)[i], "boundVariables");
            if (!b || !b->is_object()) continue;
            for (auto it = b->begin(); it != b->end(); ++it) {
                auto field = std::find_if(g.fields.begin(), g.fields.end(),
                                          [&](const auto& f) { return f.first == it.key(); });
                // The note names the whole list rather than the field, so several unknown fields
                // give one note.
                if (field == g.fields.end()) {
                    unsupported.insert(std::string(g.key));
                    continue;
                }
                // The layer's field name goes into the path: "sectionSize" of the first grid
                // becomes "layoutGrids/0/size".
                append(fmt::format("{}/{}/{}", g.key, i, field->second), *it);
            }
        }
    }
    if (model::is_kind<model::Text>(layer.kind))
        if (const json* style = member(node, "style"))
            if (const json* bound = member(*style, "boundVariables"); bound && bound->is_object())
                for (auto it = bound->begin(); it != bound->end(); ++it) {
                    if (!is_text_field(it.key())) {
                        unsupported.insert(it.key());
                        continue;
                    }
                    // A binding already found on the layer itself wins over the one in its style.
                    if (std::none_of(list.begin(), list.end(),
                                     [&](const auto& e) { return e.first == it.key(); }))
                        append(it.key(), *it);
                }
    for (const std::string& name : no_paint)
        push_import_note(state.notes, fmt::format(kNoteBoundVariableNoPaint, fmt::arg("property", name)));
    for (const std::string& name : unsupported)
        push_import_note(state.notes,
                         fmt::format(kNoteBoundVariableUnsupported, fmt::arg("property", cut_200(name))));
    // Replaces several entries by one if all the names are present with the same id; otherwise the
    // list stays as it was. Left and right padding both on v1 become "paddingHorizontal" on v1,
    // while v1 and v2 stay two entries.
    auto combine = [&](std::initializer_list<std::string_view> names, std::string combined) {
        std::optional<std::string> id;
        for (std::string_view n : names) {
            auto it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.first == n; });
            if (it == list.end() || (id && *id != it->second)) return;
            id = it->second;
        }
        // Nothing is erased until all names have passed, so a failed merge can't lose a binding.
        std::erase_if(list, [&](const auto& e) {
            return std::find(names.begin(), names.end(), e.first) != names.end();
        });
        list.emplace_back(std::move(combined), *id);
    };
    // Has to come after all the sources are read, or a side found later would be missed, and
    // before the loop below, which writes the final names to the layer.
    combine({"topLeftRadius", "topRightRadius", "bottomLeftRadius", "bottomRightRadius"}, "cornerRadius");
    combine({"paddingLeft", "paddingRight"}, "paddingHorizontal");
    combine({"paddingTop", "paddingBottom"}, "paddingVertical");
    // Each pair passes three checks in turn: the layer has the property, the variable is known,
    // and its type fits. A failure adds a note and skips just that pair.
    for (auto& [name, id] : list) {
        if (!layer_has_binding_property(layer, name)) {
            push_import_note(state.notes,
                             std::string(interface_text(
                                 "variable bindings to properties the layer doesn't have were skipped")));
            continue;
        }
        auto type = state.variable_types.find(id);
        if (type != state.variable_types.end()) {
            // A property value's binding takes the variable type of the property: boolean or text.
            const bool property = name.starts_with("componentProperties/");
            // A component property's own type isn't looked up here, so either of the two types is
            // accepted for it; other names need exactly the type from binding_value_type.
            if (property ? type->second != model::VariableType::boolean &&
                               type->second != model::VariableType::string
                         : type->second != binding_value_type(name))
                push_import_note(
                    state.notes,
                    std::string(interface_text(
                        "variable bindings whose variable type doesn't fit the property were skipped")));
            else
                (*layer.bound)[name] = id;
        } else if (state.variable_types.empty()) {
            // With no variable known at all, the likely cause is that no definitions were passed
            // in, so the note says how to supply them. The branch below is for a single id missing
            // among known ones.
            push_import_note(
                state.notes,
                std::string(interface_text(
                    "variable bindings were skipped: the file JSON has no variable definitions (pass the "
                    "local "
                    "variables JSON as `variables`, or embed its `meta` next to the file JSON)")));
        } else {
            push_import_note(state.notes,
                             std::string(interface_text("variable bindings to variables that aren't in the "
                                                        "variables JSON (library variables) were "
                                                        "skipped")));
        }
    }
    // Independent of the bindings: a layer without any can still set modes.
    for (auto& [collection, mode] : read_explicit_variable_modes(state, node))
        (*layer.var_modes)[collection] = mode;
}

}  // namespace brendosta::format::rest
