/*
 * Turns the inspection records into JSON objects, one function for each record, with a section
 * calling the row writer for its rows. Enum values are written as names, so readers do not depend
 * on their numbers.
 */
#include "engine/dev/inspect_reports.h"

#include <cstddef>

#include "engine/values/json_values.h"

namespace brendosta::engine {

json::Json inspect_row_to_value(const InspectRow& row) {
    json::Json o = json::Json::object();
    o["label"] = row.label;
    o["value"] = row.value;
    if (row.color) o["color"] = *row.color;
    if (row.token) o["token"] = *row.token;
    return o;
}

json::Json inspect_section_to_value(const InspectSection& section) {
    json::Json rows = json::Json::array();
    for (const InspectRow& row : section.rows)
        rows.push_back(inspect_row_to_value(row));
    json::Json o = json::Json::object();
    o["title"] = section.title;
    o["rows"] = std::move(rows);
    return o;
}

json::Json asset_entry_to_value(const AssetEntry& entry) {
    json::Json o = json::Json::object();
    o["id"] = json::json_uint(entry.id);
    o["name"] = entry.name;
    // The enum value is the index into the table, so `kAssetKindNames` must keep the order of
    // `AssetKind`: `icon` is 1 and gives "icon".
    o["kind"] = std::string(kAssetKindNames[static_cast<std::size_t>(entry.kind)]);
    o["exports"] = texts_to_json(entry.exports);
    return o;
}

json::Json ready_for_dev_entry_to_value(const ReadyForDevEntry& entry) {
    json::Json o = json::Json::object();
    o["id"] = json::json_uint(entry.id);
    o["name"] = entry.name;
    o["page"] = json::json_uint(entry.page);
    // The same rule ties `kDevStatusNames` to the order of `DevStatus`.
    o["status"] = std::string(model::kDevStatusNames[static_cast<std::size_t>(entry.status)]);
    return o;
}

json::Json preedit_to_value(const std::optional<PreeditText>& preedit) {
    // Null differs from an object with empty text, which a present but empty preedit gives.
    if (!preedit) return nullptr;
    json::Json o = json::Json::object();
    o["text"] = preedit->text;
    o["cursor"] = json::json_uint(preedit->cursor);
    return o;
}

}  // namespace brendosta::engine
