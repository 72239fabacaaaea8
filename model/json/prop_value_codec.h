#pragma once
// Free JSON values (the value of a set-variable action, an instance's property values): any JSON, kept
// as given with each number's kind. Read from a value tree, buffered content or text; nesting is bounded
// in every source, so a deep value from a peer fails as an ordinary reading error.

#include "json/json_fwd.h"

#include "json/buffered.h"
#include "json/errors.h"
#include "json/text_reader.h"
#include "model/json/frame.h"
#include "model/prop_value.h"

namespace brendosta::model::json {

// A float that is not finite becomes null; from buffered content, kinds JSON lacks are refused with
// "any valid JSON value" (byte strings) and keys that are not text with "a string key".
struct PropValueCodec {
    using Value = PropValue;
    static CodecResult<PropValue> from_value(const Json& v);
    static CodecResult<PropValue> from_buffered(const BufferedValue& v);
    static CodecResult<PropValue> from_text(TextReader& r);
};

}  // namespace brendosta::model::json
