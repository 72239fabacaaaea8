/*
 * Checks the helpers that connect the editor to the desktop: dialog filters and zenity arguments,
 * clipboard images, controller buttons and path dialogs. The first tests call functions that
 * answer at once. The later ones start a dialog with start_host_dialog and poll its handle, where
 * no value means still open and an empty list means cancelled. The fields of HostPrograms decide
 * which dialog comes up: a portal, a chooser program, or the dialog the editor draws itself, which
 * the tests reach through drawn().
 */
#include "apps/brendosta/host_services.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "render/codecs/image_encoders.h"
#include "ui/files/path_dialog.h"

namespace brendosta::app {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

TEST(HostServices, DialogFiltersByKindAndList) {
    // Order matters when saving: with pelto first and fig after it, each type gets its own filter,
    // while fig first puts both into one "File" filter.
    EXPECT_EQ(dialog_filters(HostDialog::save, {"pelto", "fig"}),
              (std::vector<DialogFilter>{{"Pelto (.pelto)", {"pelto"}}, {".fig (experimental)", {"fig"}}}));
    EXPECT_EQ(dialog_filters(HostDialog::save, {"fig", "pelto"}),
              (std::vector<DialogFilter>{{"File", {"fig", "pelto"}}}));
    EXPECT_EQ(dialog_filters(HostDialog::save, {"pelto"}), (std::vector<DialogFilter>{{"File", {"pelto"}}}));
    EXPECT_EQ(dialog_filters(HostDialog::open, {"pelto", "fig"}),
              (std::vector<DialogFilter>{{"Supported files", {"pelto", "fig"}}}));
    // A folder dialog gets no filter even when types are passed in.
    EXPECT_TRUE(dialog_filters(HostDialog::folder, {"x"}).empty());
    // A whole file name marks the folders the editor's own dialog takes; no dialog filters by it.
    EXPECT_EQ(dialog_filters(HostDialog::open, {"json", "brendosta-plugin.json"}),
              (std::vector<DialogFilter>{{"Supported files", {"json"}}}));
    // Each argument is a string of its own, so the space in "Save as" needs no quoting. A type
    // becomes a label, a bar and a pattern.
    EXPECT_EQ(zenity_arguments(HostDialog::save, "Save as", "Plan.pelto", {"pelto", "fig"}),
              (Strings{"--file-selection", "--title=Save as", "--save", "--confirm-overwrite",
                       "--filename=Plan.pelto", "--file-filter=Pelto (.pelto) | *.pelto",
                       "--file-filter=.fig (experimental) | *.fig"}));
    // Paths are split at byte 0x1f and the closing newline is dropped, so the space in "/a b"
    // stays part of the path.
    EXPECT_EQ(zenity_paths("/a b/x.pelto\x1f/c.svg\n"), (Strings{"/a b/x.pelto", "/c.svg"}));
    // A bare newline means no path at all, not one empty path.
    EXPECT_TRUE(zenity_paths("\n").empty());
}

TEST(HostServices, ClipboardImageLimits) {
    // 10000 × 10000 pixels at 4 bytes is 400,000,000 bytes and still fits; one more column,
    // 400,040,000 bytes, does not.
    EXPECT_TRUE(clipboard_image_fits(10000, 10000, 10000ull * 10000 * 4));
    EXPECT_FALSE(clipboard_image_fits(10001, 10000, 10001ull * 10000 * 4));
    EXPECT_FALSE(clipboard_image_fits(0, 10, 0));
    // 2 × 2 pixels need 16 bytes, so 15 is one short.
    EXPECT_FALSE(clipboard_image_fits(2, 2, 15));
    // Four bytes for each of these pixels exceed 64 bits, so a size check must not be fooled by a
    // wrapped product.
    EXPECT_FALSE(clipboard_image_fits(0xFFFFFFFFu, 0xFFFFFFFFu, 0));
}

TEST(HostServices, AClipboardPngBecomesStraightRgba) {
    // Six pixels with alphas 255, 128, 0, 4, 8 and 12. The fully transparent one keeps its blue of
    // 255, which premultiplied colour would lose, so comparing all 24 bytes proves that the alpha
    // stays straight.
    const std::vector<std::uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0,  255, 0,
                                            1,   2, 3, 4,   5, 6,   7, 8,   9, 10, 11,  12};
    auto png = render::encode_png_rgba(rgba, 3, 2, std::nullopt, 6);
    ASSERT_TRUE(png);
    auto image = clipboard_image_from_png(std::string(png->begin(), png->end()));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 3u);
    EXPECT_EQ(image->height, 2u);
    EXPECT_EQ(image->rgba, rgba);
    EXPECT_FALSE(clipboard_image_from_png("not a png"));
}

TEST(HostServices, TheFirstControllerMasksItsButtons) {
    // Bit 0 comes from the button word and bit 7 from the last value, 0.6, which is over one half:
    // 0x01 | 0x80 = 0x81.
    EXPECT_EQ(gamepad_mask(ControllerReading{1, 0, 0.6f}), 0x0081u);
    EXPECT_EQ(gamepad_mask(ControllerReading{0, 0.5f, 0.5f}), 0u);  // exactly 0.5 is not pressed
    EXPECT_EQ(gamepad_mask(ControllerReading{0x00C0, 0, 0}), 0u);   // triggers come from their values
    // Bits count from 0, so bit 16 is the 17th button and the last one let through.
    EXPECT_EQ(gamepad_mask(ControllerReading{1u << 16, 0, 0}), 1u << 16) << "Home reaches the player";
    EXPECT_EQ(gamepad_mask(ControllerReading{1u << 17, 0, 0}), 0u) << "no 18th button";
    EXPECT_EQ(gamepad_mask(std::nullopt), 0u);
}

