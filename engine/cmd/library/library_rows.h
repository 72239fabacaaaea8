/*
 * Holds the texts that tell a caller which keys each library command takes and what it returns,
 * apart from the code that runs it. The command tables put these constants into their
 * CommandRecord rows. In a text, `?` marks an optional key, square brackets hold remarks on a
 * value, and what follows the arrow describes the result. Nothing here is parsed to check
 * parameters, so a handler that gains, drops or renames a key needs its text changed by hand.
 */
#pragma once
// The parameter texts of the library commands, as the catalogue lists them.

#include <string_view>

namespace brendosta::engine {

// The handler ignores its parameters and just asks the panel to open, hence the empty braces.
inline constexpr std::string_view kLibrariesPublishParams =
    "{}  (opens the publish form in the Assets panel)";
// The default described here is what default_publish_selection works out: an asset named "_draft"
// stays out even if it was published before, while an asset the last publish didn't list comes in.
inline constexpr std::string_view kLibraryPublishParams =
    "{description?, include? [component/set ids, style ids, variable collection ids or names: exactly "
    "these], exclude? [same]}  publishes this file's components, component sets, styles and variable "
    "collections (by default all but names starting with . or _, or what the last publish offered; variables "
    "hidden from publishing stay out unless something published uses them) as a new library version; save "
    "the file so other files see it";
inline constexpr std::string_view kLibraryListParams =
    "{assets? (also list each library's components, styles, variable collections and variables, and what "
    "this file can publish)}  → enabled libraries (version, updates, errors) and this file's published "
    "library";
// Giving no `server` uses the live session's server, a link is used as it stands, and an address
// with its key sends the file there first. The three links come back just in that last case.
inline constexpr std::string_view kLibraryPublishToServerParams =
    "{server? (an edit link of this file on a brendosta-server; omit while this file is in a live session on "
    "a server, or give the server's address with its key to keep the file there first), key?, description?, "
    "include?, exclude? (as library.publish)}  publishes the library as the next version of the one kept on "
    "the server under this file (per-asset versions as library.publish); files that enabled it with a link "
    "of the file see the update → {id, version, components, styles, collections, variables, file?, edit?, "
    "view? (links when the file was kept there now)}";
inline constexpr std::string_view kLibraryAddParams =
    "{path (.pelto file published as a library, or a share link of a file on a server: a view link is "
    "enough)}";
// In a component's row `instances` is summed over the reporting files, while `files` says how many
// of them listed it.
inline constexpr std::string_view kLibraryUsageParams =
    "{library? (an enabled team library: id, name or link; omit for this file's library on its server)}  → "
    "what files report: {id, name, instances, files: [{name, updated, instances}], components: [{id, name, "
    "instances, files}]}";
// Names decide the match, so a component that `to` lacks comes back as, say, "component Card", and
// `removed` is then false because its copy is still in use.
inline constexpr std::string_view kLibrarySwapParams =
    "{from (an enabled library: id, name or path), to (another enabled library)}  re-points every component "
    "instance, style and variable copied from `from` to the published one of the same name in `to` "
    "(instances keep their overrides) → {components, styles, variables, unmatched: [names still from "
    "`from`], removed (nothing of `from` is used any more: it was removed)}";
inline constexpr std::string_view kLibraryRemoveParams =
    "{id (library id, name or path)}  (copies still in use stay; unused ones are dropped)";
inline constexpr std::string_view kLibraryUpdatesParams =
    "{}  → the components, styles, variable collections and variables with a newer published version, and "
    "variables new to a library collection this file extends (listed without an `id`: no copy yet)";
// The local copy keeps its node id through an update, which is why instances stay attached to it.
inline constexpr std::string_view kLibraryAcceptUpdatesParams =
    "{ids? [library ids; all when omitted]}  pulls updated components, styles, variable collections and "
    "variables in (instances keep their overrides; bound layers follow)";
inline constexpr std::string_view kLibraryPlaceParams =
    "{library (id, name or path), component (id or name of a published component, set or variant), x?, y? "
    "(page point; default the view's centre)}";
inline constexpr std::string_view kLibrarySwapAtParams =
    "{library, component (id or name of a published component, set or variant), x, y (page point)}  copies "
    "the component in and swaps the instance there to it (as instance.swapAt)";
inline constexpr std::string_view kLibraryImportParams =
    "{library, component}  → {component (local, read-only main to instantiate with instance.create)}";
inline constexpr std::string_view kLibraryApplyStyleParams =
    "{library, style (id or name of a published style), ids?, target? (fill|stroke)}  copies the style in "
    "(linked, read-only) and applies it";
// The copy's id is the library's id, a colon and the published id, so equal ids from two libraries
// don't collide.
inline constexpr std::string_view kLibraryImportVariableParams =
    "{library, variable (id or name of a published variable)}  → {variable (local, read-only linked copy to "
    "use with variable.bind, or as an alias in variable.set)}";
inline constexpr std::string_view kLibraryBindVariableParams =
    "{library, variable (id or name of a published variable), field (as variable.bind), ids?}  copies the "
    "variable in (linked, read-only) and binds it";
inline constexpr std::string_view kLibraryAliasVariableParams =
    "{library, alias (id or name of a published variable of the same type), variable (a local variable), "
    "mode? (default first)}  copies the library variable in (linked, read-only) and makes the local "
    "variable's value an alias of it";
inline constexpr std::string_view kLibrarySetVariableModeParams =
    "{library, collection (id or name of a published collection), mode (id or name), ids? (frames; the page "
    "when omitted)}  copies the collection in (linked, read-only) and sets its mode on the frames";
// Extending "Colors" twice gives "Colors (extended)" and then "Colors (extended) 2".
inline constexpr std::string_view kLibraryExtendCollectionParams =
    "{library, collection (id or name of a published collection), name? (default \"<name> (extended)\")}  → "
    "{id}: a collection of this file with the library collection's modes and variables (they follow its "
    "updates); override their values per mode with variable.set (variable.resetOverride goes back to the "
    "inherited value) and add variables of its own";

}  // namespace brendosta::engine
