/*
 * Joins the thread commands and the reading commands into one list, thread commands first, keeping
 * each group's own order.
 */
#include "engine/cmd/comment/comment_module.h"

#include "engine/cmd/comment/reading.h"
#include "engine/cmd/comment/threads.h"

namespace brendosta::engine {

std::vector<CommandRecord> comment_commands() {
    std::vector<CommandRecord> out;
    for (auto rows : {thread_commands(), reading_commands()})
        out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

}  // namespace brendosta::engine
