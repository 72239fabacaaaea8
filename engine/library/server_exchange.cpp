/*
 * Turns team-library requests and replies into JSON and back. Each body is an object with one
 * member whose name gives the kind, so the writers and readers mirror each other and a field
 * renamed in one must be renamed in the other. The readers go through small helpers that return
 * nothing for a missing or mistyped member. One such gap makes the reader refuse the whole reply.
 * Nothing is kept between calls.
 */
#include "engine/library/server_exchange.h"

#include "base/base64.h"
#include "engine/library/server.h"
#include "engine/live/live_link.h"
#include "engine/values/text_cutting.h"

namespace brendosta::engine {

using json::Json;

namespace {

constexpr std::string_view kUnreadable = "the server's answer couldn't be read";

// One text stands for every malformed reply, so a caller learns that reading failed but not which
// member caused it. Returning the error alone lets both readers use it, whatever type they yield
// on success.
tl::unexpected<std::string> unreadable() {
    return tl::unexpected(std::string(kUnreadable));
}

// The one member of a reply object, its name and value.
std::optional<std::pair<std::string, const Json*>> only_member(const Json& body) {
    // An empty object and one with two members are both refused, since neither names a single
    // kind.
    if (!body.is_object() || body.size() != 1) return std::nullopt;
    auto it = body.begin();
    // The value has to be an object because the readers call `find` on it without checking its
    // type again.
    if (!it->is_object()) return std::nullopt;
    // The pointer leads into `body`, so the pair may be used only while `body` lives.
    return std::pair<std::string, const Json*>{it.key(), &*it};
}

// A number may be stored as signed or unsigned; a signed 5 is accepted as 5, while -1, 2.5 and the
// text "5" give nothing.
std::optional<std::uint64_t> whole_value(const Json& v) {
    if (v.is_number_unsigned()) return v.get<std::uint64_t>();
    if (v.is_number_integer() && v.get<std::int64_t>() >= 0) return v.get<std::uint64_t>();
    return std::nullopt;
}

// A missing member and one that isn't a whole number look the same to the caller. `o` must be an
// object.
std::optional<std::uint64_t> whole(const Json& o, std::string_view key) {
    auto it = o.find(key);
    if (it == o.end()) return std::nullopt;
    return whole_value(*it);
}

std::optional<std::string> text(const Json& o, std::string_view key) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::optional<std::string> archive(const Json& o) {
    auto coded = text(o, "archive");
    // Bounds the decoded size before any decoding is done: four coded characters carry three
    // bytes, so 8 characters count as 6. Dividing before multiplying keeps the product from
    // overflowing.
    if (!coded || coded->size() / 4 * 3 > kMaxReplyArchiveBytes) return std::nullopt;
    return base::base64_decode(*coded);
}

// Reads one entry of the usage list. A single bad pair discards the entry, and with it the whole
// reply.
std::optional<FileUsage> file_usage(const Json& f) {
    if (!f.is_object()) return std::nullopt;
    auto name = text(f, "file");
    auto updated = whole(f, "updated");
    auto list = f.find("components");
    // The order matters: the list's size is asked only once it is known to exist and to be an
    // array.
    if (!name || !updated || list == f.end() || !list->is_array() || list->size() > kMaxUsageComponents)
        return std::nullopt;
    FileUsage out;
    out.usage.file = take_printable_chars(*name, kMaxOnlineNameChars);
    out.updated = *updated;
    for (const Json& pair : *list) {
        // A pair is exactly an id and a count, so [12, 3] means component 12 with count 3. Pairs
        // keep their order, and a repeated id isn't merged.
        if (!pair.is_array() || pair.size() != 2) return std::nullopt;
        auto id = whole_value(pair[0]);
        auto n = whole_value(pair[1]);
        if (!id || !n) return std::nullopt;
        out.usage.components.emplace_back(*id, *n);
    }
    return out;
}

}  // namespace

Json library_fetch_body(std::optional<std::uint64_t> since) {
    // The member is written even without a version, as null, which keeps "no version yet" apart
    // from version 0.
    return Json{{"fetch", Json{{"since", since ? json::json_uint(*since) : Json(nullptr)}}}};
}

Json library_upload_body(std::string_view bytes) {
    return Json{{"upload", Json{{"archive", base::base64_encode(bytes)}}}};
}

Json library_usage_body() {
    return Json{{"usage", Json::object()}};
}

Json keep_file_body(const std::optional<std::string>& key, std::string_view name, std::string_view bytes) {
    Json o = Json::object();
    o["archive"] = base::base64_encode(bytes);
    // A missing key travels as null rather than being left out or sent as an empty text.
    o["key"] = key ? Json(*key) : Json(nullptr);
    o["name"] = std::string(name);
    return Json{{"keep", std::move(o)}};
}

Json library_reply_to_json(const LibraryReply& reply) {
    using namespace library_reply;
    // `if constexpr` compiles just the matching branch for each alternative, since the reply types
    // don't share the same fields. The last branch takes whatever isn't named above it, so a new
    // kind without a `reason` stops compiling there.
    return std::visit(
        [](const auto& r) -> Json {
            using T = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<T, Ready>) {
                return Json{{"ready", Json{{"access", r.access == LibraryAccess::Edit ? "edit" : "view"}}}};
            } else if constexpr (std::is_same_v<T, Library>) {
                // Views the archive's bytes as characters for the encoder without copying them.
                const std::string_view bytes(reinterpret_cast<const char*>(r.archive.data()),
                                             r.archive.size());
                return Json{{"library", Json{{"archive", base::base64_encode(bytes)},
                                             {"version", json::json_uint(r.version)}}}};
            } else if constexpr (std::is_same_v<T, Unchanged>) {
                return Json{{"unchanged", Json{{"version", json::json_uint(r.version)}}}};
            } else if constexpr (std::is_same_v<T, Empty>) {
                return Json{{"empty", Json::object()}};
            } else if constexpr (std::is_same_v<T, Published>) {
                return Json{{"published", Json{{"version", json::json_uint(r.version)}}}};
            } else if constexpr (std::is_same_v<T, Usage>) {
                Json files = Json::array();
                for (const FileUsage& f : r.files) {
                    Json components = Json::array();
                    for (const auto& [id, n] : f.usage.components)
                        components.push_back(Json::array({json::json_uint(id), json::json_uint(n)}));
                    files.push_back(Json{{"components", std::move(components)},
                                         {"file", f.usage.file},
                                         {"updated", json::json_uint(f.updated)}});
                }
                return Json{{"usage", Json{{"files", std::move(files)}}}};
            } else {
                return Json{{"failed", Json{{"reason", r.reason}}}};
            }
        },
        reply);
}

