/*
 * Checks controller_button_bit, which turns an SDL controller button into a bit number or into
 * nothing. One test pairs chosen buttons with the exact answer, among them some that have no bit;
 * the other sweeps SDL's whole button range and compares all the bits it collects with the full
 * expected list.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <set>

#include "ui-support/native_window.h"

namespace brendosta::ui_support {
namespace {

TEST(Controller, ButtonsMapToThePlayersBits) {
    const struct {
        SDL_GameControllerButton button;
        std::optional<int> bit;
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_A, 0},
        {SDL_CONTROLLER_BUTTON_Y, 3},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 4},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 5},
        {SDL_CONTROLLER_BUTTON_BACK, 8},
        {SDL_CONTROLLER_BUTTON_START, 9},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 11},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, 12},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 15},
        {SDL_CONTROLLER_BUTTON_GUIDE, 16},
        {SDL_CONTROLLER_BUTTON_MISC1, std::nullopt},
        {SDL_CONTROLLER_BUTTON_PADDLE1, std::nullopt},
        {SDL_CONTROLLER_BUTTON_TOUCHPAD, std::nullopt},
        {SDL_CONTROLLER_BUTTON_INVALID, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(controller_button_bit(c.button), c.bit) << "button " << c.button;
}

TEST(Controller, EveryButtonButTheTriggersHasOneButton) {
    // A multiset keeps repeats, so two buttons that gave the same bit would show up as an extra
    // element.
    std::multiset<int> bits;
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
        if (const std::optional<int> bit = controller_button_bit(b)) bits.insert(*bit);
    const std::multiset<int> expected = {0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_EQ(bits, expected) << "bits 6 and 7 are the triggers' axes";
}

}  // namespace
}  // namespace brendosta::ui_support
