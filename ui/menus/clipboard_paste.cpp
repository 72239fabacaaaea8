/*
 * Turns what the system clipboard holds into a command and runs it. paste_from_clipboard gathers
 * the contents, either at once or through a pending read that poll_clipboard_wait finishes, and
 * both ways end in paste_contents. That function copies the state it needs into a PasteInput, asks
 * paste_decision, which changes no state, and runs the answer. Layers from another process are
 * first parsed by clipboard_from_pelto_layers into the session's clipboard; if that fails, the
 * decision is made again without them. app.menus.last_clipboard_text is the shared memory that
 * tells text already handled here from new text.
 */
#include "ui/menus/clipboard_paste.h"

#include <cmath>
#include <limits>
#include <span>

#include "base/base64.h"
#include "engine/cmd/edit/clipboard.h"
#include "engine/cmd/edit/design_clipboard.h"
#include "format/native_archive.h"
#include "json/text_reader.h"
#include "render/codecs/image_encoders.h"
#include "svg/intake.h"
#include "ui/menus/clipboard_copy.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {

namespace {

constexpr std::string_view kCommentLink = "pelto://comment/";
// Equals the 16 characters of kCommentLink, so a text with the prefix passes the size test in
// paste_decision even with nothing after it.
constexpr std::size_t kCommentLinkMin = 16;

// The result is a view into the argument's text and is good only while that text lives. Blank text
// gives an empty view.
std::string_view trimmed(std::string_view s) {
    constexpr std::string_view kSpace = " \t\n\r\f\v";
    const std::size_t b = s.find_first_not_of(kSpace);
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(kSpace) - b + 1);
}

void put_position(json::Json& params, std::pair<double, double> p) {
    params["x"] = json::json_f64(p.first);
    params["y"] = json::json_f64(p.second);
}

// Bytes the image needs, none when its size overflows or its bytes fall short.
bool image_complete(const ClipboardImage& image) {
    // Dividing the maximum by 4 and then by h gives the largest width whose w * h * 4 still fits
    // in 64 bits, so the product below can't wrap; the zero test has to come before that division.
    // A 10 by 5 image needs 200 bytes, and a longer buffer passes too, since paste_decision cuts
    // its span to the exact size.
    const std::uint64_t w = image.width, h = image.height;
    if (w == 0 || h == 0) return false;
    if (w > std::numeric_limits<std::uint64_t>::max() / 4 / h) return false;
    return w * h * 4 <= image.rgba.size();
}

}  // namespace

// Returns at the first kind that fits: foreign layers, design HTML, then, unless the text was
// already handled here, image, comment link, SVG and plain text. The order is the priority, so
// moving a block changes what a clipboard holding several kinds pastes as.
PasteAction paste_decision(const PasteInput& in) {
    std::optional<std::string> given = in.text ? in.text : in.given_text;
    // Layers another of this program's processes copied come first; this process's own copy is the
    // engine's clipboard already.
    if (in.layers && !in.layers->empty() && !(given && !given->empty() && in.last_clipboard_text == given)) {
        PasteAction a{"edit.paste"};
        if (in.position) put_position(a.params, *in.position);
        a.pelto_layers = true;
        return a;
    }
    if (in.html && engine::design_data_from_html(*in.html)) {
        PasteAction a{"edit.pasteDesignLayers", json::Json{{"html", *in.html}}};
        if (in.position) put_position(a.params, *in.position);
        a.design_layers = true;
        return a;
    }
    std::optional<std::string> text = in.text ? in.text : in.given_text;
    if (text && text->empty()) text.reset();
    const bool own = text && in.last_clipboard_text == text;
    // The commands that create something need a point, so the view's centre and then the origin
    // stand in for a missing position. The edit.paste answers leave x and y out instead.
    const std::pair<double, double> at =
        in.position ? *in.position : in.view_centre.value_or(std::pair{0.0, 0.0});
    if (!own) {
        if (in.image && image_complete(*in.image)) {
            const ClipboardImage& im = *in.image;
            const std::span<const std::uint8_t> pixels(im.rgba.data(), std::size_t{im.width} * im.height * 4);
            // A failed encoding falls through to the text rules instead of ending the paste.
            if (auto png = render::encode_png_rgba(pixels, im.width, im.height, std::nullopt)) {
                std::pair<double, double> p = at;
                // The point is the image's top left corner here, so half the size is taken off to
                // centre it: a 40 by 20 image with the view centred on (100, 100) goes to (80,
                // 90). A position the caller gave is used as it is.
                if (!in.position)
                    p = {std::round(p.first - im.width * 0.5), std::round(p.second - im.height * 0.5)};
                PasteAction a{
                    "file.import",
                    json::Json{{"data", base::base64_encode(std::string_view(
                                            reinterpret_cast<const char*>(png->data()), png->size()))},
                               {"name", "Pasted image.png"}}};
                put_position(a.params, p);
                a.with_report = true;
                return a;
            }
        }
        // The list whose emptiness the text rule consults is not kept here: it is always empty.
        if (text) {
            const std::string_view t = trimmed(*text);
            if (t.size() >= kCommentLinkMin && t.starts_with(kCommentLink))
                return PasteAction{"comment.open", json::Json{{"link", std::string(t)}}};
            if (svg::looks_like_svg_markup(t)) {
                // The untrimmed text is what gets imported; the trimmed view serves only to
                // recognise it.
                PasteAction a{"file.import",
                              json::Json{{"data", base::base64_encode(*text)}, {"name", "Pasted SVG.svg"}}};
                put_position(a.params, at);
                a.params["center"] = !in.position.has_value();
                a.with_report = true;
                return a;
            }
            PasteAction a{"text.create", json::Json{{"text", *text}}};
            put_position(a.params, at);
            return a;
        }
    }
    PasteAction a{"edit.paste"};
    if (in.position) put_position(a.params, *in.position);
    return a;
}

