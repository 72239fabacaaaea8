/*
 * Checks how presences are held back to one per 33 ms window, with the time passed in by hand so
 * that no test waits. An offer is either returned for sending at once or kept as the withheld one,
 * where a newer offer replaces it. A later take hands out the withheld presence once the window
 * since the last sending is over. The map tests do the same for several files and ask for the
 * earliest moment at which a caller has to wake.
 */
#include "collab-net/throttle.h"

#include <gtest/gtest.h>

namespace brendosta::collab_net {
namespace {

using std::chrono::milliseconds;

// An hour past the clock's epoch, so that the tests can subtract up to half a second and stay
// after it.
const HubTime t0 = HubTime{} + std::chrono::hours(1);

Presence at(double x) {
    Presence p;
    p.cursor = Cursor{1, x, 0};
    return p;
}

// Gives -1 for a missing presence or cursor; the tests use positive x values, so the two can't be
// confused.
double x_of(const std::optional<Presence>& p) {
    return p && p->cursor ? p->cursor->x : -1;
}

TEST(PresenceThrottle, ABurstSendsTheFirstAndTheNewestHeld) {
    PresenceThrottle t;
    EXPECT_EQ(x_of(presence_offer(t, at(1), t0)), 1);
    EXPECT_FALSE(presence_offer(t, at(2), t0 + milliseconds(10)));
    EXPECT_FALSE(presence_offer(t, at(3), t0 + milliseconds(20)));
    EXPECT_FALSE(presence_take_due(t, t0 + milliseconds(32)));
    // The due time comes from the last sending, t0, plus 33 ms, and not from the offers at 10 and
    // 20 ms.
    EXPECT_EQ(presence_due(t, t0), t0 + milliseconds(33));
    EXPECT_EQ(x_of(presence_take_due(t, t0 + milliseconds(33))), 3);  // exactly at the due instant
    EXPECT_FALSE(t.withheld);
    EXPECT_FALSE(presence_take_due(t, t0 + milliseconds(100)));  // the second was never sent
    // The window counts from the held one's sending.
    EXPECT_FALSE(presence_offer(t, at(4), t0 + milliseconds(60)));
    EXPECT_EQ(x_of(presence_offer(t, at(5), t0 + milliseconds(66))), 5);  // elapsed equal to the window
    // Presence 4, held at 60 ms, is dropped when the newer 5 goes out directly; otherwise a stale
    // position would follow it.
    EXPECT_FALSE(t.withheld);
}

TEST(PresenceThrottle, AClockThatGoesBackHoldsThePresence) {
    PresenceThrottle t;
    presence_offer(t, at(1), t0);
    // The elapsed time is -500 ms, which counts as less than the window, so the offer is held and
    // not sent.
    EXPECT_FALSE(presence_offer(t, at(2), t0 - milliseconds(500)));
    EXPECT_EQ(x_of(t.withheld), 2);
}

TEST(PresenceThrottle, DuePresencesOfOneFile) {
    ThrottleMap m;
    presence_offer(m[4], at(4), t0 - milliseconds(40));
    presence_offer(m[4], at(40), t0 - milliseconds(39));
    presence_offer(m[2], at(2), t0 - milliseconds(33));
    presence_offer(m[2], at(20), t0 - milliseconds(30));
    presence_offer(m[9], at(9), t0 - milliseconds(10));
    presence_offer(m[9], at(90), t0 - milliseconds(5));
    // File 2 has waited exactly 33 ms and file 4 has waited 40, so both are due; file 9 has waited
    // 10. The result goes by file number, although 4 was put in first.
    auto due = due_presences(m, t0);
    ASSERT_EQ(due.size(), 2u);
    EXPECT_EQ(due[0].first, 2u);
    EXPECT_EQ(x_of(due[0].second), 20);
    EXPECT_EQ(due[1].first, 4u);
    // Taking a presence starts a new window at the time passed in.
    EXPECT_EQ(m[4].last_sent, t0);
    EXPECT_EQ(x_of(m[9].withheld), 90);  // not due: kept with its last sending
    EXPECT_EQ(m[9].last_sent, t0 - milliseconds(10));
}

TEST(PresenceThrottle, EarliestDeadlineOverEveryFile) {
    ThrottleMap quiet;
    presence_offer(quiet[1], at(1), t0);  // sent, nothing held
    ThrottleMap a;
    presence_offer(a[1], at(1), t0 - milliseconds(10));
    presence_offer(a[1], at(2), t0 - milliseconds(1));
    ThrottleMap b;
    presence_offer(b[7], at(1), t0 - milliseconds(30));
    presence_offer(b[7], at(2), t0 - milliseconds(2));
    ThrottleMap late;
    presence_offer(late[3], at(1), t0 - milliseconds(500));
    presence_offer(late[3], at(2), t0 - milliseconds(499));

    EXPECT_FALSE(next_presence_deadline({}, t0));
    EXPECT_FALSE(next_presence_deadline({&quiet}, t0));
    // Map a is due at -10 + 33 = 23 ms and b at -30 + 33 = 3 ms; quiet holds nothing and adds no
    // deadline.
    EXPECT_EQ(next_presence_deadline({&quiet, &a, &b}, t0), t0 + milliseconds(3));
    EXPECT_EQ(next_presence_deadline({&a, &late}, t0), t0 - milliseconds(467));  // a past moment: no wait
    // The second argument is a deadline the caller already has: 1 ms comes before b's 3 ms and is
    // kept, while 50 ms gives way to it.
    EXPECT_EQ(earliest_presence_due({&a, &b}, t0 + milliseconds(1), t0), t0 + milliseconds(1));
    EXPECT_EQ(earliest_presence_due({&a, &b}, t0 + milliseconds(50), t0), t0 + milliseconds(3));
    // Held before anything was sent: due at once.
    ThrottleMap fresh;
    fresh[5].withheld = at(5);
    // The entry has no last sending to count from, so its deadline is the present moment, ahead of
    // a's 23 ms.
    EXPECT_EQ(next_presence_deadline({&fresh, &a}, t0), t0);
}

}  // namespace
}  // namespace brendosta::collab_net
