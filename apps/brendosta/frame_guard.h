#pragma once
// The guard around each stage of a window's frame (its logic, its interface pass, the requests answered
// between frames): a failure thrown out of the interface's own code is logged and reported, and that
// stage of the frame is given up, so the next frame runs as usual instead of the process ending.

#include <functional>
#include <string>

namespace brendosta::app {

// Runs `stage`. When it throws, logs "UI panic: {}" with the failure's text ("panic" when it carries
// none) under the interface's log target, hands that text to `failed` and answers false.
bool run_frame_stage(const std::function<void()>& stage,
                     const std::function<void(const std::string&)>& failed);

}  // namespace brendosta::app
