#pragma once
// Batches: several commands as one undo step, with `{"$step": n, "field": k}` references to the
// results of earlier steps.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/errors.h"
#include "engine/session.h"
#include "json/value.h"

namespace brendosta::engine {

inline constexpr std::size_t kMaxStepRefDepth = 64;
// Batches inside batches; each level runs the dispatcher again on this thread.
inline constexpr std::size_t kMaxBatchNesting = 16;

EngineResult<json::Json> resolve_step_refs(const json::Json& value, const std::vector<json::Json>& results,
                                           std::size_t completed, std::size_t step, std::size_t depth = 0);

// `file.import` with inline `data`, or a batch holding such a step at any depth.
bool carries_import_data(std::string_view id, const json::Json& params);
// Whether a file given beside the parameters is read: by a `file.import` naming neither `path` nor
// `data`, or by a batch holding such a step at any depth (each such step is given it).
bool takes_given_file(std::string_view id, const json::Json& params);

struct BatchStep {
    std::string command;
    json::Json params;
    FileBytes file;  // the batch's own, for the steps that take it
};

CommandResult run_batch_step(Session& s, const std::vector<json::Json>& results, std::size_t step,
                             std::string_view command, const json::Json& params, FileBytes file = nullptr);
// The steps' results, or the first error with every tab as before the batch.
EngineResult<std::vector<json::Json>> run_batch(Session& s, std::string_view label,
                                                const std::vector<BatchStep>& steps);

}  // namespace brendosta::engine
