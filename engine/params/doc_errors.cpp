/*
 * Tests the error's kind for NoSuchNode and carries its id over; other kinds keep just their text.
 */
#include "engine/params/doc_errors.h"

namespace brendosta::engine {

EngineError engine_error_from_doc(const model::DocError& error) {
    if (const auto* missing = std::get_if<model::NoSuchNode>(&error.kind)) return NoSuchNode{missing->id};
    return Message{error.text()};
}

}  // namespace brendosta::engine