tl::expected<LibraryReply, std::string> library_reply_from_json(const Json& body) {
    using namespace library_reply;
    auto member = only_member(body);
    if (!member) return unreadable();
    const auto& [name, v] = *member;
    if (name == "ready") {
        auto access = text(*v, "access");
        // A missing or non-text access equals neither word and falls through to the error, as does
        // a word unknown here.
        if (access == "edit") return Ready{LibraryAccess::Edit};
        if (access == "view") return Ready{LibraryAccess::View};
        return unreadable();
    }
    if (name == "library") {
        auto version = whole(*v, "version");
        auto bytes = archive(*v);
        if (!version || !bytes) return unreadable();
        return Library{*version, std::vector<std::uint8_t>(bytes->begin(), bytes->end())};
    }
    if (name == "unchanged" || name == "published") {
        auto version = whole(*v, "version");
        if (!version) return unreadable();
        if (name == "unchanged") return Unchanged{*version};
        return Published{*version};
    }
    // The object's content isn't looked at, so extra members don't matter.
    if (name == "empty") return Empty{};
    if (name == "usage") {
        auto list = v->find("files");
        if (list == v->end() || !list->is_array() || list->size() > kMaxUsageFiles) return unreadable();
        Usage out;
        for (const Json& f : *list) {
            auto usage = file_usage(f);
            if (!usage) return unreadable();
            out.files.push_back(std::move(*usage));
        }
        return out;
    }
    if (name == "failed") {
        auto reason = text(*v, "reason");
        if (!reason) return unreadable();
        // The reason is text from the server, so it is filtered and held to a length before it is
        // passed on.
        return Failed{take_printable_chars(*reason, kMaxReasonChars)};
    }
    return unreadable();
}

Json keep_reply_to_json(const KeepReply& reply) {
    if (const auto* kept = std::get_if<KeptFile>(&reply))
        return Json{{"kept", Json{{"edit", kept->edit}, {"file", kept->file}, {"view", kept->view}}}};
    return Json{{"failed", Json{{"reason", std::get<KeepRefused>(reply).reason}}}};
}

// Accepts a kept file only with all three links present as texts.
tl::expected<KeepReply, std::string> keep_reply_from_json(const Json& body) {
    auto member = only_member(body);
    if (!member) return unreadable();
    const auto& [name, v] = *member;
    if (name == "kept") {
        auto file = text(*v, "file");
        auto edit = text(*v, "edit");
        auto view = text(*v, "view");
        // Links over the limit are refused rather than shortened, as a cut link would lead
        // elsewhere. Only `edit` must be non-empty; an empty `file` or `view` is let through.
        if (!file || !edit || !view || file->size() > kMaxLinkBytes || edit->size() > kMaxLinkBytes ||
            view->size() > kMaxLinkBytes || edit->empty())
            return unreadable();
        return KeptFile{*file, *edit, *view};
    }
    if (name == "failed") {
        auto reason = text(*v, "reason");
        if (!reason) return unreadable();
        return KeepRefused{take_printable_chars(*reason, kMaxReasonChars)};
    }
    return unreadable();
}

}  // namespace brendosta::engine
