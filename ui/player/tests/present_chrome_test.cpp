/*
 * Checks the logic behind the Present view's controls: menus, navigation bar, toolbar, flows,
 * gamepad input, links and the thumbnail. The cases call free functions on a PlayerState or a
 * small document, then compare the returned rows or the state left behind. Where a choice needs
 * more than a change to the player, the function hands back a PresentAction for its caller to
 * carry out. Rendering, uploading and link opening are passed in as callables, so no window has to
 * exist. A document reaches the player as a shared snapshot through sync_player_document, and work
 * that depends on one must come after that call.
 */
#include "ui/player/present_chrome.h"

#include <gtest/gtest.h>

#include "model/tree.h"

namespace brendosta::ui {
namespace {

using model::NodeId;

// An empty colour means that no colour is named, which is enough to drop the device frame row from
// the options menu.
model::PrototypeSettings device(const char* name, const char* colour = "") {
    model::PrototypeSettings s;
    s.device = name;
    s.color = colour;
    return s;
}

// Reduces the rows to their kinds in menu order, so one comparison pins the order, the separators
// and the number of rows, while labels are checked apart.
std::vector<OptionsItem::Kind> kinds(const std::vector<OptionsItem>& items) {
    std::vector<OptionsItem::Kind> out;
    for (const OptionsItem& i : items)
        out.push_back(i.kind);
    return out;
}

// The kind must be in the list, because the search result is dereferenced directly. The reference
// points into `items`, so the vector has to outlive it. Of several rows of one kind, such as the
// fit rows, the first is returned.
const OptionsItem& item_of(const std::vector<OptionsItem>& items, OptionsItem::Kind kind) {
    return *std::find_if(items.begin(), items.end(), [&](const OptionsItem& i) { return i.kind == kind; });
}

TEST(PresentChrome, FitModesAndTheirLabels) {
    EXPECT_EQ(fit_mode_from_name("fitWidth"), ScaleMode::fitWidth);
    // A name the lookup does not know, here the capitalised "Fit", gives no mode instead of
    // falling back to one.
    EXPECT_EQ(fit_mode_from_name("Fit"), std::nullopt);
    EXPECT_EQ(fit_mode_label(ScaleMode::actual, true), "Device at 100%");
    EXPECT_EQ(fit_mode_label(ScaleMode::actual, false), "Actual size (100%)");
    ScaleMode m = ScaleMode::fit;
    std::vector<ScaleMode> visited;
    // The result is fed back in, so three steps from fit must pass fill and actual and end on fit
    // again: with a device the cycle has three modes and leaves fitWidth out.
    for (int i = 0; i < 3; ++i)
        visited.push_back(m = next_fit_mode(m, true));
    EXPECT_EQ(visited, (std::vector<ScaleMode>{ScaleMode::fill, ScaleMode::actual, ScaleMode::fit}));
    // Without a device fitWidth joins the cycle, directly after fit.
    EXPECT_EQ(next_fit_mode(ScaleMode::fit, false), ScaleMode::fitWidth);
    EXPECT_EQ(next_fit_mode(ScaleMode::fitWidth, true), ScaleMode::fit) << "not on the list: the first";
}

TEST(PresentChrome, OptionsMenuWithADevice) {
    PlayerState p = new_player_state(1);
    // Gives the player a pan, so that the check after the size cycle can see it dropped.
    p.pan = geom::Vec2{3, 4};
    const model::PrototypeSettings phone = device("iPhone 16 Pro", "Black");
    const auto items = options_menu_items(p, phone, false);
    using K = OptionsItem::Kind;
    // The three fit rows match the three modes of the cycle with a device. Responsive and fixed
    // size are separate rows here, and the device frame row appears because the phone names a
    // colour.
    EXPECT_EQ(kinds(items), (std::vector<K>{K::fit, K::fit, K::fit, K::next_size, K::separator, K::responsive,
                                            K::fixed_size, K::separator, K::device_frame, K::separator,
                                            K::hotspot_hints, K::restart}));
    EXPECT_TRUE(items[0].checked);
    EXPECT_EQ(items[0].label, "Fit device to window");
    EXPECT_EQ(item_of(items, K::next_size).shortcut, "Z");

    std::vector<ScaleMode> cycle;
    for (int i = 0; i < 3; ++i) {
        // The same row is chosen three times and the mode still advances, so the next mode is
        // worked out from the player and not from the row. The mode is changed in the player
        // itself, which leaves no action for the caller.
        EXPECT_EQ(choose_options_item(p, item_of(items, K::next_size), phone, false, 0), PresentAction::none);
        cycle.push_back(p.scale_mode);
    }
    EXPECT_EQ(cycle, (std::vector<ScaleMode>{ScaleMode::fill, ScaleMode::actual, ScaleMode::fit}));
    EXPECT_FALSE(p.pan) << "a new fit applies at once";

    // The fourth argument says whether the prototype is responsive now. An action comes back only
    // when the choice differs from it: fixed_size gives make_fixed at true and none at false, and
    // responsive does the reverse.
    EXPECT_EQ(choose_options_item(p, item_of(items, K::fixed_size), phone, false, 0), PresentAction::none)
        << "already fixed: no command";
    EXPECT_EQ(choose_options_item(p, item_of(items, K::fixed_size), phone, true, 0),
              PresentAction::make_fixed);
    EXPECT_EQ(choose_options_item(p, item_of(items, K::responsive), phone, false, 0),
              PresentAction::make_responsive);
    EXPECT_EQ(choose_options_item(p, item_of(items, K::responsive), phone, true, 0), PresentAction::none);
    // This row acts on the player's own flag, so the check reads the player and not the returned
    // action.
    choose_options_item(p, item_of(items, K::device_frame), phone, false, 0);
    EXPECT_FALSE(p.device_frame);

    // The device is the same as before and only the colour is gone, so the toggle depends on the
    // colour and not just on having a device.
    const auto plain = options_menu_items(p, device("iPhone 16 Pro"), false);
    EXPECT_EQ(std::count_if(plain.begin(), plain.end(),
                            [](const OptionsItem& i) { return i.kind == K::device_frame; }),
              0)
        << "no colour named: no device frame toggle";
}

TEST(PresentChrome, OptionsMenuWithoutADevice) {
    PlayerState p = new_player_state(1);
    using K = OptionsItem::Kind;
    const model::PrototypeSettings none = device("None");
    const auto fixed = options_menu_items(p, none, false);
    // Without a device the responsive row leads, all four fit modes are offered, and the fixed
    // size and device frame rows are absent.
    EXPECT_EQ(kinds(fixed), (std::vector<K>{K::responsive, K::fit, K::fit, K::fit, K::fit, K::next_size,
                                            K::separator, K::hotspot_hints, K::restart}));
    EXPECT_TRUE(fixed[1].radio);
    // A responsive prototype loses the next size row, and its fit rows stop being radio rows
    // because no fixed size is in force to mark.
    const auto responsive = options_menu_items(p, none, true);
    EXPECT_EQ(kinds(responsive), (std::vector<K>{K::responsive, K::fit, K::fit, K::fit, K::fit, K::separator,
                                                 K::hotspot_hints, K::restart}));
    EXPECT_FALSE(responsive[1].radio);
    // Picking a fit mode while responsive does two things: the player takes the mode at once, and
    // the caller is asked to make the prototype fixed.
    EXPECT_EQ(choose_options_item(p, responsive[3], none, true, 0), PresentAction::make_fixed);
    EXPECT_EQ(p.scale_mode, ScaleMode::fill);
    // When the prototype is already fixed the same kind of row only changes the mode, here from
    // fill back to fit.
    EXPECT_EQ(choose_options_item(p, fixed[1], none, false, 0), PresentAction::none);
    EXPECT_EQ(p.scale_mode, ScaleMode::fit);
}

TEST(PresentChrome, NavigationBar) {
    const std::vector<NodeId> frames{10, 20, 30};
    // The counter starts at one: 20 has index 1 in the list, so it reads "2 / 3" with 10 and 30 as
    // neighbours.
    const NavBar middle = nav_bar(frames, 20);
    EXPECT_EQ(middle.counter, "2 / 3");
    EXPECT_EQ(middle.previous, 10u);
    EXPECT_EQ(middle.next, 30u);
    // A frame that is not in the list counts as 0, keeps the total and has no neighbours, so both
    // arrows have nowhere to go.
    const NavBar off = nav_bar(frames, 99);
    EXPECT_EQ(off.counter, "0 / 3");
    EXPECT_FALSE(off.previous);
    EXPECT_FALSE(off.next);
    // The last frame has no next one: the bar does not wrap round to the first.
    EXPECT_FALSE(nav_bar(frames, 30).next);
    EXPECT_EQ(device_button_label("None"), "No device");
    EXPECT_EQ(device_button_label(""), "No device");
    EXPECT_EQ(device_button_label("iPad mini"), "iPad mini");
    // The responsive flag is derived from the device name and sent beside it: "None" sends false
    // and "Desktop" sends true.
    EXPECT_EQ(device_choice_params("None"), (json::Json{{"device", "None"}, {"responsive", false}}));
    EXPECT_EQ(device_choice_params("Desktop"), (json::Json{{"device", "Desktop"}, {"responsive", true}}));
}

TEST(PresentChrome, ToolbarEntries) {
    const auto full = toolbar_entries(false);
    // Stops the test here if the size is wrong, since the lines below index up to entry 3.
    ASSERT_EQ(full.size(), 5u);
    EXPECT_EQ(full[1].label, "Restart");
    EXPECT_EQ(full[1].action, PresentAction::restart);
    // Pins the number behind the enumerator. Inserting or moving a PresentAction ahead of restart
    // fails here even though the named comparison above still passes.
    EXPECT_EQ(static_cast<int>(full[1].action), 3);
    EXPECT_EQ(toolbar_tooltip(full[3]), "Show comments (Shift+C)");
    const auto compact = toolbar_entries(true);
    ASSERT_EQ(compact.size(), 3u);
    // The compact toolbar is a different list, not the first three entries of the full one: index
    // 1 is present here and restart there.
    EXPECT_EQ(compact[1].action, PresentAction::present);
}

TEST(PresentChrome, FlowsButton) {
    model::Document doc = model::new_document("D");
    const NodeId page = model::add_page(doc, "P");
    // The four numbers are x, y, width and height. The result is dereferenced at once, so the test
    // relies on the node having been added.
    const NodeId a = *model::add_new_node(doc, page, model::Frame{}, "A", 0, 0, 10, 10);
    const NodeId b = *model::add_new_node(doc, page, model::Frame{}, "B", 20, 0, 10, 10);
    EXPECT_FALSE(flows_button(doc, a)) << "a page without flows has no flows button";
    // Flows live on the page node, so they are written there directly. The spaces and the newline
    // round the description show that the tooltip is trimmed.
    std::get<model::Page>(model::node_mut(doc, page)->kind).flows = {{"Sign up", a, "  The first run \n"}};
    const auto named = flows_button(doc, a);
    ASSERT_TRUE(named);
    EXPECT_EQ(named->label, "Sign up");
    EXPECT_EQ(named->tooltip, "The first run");
    // B is on the same page but starts no flow, so the button stays and falls back to the general
    // label.
    EXPECT_EQ(flows_button(doc, b)->label, "Flows");
}

TEST(PresentChrome, GamepadButtonsQueueOncePerPress) {
    PlayerState p = new_player_state(1);
    // The mask holds the buttons that are down at this moment. Passing the same bit twice is one
    // long press, so a single key is queued.
    queue_gamepad_buttons(p, 1u);
    queue_gamepad_buttons(p, 1u);
    EXPECT_EQ(p.pending_keys, std::vector<std::string>{"Gamepad A"});
    // The empty mask is the release. Without it the next bit 0 would still count as held and queue
    // nothing.
    queue_gamepad_buttons(p, 0);
    // Bit 0 is a new press and bit 16 gives "Gamepad Home", while bit 20 has no key name and adds
    // nothing to the queue.
    queue_gamepad_buttons(p, 1u | (1u << 16) | (1u << 20));
    EXPECT_EQ(p.pending_keys, (std::vector<std::string>{"Gamepad A", "Gamepad A", "Gamepad Home"}));
}

TEST(PresentChrome, OnlyOpenableLinksOpen) {
    PlayerState p = new_player_state(1);
    p.links = {"https://example.com", "file:///tmp/x", "ftp://h/x", "mailto:a@b.c"};
    std::vector<std::string> opened;
    drain_player_links(p, [&](const std::string& url) { opened.push_back(url); });
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com", "mailto:a@b.c"}));
    // Links that were refused leave the queue along with the opened ones, so they are not tried
    // again at the next drain.
    EXPECT_TRUE(p.links.empty());
}

TEST(PresentChrome, ThePreviewFollowsTheSelectionIntoAnotherFrame) {
    model::Document doc = model::new_document("D");
    const NodeId page = model::add_page(doc, "P");
    const NodeId a = *model::add_new_node(doc, page, model::Frame{}, "A", 0, 0, 100, 100);
    const NodeId b = *model::add_new_node(doc, page, model::Frame{}, "B", 200, 0, 100, 100);
    const NodeId c = *model::add_new_node(doc, page, model::Frame{}, "C", 400, 0, 100, 100);
    const NodeId in_b = *model::add_new_node(doc, b, model::Rectangle{}, "R", 0, 0, 10, 10);
    const NodeId also_b = *model::add_new_node(doc, b, model::Rectangle{}, "S", 20, 0, 10, 10);
    PlayerState p = new_player_state(a);
    sync_player_document(p, std::make_shared<const model::Document>(doc), 0);
    // The selected rectangle lies in B while the player shows A, so the preview moves to B and
    // also makes it the start.
    EXPECT_TRUE(preview_follow_selection(p, doc, in_b, 1));
    EXPECT_EQ(p.current, b);
    EXPECT_EQ(p.start, b);
    p.current = c;  // the prototype moved on
    // The new selection is still inside B, the frame already followed, so the player is left on C.
    // Otherwise clicking about in one frame would keep undoing the prototype's own navigation.
    EXPECT_FALSE(preview_follow_selection(p, doc, also_b, 2));
    EXPECT_EQ(p.current, c);
    EXPECT_FALSE(preview_follow_selection(p, doc, std::nullopt, 3));
}

// A component set beside the screens is listed among the frames but is no screen of the bar: the counter
// and the arrows step from the first screen straight to the next.
TEST(PresentChrome, TheBarsScreensLeaveComponentSetsOut) {
    model::Document doc = model::new_document("D");
    const NodeId page = model::add_page(doc, "P");
    const NodeId sign_in = *model::add_new_node(doc, page, model::Frame{}, "Sign in", 0, 0, 390, 844);
    const NodeId button = *model::add_new_node(doc, page, model::ComponentSet{}, "Button", 500, 0, 120, 40);
    const NodeId home = *model::add_new_node(doc, page, model::Frame{}, "Home", 800, 0, 390, 844);
    EXPECT_EQ(present_nav_frames(doc, sign_in), (std::vector<NodeId>{sign_in, button, home}));
    EXPECT_EQ(present_screens(doc, sign_in), (std::vector<NodeId>{sign_in, home}));
    // The bar has to be given present_screens. With present_nav_frames the counter would read "1 /
    // 3" and the next arrow would lead to the component set.
    const NavBar bar = nav_bar(present_screens(doc, sign_in), sign_in);
    EXPECT_EQ(bar.counter, "1 / 2");
    EXPECT_EQ(bar.next, home);
    EXPECT_EQ(nav_bar(present_screens(doc, home), home).previous, sign_in);
}

TEST(PresentChrome, NavigationFramesAndFlowRows) {
    model::Document doc = model::new_document("D");
    const NodeId page = model::add_page(doc, "P");
    const NodeId a = *model::add_new_node(doc, page, model::Frame{}, "A", 0, 0, 10, 10);
    const NodeId b = *model::add_new_node(doc, page, model::Frame{}, "B", 20, 0, 10, 10);
    const NodeId inner = *model::add_new_node(doc, a, model::Rectangle{}, "R", 0, 0, 5, 5);
    EXPECT_EQ(present_nav_frames(doc, a), (std::vector<NodeId>{a, b}));
    EXPECT_EQ(present_nav_frames(doc, inner), (std::vector<NodeId>{a, b})) << "the page of a nested layer";
    // An unknown node gives an empty list, not a failure.
    EXPECT_TRUE(present_nav_frames(doc, 999).empty());
    // A nested layer finds its page's frames but is not one of them, so the bar reads 0 of 2. To
    // get a position, pass the frame itself.
    EXPECT_EQ(nav_bar(present_nav_frames(doc, inner), inner).counter, "0 / 2");

    EXPECT_TRUE(flows_menu_rows(doc, a).empty());
    std::get<model::Page>(model::node_mut(doc, page)->kind).flows = {{"Sign up", a, " First run\n"},
                                                                     {"Checkout", b, ""}};
    // The checked row is the one whose flow starts at the given frame: B starts "Checkout", so row
    // 1 is checked and row 0 is not.
    const std::vector<FlowRow> rows = flows_menu_rows(doc, b);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].description, "First run");
    EXPECT_FALSE(rows[0].checked);
    EXPECT_TRUE(rows[1].checked);
    EXPECT_EQ(rows[1].start, b);
}

