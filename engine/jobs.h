#pragma once
// Background jobs addressed by name (at most one job of a name runs in a session) and the per-frame
// driver that runs them beside the live-session upkeep.

#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/session.h"

namespace brendosta::engine {

bool job_running(const Session& s, std::string_view name);
// The removed jobs are dropped: their work is never run again.
void stop_jobs_named(Session& s, std::string_view name);
// Takes the job into the session's list; it runs from the next `poll_background_jobs` on. Returns its
// number.
std::uint64_t run_job(Session& s, JobRecord job);
// Replaces a running job of the same name and hands the new record to `run_job`, whose result it returns
// (the job's number; the first job of a session is 1).
std::uint64_t start_job(Session& s, std::string_view name, std::function<bool(JobRecord&)> work,
                        std::function<void(Session&, std::vector<json::Json>)> collect = {});

// Every frame: ends entries whose tab went, applies received batches and recovered changes, follows a
// followed participant's view, and runs one step of every job, handing the results to the job's
// `collect`; a finished job leaves the list.
void poll_background_jobs(Session& s);

}  // namespace brendosta::engine