// Checks the envelope from the outside in and gives up at the first failure. It touches no session
// state, so the caller can keep its old clipboard until a whole new one exists.
std::optional<engine::Clipboard> clipboard_from_pelto_layers(std::string_view text) {
    // Another program may offer the target too: no more is read than a copy here ever offers.
    if (text.size() > kCopyLayersMaxBytes) return std::nullopt;
    auto envelope = json::json_value_from_text(text);
    if (!envelope || !envelope->is_object()) return std::nullopt;
    const json::Json& e = *envelope;
    // The pointers lead into envelope, which has to outlive them.
    const auto member = [&](std::string_view key) -> const json::Json* {
        auto it = e.find(std::string(key));
        return it == e.end() ? nullptr : &*it;
    };
    const json::Json* kind = member("pelto");
    const json::Json* version = member("version");
    const json::Json* roots = member("roots");
    const json::Json* document = member("document");
    if (!kind || *kind != "layers" || !version || *version != 1u || !roots || !roots->is_array() ||
        !document || !document->is_string())
        return std::nullopt;
    std::optional<std::string> bytes = base::base64_decode(document->get_ref<const std::string&>());
    if (!bytes) return std::nullopt;
    auto loaded = format::read_native_document(*bytes);
    // Frees the decoded archive, which can reach about 48 MiB at the 64 MiB text limit, before the
    // node work begins.
    bytes.reset();
    if (!loaded) return std::nullopt;
    auto source = std::make_shared<const model::Document>(std::move(loaded->document));
    std::vector<model::NodeId> ids;
    // Ids that are not unsigned numbers or name no node in the loaded document are skipped one by
    // one; only a list with none left fails.
    for (const json::Json& r : *roots)
        if (r.is_number_unsigned() && source->nodes.find(r.get<std::uint64_t>()))
            ids.push_back(r.get<std::uint64_t>());
    if (ids.empty()) return std::nullopt;
    // Built while source still owns the document, which is handed to the clip only afterwards.
    engine::Clipboard clip = engine::build_clipboard(*source, ids);
    if (clip.items.empty()) return std::nullopt;
    clip.source = std::move(source);
    clip.source_tab = 0;  // no tab of this process: a paste from another document
    if (const json::Json* path = member("source"); path && path->is_string())
        clip.source_path = path->get<std::string>();
    return clip;
}

