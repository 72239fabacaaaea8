// The component suite of `perf`: a synthetic design system in heavy use, with edits of main components
// that every copy must follow, instance operations, and undo and redo of them.

#include <cmath>

#include <fmt/format.h>

#include "apps/brendosta-cli/fixtures.h"
#include "apps/brendosta-cli/perf.h"
#include "apps/brendosta-cli/perf_folder.h"
#include "engine/canvas/drop_placement.h"
#include "engine/history.h"
#include "engine/library/import.h"
#include "engine/library/library_cache.h"
#include "engine/sync.h"
#include "engine/synthetic_ds/design_documents.h"
#include "json/json_type.h"
#include "model/node_geometry.h"
#include "model/tree.h"
#include "platform/private_folders.h"

namespace brendosta::cli {
namespace {

using synthetic_ds::SyntheticDesignSystem;

// Used for the document edited in place and for the published library alike, so both halves of the
// suite work on a design system built from the same options.
const synthetic_ds::SyntheticOptions kOptions{160, 3, 4, 3, 2};

// Layer names from an instance downwards, for find_by_name_path. An instance in which the path
// leads nowhere is passed over, so a path also selects which instances can be measured.
constexpr std::string_view kCardPath[] = {"Footer button", "Icon", "Glyph"};
constexpr std::string_view kNavPath[] = {"Profile"};
constexpr std::string_view kButtonPath[] = {"Icon", "Glyph"};
constexpr std::string_view kLabelPath[] = {"Label"};

json::Json id_list(NodeId id) {
    return json::Json::array({id});
}

// Neighbouring runs get different colours, so each one sets a fill other than the one the run
// before left: 0 gives #FF0000, 1 gives #00AA00, 2 gives #FF0000 again.
std::string run_colour(std::size_t k) {
    return k % 2 == 0 ? "#FF0000" : "#00AA00";
}

// JSON has no NaN or infinity, so such a coordinate is sent as null.
json::Json coordinate(double v) {
    return std::isfinite(v) ? json::Json(v) : json::Json(nullptr);
}

}  // namespace

// The first listed instance of a variant of the set from which the path reaches a layer.
std::optional<std::pair<NodeId, NodeId>> find_instance_of_set(const model::Document& doc,
                                                              std::span<const NodeId> instances, NodeId set,
                                                              std::span<const std::string_view> path) {
    for (NodeId id : instances) {
        const model::Node* n = doc.nodes.find(id);
        if (!n) continue;
        const auto* inst = std::get_if<model::Instance>(&n->kind);
        if (!inst) continue;
        // An instance points at its main component, and a variant's main has the set as its
        // parent. The link is followed in that direction, so a main outside any set, or in another
        // set, drops out here.
        const model::Node* main = doc.nodes.find(inst->component);
        if (!main || !main->parent || *main->parent != set) continue;
        // The id passed as the set is checked too: its node must exist and be a ComponentSet.
        const model::Node* parent = doc.nodes.find(*main->parent);
        if (!parent || !model::is_kind<model::ComponentSet>(parent->kind)) continue;
        if (auto reached = synthetic_ds::find_by_name_path(doc, id, path)) return std::pair{id, *reached};
    }
    return std::nullopt;
}

namespace {

std::optional<geom::Point> swap_target(const model::Document& doc, NodeId page, NodeId button,
                                       std::span<const NodeId> instances, NodeId button_set) {
    // The button already found is tried first, then every placed button instance in list order.
    // The first button is in that list as well, so it may be tried twice, which only repeats the
    // same test.
    std::vector<NodeId> candidates = {button};
    for (NodeId id : instances) {
        // A list of one turns find_instance_of_set into a yes or no question about this instance.
        const NodeId one[] = {id};
        if (find_instance_of_set(doc, one, button_set, kButtonPath)) candidates.push_back(id);
    }
    for (NodeId id : candidates) {
        const auto b = model::node_page_bounds(doc, id);
        if (!b) continue;
        // Bounds from 10 to 30 across and 40 to 60 down give the point (20, 50). It is used only
        // if placement_parent_at finds a parent there; otherwise the next candidate is tried.
        const geom::Point centre{(b->x0 + b->x1) / 2, (b->y0 + b->y1) / 2};
        if (engine::placement::placement_parent_at(doc, page, centre.x, centre.y, std::nullopt, std::nullopt))
            return centre;
    }
    return std::nullopt;
}

std::vector<NodeId> design_system_component_ids(const SyntheticDesignSystem& ds) {
    // The sets are listed by their own ids, not by those of their variants, after all the icons.
    std::vector<NodeId> ids = ds.icons;
    ids.insert(ids.end(), {ds.button_set, ds.input_set, ds.card_set, ds.nav_set, ds.badge_set});
    return ids;
}

SyntheticDesignSystem remap_design_system(const SyntheticDesignSystem& ds, const model::IdMap& map) {
    auto local = [&map](NodeId id) {
        auto it = map.find(id);
        // An id the import did not map is kept as it is.
        return it != map.end() ? it->second : id;
    };
    // Everything but the icons and the five sets is copied unchanged, theme_collection included,
    // so the caller has to translate that one itself.
    SyntheticDesignSystem out = ds;
    for (NodeId& id : out.icons)
        id = local(id);
    // The loop goes over pointers so that it writes to the fields of `out` and not to copies of
    // their values.
    for (NodeId* id : {&out.button_set, &out.input_set, &out.card_set, &out.nav_set, &out.badge_set})
        *id = local(*id);
    return out;
}

// Removes the folder and everything in it however the exchange ends.
struct FolderRemoval {
    std::string path;
    ~FolderRemoval() { (void)platform::remove_tree(path); }
};

// Publishing the design system as a team library, a consumer that uses it, a second publication and the
// consumer's check and acceptance of the updates.
template <class Record>
PerfResult<void> library_exchange(PerfRun& run, Record& record, std::uint64_t n) {
    // `record` is bound to the calling suite's table and column, so these rows follow its own rows
    // there.
    auto folder = make_perf_folder(platform::temporary_folder());
    if (!folder) return tl::unexpected(std::move(folder.error()));
    // Declared before the sessions and the library cache, so it is destroyed after them: the
    // folder goes last, on the error returns too.
    const FolderRemoval removal{*folder};
    const std::string path = *folder + "/design-system.pelto";

    auto library_doc = synthetic_ds::build_design_system_document(kOptions);
    if (!library_doc) return tl::unexpected(std::move(library_doc.error()));
    const SyntheticDesignSystem library_ds = library_doc->ds;
    engine::Session publisher = engine::session_with_document(std::move(library_doc->document));
    publisher.registry = run.registry;
    record("publish the library",
           time_command(run, publisher, "library.publish", json::Json::object(), false));
    // Saved after the publication because the consumer loads the library from this file, not from
    // the publisher's session.
    run_measured(run, publisher, "file.saveAs", json::Json{{"path", path}});

    engine::LibraryCache cache;
    auto library = engine::load_library(cache, path, engine::kLibraryFileLimit);
    if (!library) return tl::unexpected(library.error().text());
    const model::LibraryManifest& manifest = (*library)->manifest;

    model::Document consumer = model::new_document("Consumer");
    model::add_page(consumer, "Page 1");
    // The entry holds the version as it was loaded now, before the second publication further
    // down.
    model::libraries_mut(consumer).enabled.push_back({manifest.id, manifest.name, path, manifest.version});
    auto ids = engine::import_library_components(consumer, **library, design_system_component_ids(library_ds),
                                                 false);
    if (!ids) return tl::unexpected(ids.error().text());
    // Translates the library's ids into those the imported components have in the consumer, since
    // the screens are built from the consumer's own copies.
    SyntheticDesignSystem consumer_ds = remap_design_system(library_ds, *ids);
    // Cleared first, so that without a matching import the field stays empty instead of naming a
    // collection of the library's document. In the records, `key` is the library's id and `local`
    // the consumer's.
    consumer_ds.theme_collection.clear();
    for (const model::ImportedRecord& r : consumer.libraries->collections) {
        if (r.key == library_ds.theme_collection) {
            consumer_ds.theme_collection = r.local;
            break;
        }
    }
    // The consumer is changed directly, before it has a session to run commands in, so the sync is
    // called by hand: here after the import and again once the screens stand on the imported
    // components.
    engine::sync_document_after_edit(consumer, model::Document{});
    auto screens = synthetic_ds::build_synthetic_screens(consumer, consumer_ds, n);
    if (!screens) return tl::unexpected(std::move(screens.error()));
    engine::sync_document_after_edit(consumer, model::Document{});
    engine::Session user = engine::session_with_document(std::move(consumer));
    user.registry = run.registry;

    auto publisher_tab = engine::current_tab(publisher);
    if (!publisher_tab) return tl::unexpected(publisher_tab.error().text());
    // A reference into the publisher's open document. The glyph and label are taken from it as
    // ids, and the node pointers are last used before the edits below begin.
    const model::Document& published = *(*publisher_tab)->document;
    const model::Node* icon = library_ds.icons.empty() ? nullptr : published.nodes.find(library_ds.icons[0]);
    if (icon == nullptr || icon->children.empty()) return tl::unexpected(std::string("no glyph"));
    const NodeId glyph = icon->children.front();
    const model::Node* set = published.nodes.find(library_ds.button_set);
    // The label of the set's first variant is enough here, as the edit only has to give the second
    // publication a changed text layer.
    const std::optional<NodeId> label =
        set && !set->children.empty()
            ? synthetic_ds::find_by_name_path(published, set->children.front(), kLabelPath)
            : std::nullopt;
    if (!label) return tl::unexpected(std::string("no label"));
    // Two changes, one to an icon and one to a button, make the second publication differ from the
    // first. They are not timed, but a failure still sets the flag that fails the whole run.
    run_measured(run, publisher, "node.set",
                 json::Json{{"ids", id_list(glyph)}, {"props", {{"cornerRadius", 4}}}});
    run_measured(run, publisher, "node.set",
                 json::Json{{"ids", id_list(*label)}, {"props", {{"fontSize", 16}}}});
    run_measured(run, publisher, "library.publish", json::Json::object());
    // Saved again after publishing, so that the file the consumer's library entry points at holds
    // the second publication.
    run_measured(run, publisher, "file.save", json::Json::object());

    // The check is timed before the updates are accepted, while they are still pending. Neither is
    // undone, because nothing uses this session afterwards.
    record("check library updates", time_command(run, user, "library.updates", json::Json::object(), false));
    record("accept library updates (overrides kept)",
           time_command(run, user, "library.acceptUpdates", json::Json::object(), false));
    return {};
}

}  // namespace

// Builds one document, counts what depends on its first icon, then hands it to a session and times
// commands there in a fixed order: edits of mains, operations on instances, undo and redo. The
// order matters, because the edits of mains and the variant switches stay in the history and feed
// the undo measurement, while the other operations are undone at once. The library exchange comes
// last, with sessions of its own.
PerfResult<void> perf_component_suite(PerfRun& run, PerfTable& table, std::size_t c, std::uint64_t n) {
    auto record = [&](std::string_view label, double v) { record_perf_value(table, c, label, v); };
    const double nan = std::nan("");

    const auto start = std::chrono::steady_clock::now();
    auto built = synthetic_ds::build_design_system_in_use_document(kOptions, n);
    // Read before the result is checked, so the time covers the build alone.
    const double build_ms = elapsed_ms(start, std::chrono::steady_clock::now());
    if (!built) return tl::unexpected(std::move(built.error()));
    record("build design system + instances (like open)", build_ms);
    const SyntheticDesignSystem ds = built->ds;
    const std::vector<NodeId> placed = built->instances;
    model::Document doc = std::move(built->document);
    // A count, not a time. It shares the table's number format, so 1200 layers print as 1200.00.
    record("layers in the file", static_cast<double>(doc.nodes.size()));

    if (ds.icons.empty()) return tl::unexpected(std::string("no icons"));
    const model::Node* icon = doc.nodes.find(ds.icons[0]);
    if (!icon || icon->children.empty()) return tl::unexpected(std::string("no glyph"));
    // Kept as an id because `icon` points into `doc`, which is moved into the session further
    // down.
    const NodeId glyph = icon->children.front();
    record("instances of the edited icon main (nested included)",
           static_cast<double>(count_instances_of(doc, ds.icons[0])));
    record("layers following the edited glyph (all depths)",
           static_cast<double>(count_instances_following(doc, glyph)));

    if (placed.empty()) return tl::unexpected(std::string("no instances"));
    // Looked up while `doc` is still here. The tab is then set to this page, and swap_target later
    // searches for its drop point on the tab's page.
    const auto page = model::page_of_node(doc, placed.front());
    if (!page) return tl::unexpected(std::string("no page"));
    engine::Session s = engine::session_with_document(std::move(doc));
    s.registry = run.registry;
    auto tab = engine::current_tab(s);
    if (!tab) return tl::unexpected(tab.error().text());
    (*tab)->page = *page;

    // Sets the fill's variable to null, untimed, before the runs below give the glyph plain
    // colours.
    run_measured(run, s, "variable.bind",
                 json::Json{{"ids", id_list(glyph)}, {"field", "fill"}, {"variable", nullptr}});
    // The five runs set red, green, red, green, red, and none is undone. The mean is therefore
    // over edits that each start from the result of the one before.
    record("edit deep main: icon colour (all copies follow)", mean_ms(5, [&](std::size_t k) {
               run_measured(run, s, "node.set",
                            json::Json{{"ids", id_list(glyph)}, {"props", {{"fill", run_colour(k)}}}});
           }));
    record("edit deep main: icon glyph size", mean_ms(5, [&](std::size_t k) {
               run_measured(
                   run, s, "node.set",
                   json::Json{{"ids", id_list(glyph)}, {"props", {{"width", k % 2 == 0 ? 14 : 16}}}});
           }));
    // The undo is inside the measured work, unlike in time_command, so this row is the cost of
    // adding the layer and taking it back. It also lets each run start from an icon without the
    // extra layer.
    record("edit deep main: add a layer to the icon", mean_ms(3, [&](std::size_t) {
               run_measured(
                   run, s, "shape.rectangle",
                   json::Json{{"x", 1}, {"y", 1}, {"width", 2}, {"height", 2}, {"parent", ds.icons[0]}});
               (void)engine::session_undo(s);
           }));

    // Lookups work on a copy, so that node pointers and bounds do not depend on the session's
    // document while commands change it. The copies are made outside the measured times.
    auto document_copy = [&]() -> PerfResult<model::Document> {
        auto t = engine::current_tab(s);
        if (!t) return tl::unexpected(t.error().text());
        return model::Document(*(*t)->document);
    };

    std::vector<NodeId> labels;
    {
        // This copy lives only in the block; the label ids are all that is kept of it.
        auto copy = document_copy();
        if (!copy) return tl::unexpected(std::move(copy.error()));
        const model::Node* set = copy->nodes.find(ds.button_set);
        // Sums the followers over one label per variant. Without the set it stays 0 and the list
        // of labels stays empty.
        double followers = 0;
        if (set)
            for (NodeId v : set->children)
                if (auto label = synthetic_ds::find_by_name_path(*copy, v, kLabelPath)) {
                    labels.push_back(*label);
                    followers += static_cast<double>(count_instances_following(*copy, *label));
                }
        // The 72 here and in the next row is fixed text, not labels.size(), so it has to be kept
        // in step with kOptions by hand.
        record("layers following the 72 button labels (all depths)", followers);
    }
    // All ids go into one node.set, so a run measures a single command that edits every label, not
    // one command per label.
    json::Json label_ids = json::Json::array();
    for (NodeId id : labels)
        label_ids.push_back(id);
    record("edit 72 button mains: label size (all copies follow)", mean_ms(3, [&](std::size_t k) {
               run_measured(run, s, "node.set",
                            json::Json{{"ids", label_ids}, {"props", {{"fontSize", k % 2 == 0 ? 13 : 15}}}});
           }));

    // Taken after the label edits and used to find the card, the nav and the button. It does not
    // follow the variant switches timed next.
    auto copy = document_copy();
    if (!copy) return tl::unexpected(std::move(copy.error()));
    const auto card = find_instance_of_set(*copy, placed, ds.card_set, kCardPath);
    if (card)
        record("switch a card's variant (nested overrides kept)", mean_ms(5, [&](std::size_t k) {
                   run_measured(run, s, "instance.setProperties",
                                json::Json{{"ids", id_list(card->first)},
                                           {"properties", {{"Size", k % 2 == 0 ? "Large" : "Small"}}}});
               }));
    else
        record("switch a card's variant (nested overrides kept)", nan);
    const auto nav = find_instance_of_set(*copy, placed, ds.nav_set, kNavPath);
    if (nav) {
        // Undone after the clock stops, so the nav is an instance with its changes again when the
        // detach is measured, and still there for the copy later.
        record("reset all changes on a nav", time_command(run, s, "component.resetInstance",
                                                          json::Json{{"ids", id_list(nav->first)}}, true));
        record("detach a nav",
               time_command(run, s, "component.detach", json::Json{{"ids", id_list(nav->first)}}, true));
    } else {
        // A missing nav is recorded as NaN, so the row still appears, with "-" in this column, and
        // keeps its place in the table.
        record("reset all changes on a nav", nan);
        record("detach a nav", nan);
    }

    const auto button = find_instance_of_set(*copy, placed, ds.button_set, kButtonPath);
    if (button) {
        record("push a button's changes to its main",
               time_command(run, s, "component.pushChanges", json::Json{{"id", button->first}}, true));
        // A new copy, because the drop point has to fit the session's present layout and the
        // earlier copy dates from before the card's variant switches.
        auto fresh = document_copy();
        if (!fresh) return tl::unexpected(std::move(fresh.error()));
        auto t = engine::current_tab(s);
        if (!t) return tl::unexpected(t.error().text());
        const auto target = swap_target(*fresh, (*t)->page, button->first, placed, ds.button_set);
        // The sixth icon if there are at least six, else the first; with three icons that is index
        // 0. The list is known not to be empty from the check at the start.
        const NodeId swap = ds.icons.size() >= 6 ? ds.icons[5] : ds.icons[0];
        if (target)
            record("Alt-drop swap onto an instance", time_command(run, s, "instance.swapAt",
                                                                  json::Json{{"component", swap},
                                                                             {"x", coordinate(target->x)},
                                                                             {"y", coordinate(target->y)}},
                                                                  true));
        else
            record("Alt-drop swap onto an instance", nan);
    } else {
        record("push a button's changes to its main", nan);
        record("Alt-drop swap onto an instance", nan);
    }

    if (nav) {
        run_measured(run, s, "edit.copy", json::Json{{"ids", id_list(nav->first)}});
        record("copy + paste a nav", time_command(run, s, "edit.paste", json::Json::object(), true));
    } else {
        record("copy + paste a nav", nan);
    }

    // Relies on the edits above that were not undone. If each left one step, ten undos take back
    // the five variant switches, the three label edits and the last two glyph sizes.
    record("undo (deep main edit)", mean_ms(10, [&](std::size_t) { (void)engine::session_undo(s); }));
    // Has to follow the undos directly, as they supply the ten steps it redoes.
    record("redo", mean_ms(10, [&](std::size_t) { (void)engine::session_redo(s); }));
    return library_exchange(run, record, n);
}

}  // namespace brendosta::cli
