#pragma once
// The model's codecs are written in the terms of the generic codec frame.

namespace brendosta::json {}

namespace brendosta::model::json {
using namespace ::brendosta::json;
}  // namespace brendosta::model::json
