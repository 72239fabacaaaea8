#pragma once
// Background jobs addressed by name: at most one job of a name runs in a session.

#include <functional>
#include <string_view>

#include "engine/session.h"

namespace brendosta::engine {

bool job_running(const Session& s, std::string_view name);
void stop_jobs_named(Session& s, std::string_view name);
// Replaces a running job of the same name; the job is kept in `jobs` for the host's driver. Returns
// the job's number (the first job of a session is 1).
std::uint64_t start_job(Session& s, std::string_view name, std::function<void(JobRecord&)> work);

}  // namespace brendosta::engine
