/*
 * Runs a session's background jobs one step per poll, beside the upkeep of its live entries.
 * start_job drops any job of the same name, builds a numbered record and lets run_job append it to
 * s.jobs; poll_background_jobs later calls its work and hands the results to its collect. Jobs are
 * looked up again by number at each step, because the list can change while callbacks run.
 */
#include "engine/jobs.h"

#include <algorithm>
#include <vector>

#include "engine/live/live.h"
#include "engine/live/live_events.h"
#include "engine/live/presence.h"

namespace brendosta::engine {

namespace {

std::vector<JobRecord>::iterator job_numbered(Session& s, std::uint64_t number) {
    return std::find_if(s.jobs.begin(), s.jobs.end(), [&](const JobRecord& j) { return j.number == number; });
}

void drive_jobs(Session& s) {
    // Jobs that a callback adds during this pass are not among the copied numbers, so they first
    // run in the next poll.
    std::vector<std::uint64_t> numbers;
    numbers.reserve(s.jobs.size());
    for (const JobRecord& j : s.jobs)
        numbers.push_back(j.number);
    for (std::uint64_t number : numbers) {
        // An earlier job's results may have stopped or replaced this one.
        auto it = job_numbered(s, number);
        if (it == s.jobs.end()) continue;
        // A job without work counts as finished at its first step.
        const bool done = it->work ? it->work(*it) : true;
        std::vector<json::Json> results = std::move(it->results);
        it->results.clear();
        auto collect = done ? std::move(it->collect) : it->collect;
        // The record is erased before collect runs, so collect may start or stop jobs, even of
        // this name, without breaking an iterator in use.
        if (done) s.jobs.erase(it);
        if (collect && (!results.empty() || done)) collect(s, std::move(results));
    }
}

}  // namespace

bool job_running(const Session& s, std::string_view name) {
    return std::any_of(s.jobs.begin(), s.jobs.end(), [&](const JobRecord& j) { return j.name == name; });
}

void stop_jobs_named(Session& s, std::string_view name) {
    std::erase_if(s.jobs, [&](const JobRecord& j) { return j.name == name; });
}

std::uint64_t run_job(Session& s, JobRecord job) {
    const std::uint64_t number = job.number;
    s.jobs.push_back(std::move(job));
    return number;
}

std::uint64_t start_job(Session& s, std::string_view name, std::function<bool(JobRecord&)> work,
                        std::function<void(Session&, std::vector<json::Json>)> collect) {
    stop_jobs_named(s, name);
    ++s.job_counter;
    JobRecord job;
    job.name = std::string(name);
    job.number = s.job_counter;
    if (auto tab = current_tab(s)) job.tab = (*tab)->id;
    job.work = std::move(work);
    job.collect = std::move(collect);
    return run_job(s, std::move(job));
}

void poll_background_jobs(Session& s) {
    // A plug-in run going on between frames (its host steps it) may be rolled back: nothing else changes
    // the session meanwhile (received batches wait in the link).
    if (s.plugin_run) return;
    poll_live_link(s);
    reconcile_live_sessions(s);
    std::vector<std::uint64_t> ids;
    for (const auto& [id, e] : s.live.entries)
        ids.push_back(id);
    for (std::uint64_t id : ids) {
        apply_remote_batches(s, id);
        send_held_batches(s, id);
    }
    apply_recovered_changes(s);
    // The ids were copied before the calls above, so an entry may be gone by now.
    for (std::uint64_t id : ids)
        if (s.live.entries.contains(id)) apply_followed_view(s, id);
    drive_jobs(s);
}

}  // namespace brendosta::engine
