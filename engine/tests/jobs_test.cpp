/*
 * Exercises the session's background jobs, whose work advances only when poll_background_jobs is
 * called. Each test starts jobs or live entries on its own Session and polls by hand, so progress
 * is counted in polls rather than time. The counters are locals of the test, reached by pointer or
 * reference from the job's work and callbacks.
 */
#include "engine/jobs.h"
#include "engine/live/live_link_fake.h"

#include <gtest/gtest.h>

#include "engine/live/live.h"
#include "engine/tests/engine_fixture.h"

namespace brendosta::engine {
namespace {

using json::Json;

// A job that reports one result per poll and finishes after `steps` polls.
std::function<bool(JobRecord&)> counting(int steps, int* runs) {
    // Keeps the caller's pointer, so the int must outlive the job, and jobs given the same pointer
    // share one count.
    return [steps, runs](JobRecord& job) {
        ++*runs;
        job.results.push_back(Json(*runs));
        return *runs >= steps;
    };
}

TEST(Jobs, AReplacedJobsWorkIsAbandoned) {
    Session s;
    int first = 0, second = 0;
    start_job(s, "plugin.directory.install", counting(5, &first));
    start_job(s, "plugin.directory.install", counting(5, &second));
    poll_background_jobs(s);
    EXPECT_EQ(first, 0);  // the replaced job's work is abandoned
    EXPECT_EQ(second, 1);
}

TEST(Jobs, WorkRunsWhenPolledAndFinishedJobsLeave) {
    Session s = testing::test_session();
    int runs = 0;
    std::vector<Json> collected;
    int finished_calls = 0;
    start_job(s, "fetch", counting(2, &runs), [&](Session& session, std::vector<Json> results) {
        EXPECT_EQ(&session, &s);
        ++finished_calls;
        for (Json& r : results)
            collected.push_back(std::move(r));
    });
    EXPECT_EQ(s.jobs[0].tab, s.tabs[0].id);
    EXPECT_EQ(runs, 0);  // nothing runs before the host polls
    poll_background_jobs(s);
    EXPECT_TRUE(job_running(s, "fetch"));
    poll_background_jobs(s);
    EXPECT_FALSE(job_running(s, "fetch"));
    EXPECT_EQ(collected, (std::vector<Json>{Json(1), Json(2)}));
    // The callback runs after each poll that produced results, not once at the end, and gets only
    // the new ones; otherwise collected would hold 1, 1, 2.
    EXPECT_EQ(finished_calls, 2);
    poll_background_jobs(s);
    EXPECT_EQ(runs, 2);

    // Numbers are not reused after a job ends.
    EXPECT_EQ(start_job(s, "fetch", {}), 2u);
    poll_background_jobs(s);  // no work: finished at once
    EXPECT_TRUE(s.jobs.empty());
    // The list is empty here, yet the number still moves on from 2 to 3.
    EXPECT_EQ(start_job(s, "other", {}), 3u);
}

TEST(Jobs, ResultsMayStopOtherJobs) {
    Session s;
    int runs = 0;
    start_job(
        s, "a",
        [](JobRecord& j) {
            j.results.push_back(Json("stop b"));
            // Finishes on the first poll, so the callback removes b while that same poll still has
            // b and c ahead of it.
            return true;
        },
        [](Session& session, std::vector<Json>) { stop_jobs_named(session, "b"); });
    start_job(s, "b", counting(3, &runs));
    start_job(s, "c", counting(3, &runs));
    poll_background_jobs(s);
    // b and c share the counter, so 1 shows that just one ran; the name check below tells which.
    EXPECT_EQ(runs, 1);  // only c ran
    ASSERT_EQ(s.jobs.size(), 1u);
    EXPECT_EQ(s.jobs[0].name, "c");
}

TEST(Jobs, PollingKeepsLiveSessionsInStep) {
    Session s = testing::test_session();
    std::vector<std::uint64_t> ended;
    auto link = std::make_shared<FakeLiveLink>();
    link->on_ended = [&](std::uint64_t id) { ended.push_back(id); };
    s.live.link = link;
    LiveEntry e;
    e.owner_tab = 12345;  // a closed tab
    e.shared_tab = 12345;
    e.state = LiveConnection::live;
    // The key 3 is the id that on_ended must receive.
    s.live.entries[3] = e;
    poll_background_jobs(s);
    EXPECT_EQ(ended, std::vector<std::uint64_t>{3});
    EXPECT_EQ(s.notice, std::string(kLiveFileClosedNotice));
}

}  // namespace
}  // namespace brendosta::engine