TEST(PresentChrome, WhatCountsAsADevice) {
    // A name counts only when it is a known device, so a misspelt one behaves like "None". "Custom
    // size" counts although it names no product.
    const std::pair<const char*, bool> cases[] = {
        {"", false}, {"None", false}, {"No such phone", false}, {"iPhone 14", true}, {"Custom size", true}};
    for (const auto& [name, has] : cases)
        EXPECT_EQ(present_has_device(device(name)), has) << name;
}

TEST(PresentChrome, AChosenDeviceForgetsTheVisit) {
    PlayerState p = new_player_state(1);
    // Fills the fields that are checked below, so finding them empty afterwards proves that the
    // call cleared them.
    p.scroll[1] = geom::Vec2{0, 40};
    p.pan = geom::Vec2{5, 5};
    p.fired_delays.insert({1, 0});
    p.waiting.push_back({});
    p.frame_images[1] = {};
    const std::uint64_t before = p.revision;
    forget_player_visit(p);
    EXPECT_TRUE(p.scroll.empty());
    EXPECT_FALSE(p.pan);
    EXPECT_TRUE(p.fired_delays.empty());
    EXPECT_TRUE(p.waiting.empty());
    EXPECT_TRUE(p.frame_images.empty());
    // The whole reset moves the revision by exactly one, however many fields it clears.
    EXPECT_EQ(p.revision, before + 1);
}

