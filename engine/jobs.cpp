#include "engine/jobs.h"

#include <algorithm>

namespace brendosta::engine {

bool job_running(const Session& s, std::string_view name) {
    return std::any_of(s.jobs.begin(), s.jobs.end(), [&](const JobRecord& j) { return j.name == name; });
}

void stop_jobs_named(Session& s, std::string_view name) {
    std::erase_if(s.jobs, [&](const JobRecord& j) { return j.name == name; });
}

std::uint64_t start_job(Session& s, std::string_view name, std::function<void(JobRecord&)> work) {
    stop_jobs_named(s, name);
    ++s.job_counter;
    JobRecord job;
    job.name = std::string(name);
    job.number = s.job_counter;
    if (auto tab = current_tab(s)) job.tab = (*tab)->id;
    job.work = std::move(work);
    s.jobs.push_back(std::move(job));
    return s.job_counter;
}

}  // namespace brendosta::engine
