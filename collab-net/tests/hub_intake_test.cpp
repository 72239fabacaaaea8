/*
 * Checks what is decided around a connection outside the hub's own steps: telling a health check
 * by its first bytes, turning an address into keys with limits, wording the size refusal, and
 * spending the message and signal allowances. It then exercises the writer queue, first alone for
 * its places, order and byte count, then between a producer and a writer that sleeps. Only that
 * last test starts a thread; the rate tests pass in time points of their own, and the
 * single-threaded queue tests pop with a deadline of now.
 */
#include "collab-net/hub_connection.h"

#include <thread>

#include <gtest/gtest.h>

#include "collab-net/hub_options.h"

namespace brendosta::collab_net {
namespace {

using std::chrono::milliseconds;

// last_look turns an undecided answer into a final one: "GE" may still become "GET ", so it is
// more at first and other on the last look, while "GX" can't and is other at once. The last path
// segment before a query decides, so "/a/healthz" counts and "/healthz/" doesn't.
TEST(HubIntake, WhatTheFirstBytesSay) {
    struct Case {
        std::string bytes;
        bool last_look;
        Sniff sniff;
    };
    const Case cases[] = {
        {"GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n", false, Sniff::health},
        {"GET /healthz?deep=1 HTTP/1.1\r\n", false, Sniff::health},
        {"GET /a/healthz HTTP/1.1\r\n", false, Sniff::health},
        {"GET /healthz\r\n", false, Sniff::health},
        {"GET healthz HTTP/1.1\r\n", false, Sniff::other},  // shorter than "/healthz"
        {"GET /health HTTP/1.1\r\n", false, Sniff::other},
        {"GET /healthz/ HTTP/1.1\r\n", false, Sniff::other},
        {"GET / HTTP/1.1\r\n", false, Sniff::other},
        {"GET \r\n", false, Sniff::other},
        {"POST /healthz HTTP/1.1\r\n", false, Sniff::other},
        {"get /healthz HTTP/1.1\r\n", false, Sniff::other},
        {"GE", false, Sniff::more},
        {"GE", true, Sniff::other},
        {"GX", false, Sniff::other},
        {"GET /healthz", false, Sniff::more},
        {"GET /" + std::string(2100, 'a'), false, Sniff::other},  // no line end within 2048 bytes
        {"", false, Sniff::other},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sniff_health_check(c.bytes, c.last_look), c.sniff) << c.bytes.substr(0, 40);
}

// An IPv4 address gives one /32 key, whether it comes plain or mapped into IPv6; an IPv6 address
// gives three, from the narrowest block to the widest.
TEST(HubIntake, AddressKeysAndTheirLimits) {
    const auto v4 = address_keys(*platform::parse_ip_address("::ffff:192.0.2.7"));
    ASSERT_EQ(v4.size(), 1u);
    EXPECT_EQ(v4[0].key, address_keys(*platform::parse_ip_address("192.0.2.7"))[0].key);
    EXPECT_EQ(v4[0].key.prefix, 32);

    // The fourth groups, 2 and ff, differ only in their low byte, which is bits 57 to 64 of the
    // address. The /64 keys therefore part while the /56 and /48 keys stay equal.
    const auto a = address_keys(*platform::parse_ip_address("2001:db8:1:2:3::1"));
    const auto b = address_keys(*platform::parse_ip_address("2001:db8:1:ff:3::1"));
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0].key.prefix, 64);
    EXPECT_EQ(a[1].key.prefix, 56);
    EXPECT_EQ(a[2].key.prefix, 48);
    EXPECT_FALSE(a[0].key == b[0].key);  // other /64
    EXPECT_TRUE(a[1].key == b[1].key);   // the same /56
    EXPECT_TRUE(a[2].key == b[2].key);

