/*
 * Keeps a per-thread stack of catchers linked through `previous_`; they must end in reverse order
 * of creation, or `t_catch` would name a dead one.
 */
#include "engine/file_bytes.h"

#include "base/base64.h"

namespace brendosta::engine {
namespace {

thread_local FileBytesCatch* t_catch = nullptr;

}  // namespace

FileBytesCatch::FileBytesCatch() : previous_(t_catch) {
    t_catch = this;
}

FileBytesCatch::~FileBytesCatch() {
    t_catch = previous_;
}

void answer_file_data(json::Json& out, std::string bytes) {
    if (t_catch) {
        t_catch->bytes_ = std::move(bytes);
        return;
    }
    out["data"] = base::base64_encode(bytes);
}

}  // namespace brendosta::engine