TEST(HostServices, AProgramDialogAnswersOffTheCallersThread) {
    const fs::path dir = fs::temp_directory_path() / ("pelto-dialog-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path chooser = dir / "chooser";
    // The stream is a temporary, closed at the end of this statement, so the script is complete
    // before it runs. Its sleep keeps the dialog open long enough for the first poll to find no
    // answer.
    std::ofstream(chooser) << "#!/bin/sh\nsleep 0.2\nprintf '/home/me/Plan.pelto\\n'\n";
    ::chmod(chooser.c_str(), 0755);
    // The chooser stands in for zenity, with no portal to ask first.
    HostPrograms programs;
    programs.zenity = chooser.string();
    ui::DialogHandle handle = start_host_dialog(programs, HostDialog::open, "Open", "", {"pelto"});
    EXPECT_FALSE(handle->poll());  // still open
    std::optional<Strings> answer;
    // Up to 500 polls 10 ms apart give the program about five seconds. The loop tests for an
    // answer, not for a path, because an empty list is an answer too.
    for (int i = 0; i < 500 && !answer; ++i) {
        answer = handle->poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, Strings{"/home/me/Plan.pelto"});
    // A cancelled dialog (status 1) answers no path.
    std::ofstream(chooser) << "#!/bin/sh\nexit 1\n";
    // Rewriting the script truncated the same file, so it is still executable.
    handle = start_host_dialog(programs, HostDialog::open, "Open", "", {"pelto"});
    // Without the reset the loop would end at once on the first dialog's path.
    answer.reset();
    for (int i = 0; i < 500 && !answer; ++i) {
        answer = handle->poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->empty());
    fs::remove_all(dir);
}

// Gives the dialog that the editor draws for this handle, or null when the handle is of another
// kind or has none to show, as after its answer was polled. The caller does not own the pointer.
ui::PathDialog* drawn(const ui::DialogHandle& h) {
    auto* source = dynamic_cast<ui::DrawnDialogSource*>(h.get());
    return source ? source->in_app_dialog() : nullptr;
}

// Without a portal and without zenity the editor draws its own dialog, with the same types, at home first
// and then where the last one ended, hidden entries shown as they were there.
TEST(HostServices, WithoutPortalOrZenityTheEditorsOwnDialogOpens) {
    const fs::path home = fs::temp_directory_path() / ("pelto-home-" + std::to_string(::getpid()));
    fs::create_directories(home / "Designs");
    HostPrograms programs;
    programs.home = home.string();
    ui::DialogHandle h =
        start_host_dialog(programs, HostDialog::save, "Save as", "Plan.pelto", {"pelto", "fig"});
    ui::PathDialog* d = drawn(h);
    ASSERT_NE(d, nullptr) << "at once: nothing to wait for";
    EXPECT_EQ(d->kind, ui::DialogKind::save);
    EXPECT_EQ(d->title, "Save as");
    EXPECT_EQ(d->name, "Plan.pelto");
    EXPECT_EQ(d->folder, home.string());
    EXPECT_EQ(d->filters,
              (std::vector<ui::PathFilter>{{"Pelto (.pelto)", {"pelto"}}, {".fig (experimental)", {"fig"}}}));
    EXPECT_FALSE(h->poll());
    EXPECT_FALSE(d->show_hidden);
    // Designs is the only entry in this home, so entry 0 enters it. The dialog is then cancelled,
    // yet its folder and hidden setting must still carry over to the next one.
    ui::activate_entry(*d, 0);
    ui::set_show_hidden(*d, true);
    ui::cancel_path_dialog(*d);
    EXPECT_EQ(h->poll(), Strings{});
    EXPECT_EQ(drawn(h), nullptr);

    // With nothing remembered, this dialog would start in home again, with hidden entries off.
    h = start_host_dialog(programs, HostDialog::open_many, "Open", {}, {"pelto"});
    ASSERT_NE(drawn(h), nullptr);
    EXPECT_EQ(drawn(h)->folder, (home / "Designs").string()) << "where the last dialog ended";
    EXPECT_TRUE(drawn(h)->show_hidden) << "as the last dialog showed them";
    EXPECT_EQ(drawn(h)->kind, ui::DialogKind::open_many);
    fs::remove_all(home);
}

// A portal that cannot be reached and no zenity: the worker gives up and the editor's dialog takes over.
TEST(HostServices, APortalThatFailsFallsBackToTheEditorsOwnDialog) {
    HostPrograms programs;
    programs.use_portal = true;
    // No socket exists at this path, so the connection fails whether or not the machine runs a
    // bus.
    programs.portal_bus = "unix:path=/nonexistent/pelto-bus";
    programs.home = "/";
    ui::DialogHandle h = start_host_dialog(programs, HostDialog::folder, "Export", {}, {});
    ui::PathDialog* d = nullptr;
    // Here the drawn dialog appears only after the portal attempt has failed, so the test has to
    // wait for it.
    for (int i = 0; i < 500 && !d; ++i) {
        d = drawn(h);
        if (!d) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->kind, ui::DialogKind::folder);
    EXPECT_FALSE(h->poll());
    // Confirming a folder dialog without picking an entry answers the folder it shows, here the
    // home "/".
    ui::confirm_path_dialog(*d);
    EXPECT_EQ(h->poll(), Strings{"/"});
}

}  // namespace
}  // namespace brendosta::app