TEST(PresentChrome, TheThumbnailIsRenderedOncePerFrameAndSnapshot) {
    model::Document doc = model::new_document("D");
    const NodeId page = model::add_page(doc, "P");
    const NodeId a = *model::add_new_node(doc, page, model::Frame{}, "A", 0, 0, 200, 100);
    const NodeId b = *model::add_new_node(doc, page, model::Frame{}, "B", 300, 0, 50, 100);
    PlayerState p = new_player_state(a);
    int renders = 0;
    double last_scale = 0;
    FrameImageServices services;
    // Counts the calls and keeps the scale, which are the two things the test asks about. The
    // pixmap gets a size but no pixels.
    services.render = [&](const model::Document&, NodeId, const geom::Rect& area, double scale, double) {
        ++renders;
        last_scale = scale;
        render::Pixmap px;
        px.width = static_cast<std::uint32_t>(area.width() * scale);
        px.height = static_cast<std::uint32_t>(area.height() * scale);
        return std::optional<render::Pixmap>(std::move(px));
    };
    // Any handle that is not null will do, as the test only asks whether a texture is there.
    services.upload = [](const std::string&, const render::Pixmap&, const model::Document&) {
        return std::make_shared<const int>(1);
    };
    refresh_present_thumbnail(p, services, 38);
    EXPECT_FALSE(p.thumbnail) << "nothing adopted yet";
    sync_player_document(p, std::make_shared<const model::Document>(doc), 0);
    refresh_present_thumbnail(p, services, 38);
    refresh_present_thumbnail(p, services, 38);
    EXPECT_EQ(renders, 1);
    // A is 200 by 100, so the limit of 38 applies to its width: the scale is 38 / 200 = 0.19, and
    // the height comes to about 19.
    EXPECT_DOUBLE_EQ(last_scale, 38.0 / 200) << "the longer side";
    ASSERT_TRUE(p.thumbnail && p.thumbnail->texture);
    EXPECT_EQ(p.thumbnail->width, 38);
    // The snapshot is the same, so the frame alone is enough to call for a new image.
    p.current = b;
    refresh_present_thumbnail(p, services, 38);
    EXPECT_EQ(renders, 2);
    // The document's content has not changed, but it arrives as a new shared copy. Snapshots are
    // told apart without comparing what is in them, so the image is rendered again.
    sync_player_document(p, std::make_shared<const model::Document>(doc), 1);
    refresh_present_thumbnail(p, services, 38);
    EXPECT_EQ(renders, 3) << "a new snapshot";
}

}  // namespace
}  // namespace brendosta::ui