    struct Case {
        std::uint32_t weight;
        std::uint64_t per_address, max_connections, limit;
    };
    // The limit is weight times per_address, held for weight 2 to a sixteenth of max_connections
    // and for weight 4 to an eighth. With 4 and 10 the product is 40, but 64 / 8 leaves 8; with 2,
    // 1 and 8 the cap would be 8 / 16 = 0 and is raised to 1.
    const Case cases[] = {
        {1, 2, 64, 2},
        {2, 2, 64, 4},
        {4, 2, 64, 8},
        {2, 10, 64, 4},  // capped by 64 / 16
        {4, 10, 64, 8},
        {2, 1, 8, 1},
        {4, 1, 4, 1},               // never below 1
        {4, UINT64_MAX, 800, 100},  // the product saturates
    };
    for (const Case& c : cases)
        EXPECT_EQ(address_key_limit(AddressKey{GroupKey{}, c.weight}, c.per_address, c.max_connections),
                  c.limit)
            << c.weight << " " << c.per_address << " " << c.max_connections;
}

// The wording changes at 1 MiB. Below it the limit is given in whole KiB rounded down, so
// 1,048,575 bytes reads as 1023 KiB; from 1,048,576 on it is given in MiB with the longer hint.
TEST(HubIntake, TooLargeTexts) {
    const std::pair<std::uint64_t, std::string> cases[] = {
        {65'536, "message too large: this server takes at most 64 KiB at once here"},
        {1'048'575, "message too large: this server takes at most 1023 KiB at once here"},
        {1'048'576,
         "message too large: this server takes at most 1 MiB at once (a change that big can't be kept here)"},
        {67'108'864,
         "message too large: this server takes at most 64 MiB at once (a change that big can't be kept "
         "here)"},
    };
    for (const auto& [limit, text] : cases)
        EXPECT_EQ(too_large_text(limit), text);
}

TEST(HubIntake, MessageAndSignalRates) {
    const HubTime t0 = HubTime{} + std::chrono::hours(1);
    const HubLimits limits;
    {
        // 401 messages within 10 ms: the 401st is one too many.
        ReadRates r(limits, t0);
        for (int i = 0; i < 400; ++i)
            ASSERT_EQ(admit_message(r, false, t0 + std::chrono::microseconds(i * 20)), Admit::pass) << i;
        // The allowance refills at about 100 a second, so the 9 ms since t0 have earned less than
        // one whole token.
        EXPECT_EQ(admit_message(r, false, t0 + milliseconds(9)), Admit::too_many);
    }
    {
        // A steady 100 a second never runs out.
        ReadRates r(limits, t0);
        for (int i = 0; i < 5000; ++i)
            ASSERT_EQ(admit_message(r, false, t0 + milliseconds(10 * i)), Admit::pass) << i;
    }
    {
        // A burst of signals: the 41st is dropped, and the message it was is still counted.
        ReadRates r(limits, t0);
        for (int i = 0; i < 40; ++i)
            ASSERT_EQ(admit_message(r, true, t0), Admit::pass);
        EXPECT_EQ(admit_message(r, true, t0), Admit::drop_signal);
        EXPECT_EQ(admit_message(r, false, t0), Admit::pass);
        // Forty passed signals, the dropped one and the plain message each paid one message token:
        // 42 in all, leaving 358.
        EXPECT_DOUBLE_EQ(r.messages.tokens, 400 - 42);
    }
    {
        ReadRates r(limits, t0);
        // One signal every 50 ms for ten seconds makes 200, five times the burst of 40, so they
        // pass only because the signal allowance refills meanwhile.
        for (int i = 0; i < 200; ++i)
            ASSERT_EQ(admit_message(r, true, t0 + milliseconds(50 * i)), Admit::pass) << i;
    }
    {
        // A clock that goes back earns nothing.
        ReadRates r(limits, t0);
        // Half a token can't pay for a message, but 100 ms forwards would earn about ten. A
        // negative interval taken by its size would let the message through.
        r.messages.tokens = 0.5;
        EXPECT_EQ(admit_message(r, false, t0 - milliseconds(100)), Admit::too_many);
    }
}

TEST(HubIntake, FreshOptions) {
    int wakes = 0;
    LiveOptions o = new_live_options([&] { ++wakes; });
    EXPECT_EQ(o.limits.max_connections, 64u);
    EXPECT_EQ(o.limits.max_message_bytes, 67'108'864u);
    EXPECT_EQ(o.limits.max_opening_message_bytes, 65'536u);
    EXPECT_EQ(o.limits.writer_queue_length, 1024u);
    EXPECT_EQ(o.limits.max_connections_per_address, 0u);
    EXPECT_EQ(o.limits.max_join_message_bytes, std::uint64_t{1} << 30);
    EXPECT_FALSE(o.fetching->load());
    EXPECT_TRUE(o.inbox->take_all().empty());
    o.inbox->push(engine::event::PeerRemoved{1});
    EXPECT_EQ(wakes, 1);  // the application's inbox wakes through the options' waker
}

TEST(HubIntake, TheWriterQueueKeepsItsPlacesForFrames) {
    WriterQueue q(2);  // used as 4
    const FrameRef frame("x");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(q.push(QueuedFrame{frame, {}}), WriterQueue::Push::queued);
    EXPECT_EQ(q.push(QueuedFrame{frame, {}}), WriterQueue::Push::full);
    // The second argument lets a close in past the places kept for frames, so a queue that is full
    // can still be told to end. Four frames and the close make the size of 5 below.
    EXPECT_EQ(q.push(CloseInstruction{kClosePolicy, "why"}, true), WriterQueue::Push::queued);
    EXPECT_EQ(q.size(), 5u);
    EXPECT_TRUE(q.pop(std::chrono::steady_clock::now()));
    // Three frames are left after the pop, so a fourth fits although the close is still queued: a
    // close takes no frame's place.
    EXPECT_EQ(q.push(QueuedFrame{frame, {}}), WriterQueue::Push::queued);
    q.writer_gone();
    EXPECT_EQ(q.size(), 0u);
    // Once the writer is gone even a close that may pass a full queue is turned away.
    EXPECT_EQ(q.push(CloseInstruction{}, true), WriterQueue::Push::gone);
}

TEST(HubIntake, TheWriterQueueKeepsItsOrderAndCountsItsFramesUntilTaken) {
    WriterQueue q(64);
    int next_in = 0;
    int next_out = 0;
    std::uint64_t bytes = 0;
    const auto push = [&](int count) {
        for (int i = 0; i < count; ++i, ++next_in) {
            std::string text = std::to_string(next_in);
            bytes += text.size();
            ASSERT_EQ(q.push(QueuedFrame{FrameRef(std::move(text)), {}}), WriterQueue::Push::queued);
        }
    };
    const auto pop = [&](int count) {
        for (int i = 0; i < count; ++i, ++next_out) {
            auto item = q.pop(std::chrono::steady_clock::now());
            ASSERT_TRUE(item);
            const auto& frame = std::get<QueuedFrame>(*item);
            EXPECT_EQ(*frame.bytes, std::to_string(next_out));
            // Lowered before the comparison, because a frame stops counting as soon as pop hands
            // it out. The texts grow from one digit to two, so a queue that counted frames instead
            // of bytes would be caught.
            bytes -= frame.bytes->size();
            EXPECT_EQ(q.queued_bytes(), bytes);
        }
    };
    // Around the end of its store, then growing while wrapped.
    push(6);
    pop(4);
    push(5);
    EXPECT_EQ(q.queued_bytes(), bytes);
    pop(3);
    // Here the queue holds 6 - 4 + 5 - 3 = 4 frames, the oldest being number 7, and goes up to 24.
    // A store that grew without putting its wrapped part back in order would hand them out
    // wrongly.
    push(20);
    ASSERT_EQ(q.push(CloseInstruction{kClosePolicy, "why"}, true), WriterQueue::Push::queued);
    EXPECT_EQ(q.queued_bytes(), bytes) << "a close counts nothing";
    pop(next_in - next_out);
    auto close = q.pop(std::chrono::steady_clock::now());
    ASSERT_TRUE(close);
    EXPECT_EQ(std::get<CloseInstruction>(*close).reason, "why");
    EXPECT_EQ(q.queued_bytes(), 0u);
    push(3);
    q.writer_gone();
    EXPECT_EQ(q.queued_bytes(), 0u) << "dropped frames count no more";
}

// The hub's frames, single, from send batches or through a file's broadcast log, and marks from another
// thread reach a writer that sleeps whenever it runs dry: every one, in order, each mark behind the
// frames queued before it. The writer subscribes to the log while it sleeps.
TEST(HubIntake, AWriterThatSleepsWhenDryTakesEveryFrameInOrder) {
    auto q = std::make_shared<WriterQueue>(16);
    ConnectionLink link;
    link.writer = WriterSender(q);
    BroadcastLog log;
    constexpr int kFrames = 20'000;
    std::vector<int> taken;
    std::vector<std::pair<int, std::size_t>> marks;  // mark, frames taken before it
    std::atomic<bool> lost{false};
    std::thread writer([&] {
        for (;;) {
            const auto asked = std::chrono::steady_clock::now();
            auto item = q->pop(asked + std::chrono::seconds(5));
            // The producer never pauses for long: a wait this long is a wake-up that never came.
            if (!item || std::chrono::steady_clock::now() - asked > std::chrono::seconds(2)) {
                lost = true;
                return;
            }
            if (const auto* f = std::get_if<QueuedFrame>(&*item)) {
                taken.push_back(std::stoi(*f->bytes));
                continue;
            }
            const std::string& reason = std::get<CloseInstruction>(*item).reason;
            if (reason == "end") return;
            marks.emplace_back(std::stoi(reason), taken.size());
        }
    });
    // Makes it likely, though not certain, that the writer is already asleep in pop when the
    // subscription comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    q->subscribe(log, 1);
    // Runs of 1000 frames, pushed singly, in batches, through the log, or each in turn, each run followed
    // by a mark and a pause until the writer has taken it all.
    bool stalled = false;
    for (int i = 0; i < kFrames && !lost; ++i) {
        const FrameRef frame(std::to_string(i));
        // Frames 0 to 999 go singly, 1000 to 1999 in batches, 2000 to 2999 through the log, and
        // from 3000 to 3999 the way is i % 3. Then the round starts again, five times in all.
        const int run = (i / 1000) % 4;
        const int way = run == 3 ? i % 3 : run;
        for (;;) {
            bool queued = false;
            if (way == 1) {
                SendBatch batch;
                queued = push_frame(link, frame, batch, false) == PushResult::queued;
            } else if (way == 2) {
                // This way has to ask for room itself before it publishes. The producer is the
                // only thread that adds frames, so the writer can only make more room between the
                // check and the publish.
                if (q->has_room()) {
                    // Counted before the frame is published: a quick writer could otherwise give
                    // the bytes back before they had been added, and the unsigned counter would
                    // wrap.
                    link.total_queued->fetch_add(frame->size());
                    log.publish(frame, std::nullopt, 1, link.total_queued, frame->size());
                    log.wake({q.get()});
                    queued = true;
                }
            } else {
                queued = q->push(QueuedFrame{frame, {}}) == WriterQueue::Push::queued;
            }
            if (queued || lost) break;
            std::this_thread::yield();  // full: the writer catches up
        }
        if (i % 1000 == 999) {
            // Zero queued bytes means the writer has taken the whole run, so the mark below finds
            // the queue dry and must wake the writer by itself.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (q->queued_bytes() > 0 && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            stalled = stalled || q->queued_bytes() > 0;
            // The mark carries the number of frames queued so far, 1000 behind frame 999, which is
            // also how many the writer must have taken when it reads the mark.
            q->push(CloseInstruction{kClosePolicy, std::to_string(i + 1)}, true);
        }
    }
    q->push(CloseInstruction{kClosePolicy, "end"}, true);
    // taken and marks are plain vectors filled by the writer's thread, so they may be read only
    // after this join.
    writer.join();
    ASSERT_FALSE(lost || stalled) << "the writer slept through a frame after " << taken.size();
    ASSERT_EQ(taken.size(), std::size_t{kFrames});
    for (int i = 0; i < kFrames; ++i)
        ASSERT_EQ(taken[i], i);
    ASSERT_EQ(marks.size(), std::size_t{kFrames / 1000});
    for (const auto& [mark, before] : marks)
        EXPECT_EQ(before, static_cast<std::size_t>(mark));
    EXPECT_EQ(q->queued_bytes(), 0u);
    EXPECT_EQ(link.address_queued->load(), 0u);
    EXPECT_EQ(link.total_queued->load(), 0u);
}

}  // namespace
}  // namespace brendosta::collab_net
