#pragma once
// Variable expressions in JSON: an object with one key naming the variant, {"value": <variable value>},
// {"op": {"op": "add", "args": [...]}}, {"mode": {"collection": ...}} or {"inMode": {"variable": ...,
// "mode": ...}}. A record variant's body is an object, and from buffered content also the array of its
// fields in order; from a value tree arrays are refused. Text is captured into buffered content first
// (a document's expressions always sit in buffered action bodies), so it reads as buffered content does,
// errors placed at the end of the expression. Shape only: arity, types and names are the expression
// checker's.
//
// Expressions nest through `args`; every source is held to the frame's nesting bound, so a deep
// expression from a peer is an ordinary "recursion limit exceeded" error.

#include <optional>

#include "json/json_fwd.h"

#include "json/buffered.h"
#include "json/errors.h"
#include "json/text_reader.h"
#include "model/expr.h"
#include "model/json/frame.h"

namespace brendosta::json {
class JsonWriter;
}

namespace brendosta::model::json {

struct ExprCodec {
    using Value = Expr;
    static CodecResult<Expr> from_value(const Json& v);
    static CodecResult<Expr> from_buffered(const BufferedValue& v);
    static CodecResult<Expr> from_text(TextReader& r);
};

// An operator name, or a one-key object naming it with null (from buffered content also an empty map).
struct ExprOpCodec {
    using Value = ExprOp;
    static CodecResult<ExprOp> from_value(const Json& v);
    static CodecResult<ExprOp> from_buffered(const BufferedValue& v);
    static CodecResult<ExprOp> from_text(TextReader& r);
};

inline CodecResult<Expr> deserialize_expr(TextReader& r) {
    return ExprCodec::from_text(r);
}

// An optional expression field: null (from buffered content also none) is no expression; a present
// value is read by ExprCodec.
CodecResult<std::optional<Expr>> opt_expr_from_value(const Json& v);
CodecResult<std::optional<Expr>> opt_expr_from_content(const BufferedValue& v);

Json expr_to_value(const Expr& e);
Json expr_op_to_value(ExprOp op);

// Compact text; the body keys in the order op, args / collection / variable, mode.
void serialize_expr(JsonWriter& w, const Expr& e);
void serialize_expr_op(JsonWriter& w, ExprOp op);

}  // namespace brendosta::model::json