namespace {

void paste_contents(AppState& app, ClipboardContents contents, std::optional<std::string> given_text,
                    std::optional<std::pair<double, double>> position) {
    PasteInput in;
    in.layers = std::move(contents.layers);
    in.html = std::move(contents.html);
    in.text = std::move(contents.text);
    in.image = std::move(contents.image);
    in.given_text = std::move(given_text);
    in.position = position;
    const engine::Session& s = app.session;
    if (s.active < s.tabs.size() && s.tabs[s.active].document)
        in.view_centre = std::pair{s.tabs[s.active].view.center_x, s.tabs[s.active].view.center_y};
    in.last_clipboard_text = app.menus.last_clipboard_text;
    PasteAction a = paste_decision(in);
    if (a.pelto_layers) {
        if (std::optional<engine::Clipboard> clip = clipboard_from_pelto_layers(*in.layers)) {
            app.session.clipboard = std::move(*clip);
            // Pasted again from here, the same text is this process's own clipboard now.
            if (run_ui_command(app, a.command, std::move(a.params)))
                app.menus.last_clipboard_text = in.text.value_or(std::string());
            return;
        }
        // With the layers gone the second decision can't choose them again, so one retry is
        // enough.
        in.layers.reset();
        a = paste_decision(in);
    }
    if (a.design_layers) {
        std::optional<json::Json> result = run_ui_command(app, a.command, std::move(a.params));
        // A failed command leaves last_clipboard_text alone, so the clipboard's text is not taken
        // for handled.
        if (!result) return;
        app.menus.last_clipboard_text = in.text.value_or(std::string());
        const json::Json* warnings =
            result->is_object() && result->contains("warnings") ? &(*result)["warnings"] : nullptr;
        if (warnings && warnings->is_array() && !warnings->empty())
            set_status_owned(
                app, tr_plural("Pasted design layers; {n} kind of content was left out",
                               "Pasted design layers; {n} kinds of content were left out", warnings->size()));
        return;
    }
    if (a.with_report)
        (void)run_command_with_report(app, a.command, a.params);
    else
        (void)run_ui_command(app, a.command, std::move(a.params));
}

// 0 stands for no tab, so a paste asked for with no tab open still runs if none is open when its
// read ends.
std::uint64_t active_tab_id(const AppState& app) {
    const engine::Session& s = app.session;
    return s.active < s.tabs.size() ? s.tabs[s.active].id : 0;
}

}  // namespace

void paste_from_clipboard(AppState& app, std::optional<std::string> given_text,
                          std::optional<std::pair<double, double>> position) {
    const PlatformServices& c = app.platform;
    if (c.clipboard_read) {
        // A paste asked for while another waits replaces it: the later one is what the person wants.
        std::shared_ptr<PendingClipboard> read = c.clipboard_read();
        if (!read) return;
        app.menus.clipboard_wait =
            ClipboardWait{std::move(read), std::move(given_text), position, active_tab_id(app)};
        // Polled at once, so contents already at hand are pasted within this call and not a frame
        // later.
        poll_clipboard_wait(app);
        return;
    }
    ClipboardContents contents;
    contents.html = c.clipboard_html ? c.clipboard_html() : std::nullopt;
    contents.text = c.clipboard_text ? c.clipboard_text() : std::nullopt;
    // The image is read only when it can matter: reading it converts the whole picture.
    const std::optional<std::string>& last = app.menus.last_clipboard_text;
    // Two absent texts would compare equal, hence the first test.
    const bool text_is_own =
        (contents.text || given_text) && last == (contents.text ? contents.text : given_text);
    if (!text_is_own && c.clipboard_image) contents.image = c.clipboard_image();
    paste_contents(app, std::move(contents), std::move(given_text), position);
}

void poll_clipboard_wait(AppState& app) {
    if (!app.menus.clipboard_wait) return;
    std::optional<ClipboardContents> contents = app.menus.clipboard_wait->read->poll();
    if (!contents) return;
    // Moved out and cleared before anything runs, so one read is pasted at most once and a wait
    // started by the command itself survives.
    ClipboardWait wait = std::move(*app.menus.clipboard_wait);
    app.menus.clipboard_wait.reset();
    // The tab it was made for was closed or left meanwhile: the paste is dropped, not put elsewhere.
    if (wait.tab != active_tab_id(app)) return;
    paste_contents(app, std::move(*contents), std::move(wait.given_text), wait.position);
}

}  // namespace brendosta::ui
