/*
 * Converts variable expressions between their variant form and one-key JSON objects. Reading picks
 * the alternative from the key, reads its body with the matching record codec and wraps the result
 * in an Expr; operator arguments come back through ExprCodec, which makes the reading recursive.
 * Text takes a detour through buffered content. The two writers mirror each other, visiting the
 * variant and recursing over the arguments.
 */
#include "model/json/expr_codec.h"

#include <cstddef>
#include <utility>
#include <variant>

#include "json/name_table.h"
#include "json/plain_enum.h"
#include "json/record.h"
#include "json/scalars.h"
#include "json/value.h"
#include "json/writer.h"
#include "model/json/enums.h"
#include "model/json/variable_codec.h"

namespace brendosta::model::json {

namespace {

using OpEnum = UnitEnumCodec<ExprOp, kExprOpTable>;

// Both keys are required, so an operator without arguments still needs an empty `args` array. Each
// element is read by ExprCodec, which leads back to KindEnum below.
struct OpRecord : RecordCodec<OpRecord, OpExpr> {
    static constexpr FieldDesc kFields[] = {
        field<&OpExpr::op, ExprOpCodec>("op", Presence::Required),
        field<&OpExpr::args, ListCodec<ExprCodec>>("args", Presence::Required),
    };
    static constexpr RecordDesc kRecord{"struct variant Expr::Op", kFields};
};

struct ModeRecord : RecordCodec<ModeRecord, ModeExpr> {
    static constexpr FieldDesc kFields[] = {
        field<&ModeExpr::collection, TextCodec>("collection", Presence::Required),
    };
    static constexpr RecordDesc kRecord{"struct variant Expr::Mode", kFields};
};

struct InModeRecord : RecordCodec<InModeRecord, InModeExpr> {
    static constexpr FieldDesc kFields[] = {
        field<&InModeExpr::variable, TextCodec>("variable", Presence::Required),
        field<&InModeExpr::mode, TextCodec>("mode", Presence::Required),
    };
    static constexpr RecordDesc kRecord{"struct variant Expr::InMode", kFields};
};

using ExprKind = decltype(Expr::kind);

// Joins each key to an alternative of Expr::kind by position. The writers find the key with
// `kind.index()`, so the variant, this list and the name tables must stay in the same order. The
// first entry is a newtype: its body is the variable value itself, with no record around it.
struct KindEnum : PlainEnumCodec<KindEnum, ExprKind> {
    static constexpr NameTable kNames = kExprTable;
    static constexpr PlainVariant<ExprKind> kVariants[] = {
        plain_newtype<ExprKind, 0, VariableValueCodec>(),
        plain_struct<ExprKind, 1, OpRecord>(),
        plain_struct<ExprKind, 2, ModeRecord>(),
        plain_struct<ExprKind, 3, InModeRecord>(),
    };
};

// Turns the result for the bare variant into one for Expr, passing a failure on unchanged.
CodecResult<Expr> wrap(CodecResult<ExprKind>&& kind) {
    if (!kind) return CodecFailure(std::move(kind.error()));
    return Expr{std::move(*kind)};
}

}  // namespace

CodecResult<Expr> ExprCodec::from_value(const Json& v) {
    return wrap(KindEnum::from_value(v));
}
CodecResult<Expr> ExprCodec::from_buffered(const BufferedValue& v) {
    return wrap(KindEnum::from_buffered(v));
}
// A document holds expressions inside actions and conditions, whose bodies are read from buffered
// content; an expression met in text is captured first, so it reads exactly as it would there.
CodecResult<Expr> ExprCodec::from_text(TextReader& r) {
    auto content = r.read_content();
    if (!content) return CodecFailure(std::move(content.error()));
    auto out = from_buffered(*content);
    // An error from buffered content has no place in the text yet; the reader adds it here, after
    // the capture has consumed the expression.
    if (!out) return r.place(std::move(out.error()));
    return out;
}

CodecResult<ExprOp> ExprOpCodec::from_value(const Json& v) {
    return OpEnum::from_value(v);
}
CodecResult<ExprOp> ExprOpCodec::from_buffered(const BufferedValue& v) {
    return OpEnum::from_buffered(v);
}
CodecResult<ExprOp> ExprOpCodec::from_text(TextReader& r) {
    return OpEnum::from_text(r);
}

CodecResult<std::optional<Expr>> opt_expr_from_value(const Json& v) {
    return OptCodec<ExprCodec>::from_value(v);
}
CodecResult<std::optional<Expr>> opt_expr_from_content(const BufferedValue& v) {
    return OptCodec<ExprCodec>::from_buffered(v);
}

// --- Writers ----------------------------------------------------------------------------------------

namespace {

std::string_view op_name(ExprOp op) {
    // Indexes the names by the enumerator's number without a range check, so the operator must be
    // one of the declared ones and the table must follow their order.
    return kExprOpNames[static_cast<std::size_t>(op)];
}

}  // namespace

Json expr_op_to_value(ExprOp op) {
    return Json(op_name(op));
}

// Expressions reach the writers from the readers or the text parser, both of which bound their depth.
Json expr_to_value(const Expr& e) {
    // Starts as an object for the three record variants, which fill in keys; a plain value
    // replaces it whole.
    Json body = Json::object();
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, ValueExpr>) {
                body = variable_value_to_value(x.value);
            } else if constexpr (std::is_same_v<T, OpExpr>) {
                body["op"] = op_name(x.op);
                Json args = Json::array();
                // Recurses once for each level of nesting and keeps the order of the arguments,
                // which an operator such as a subtraction would depend on.
                for (const auto& a : x.args)
                    args.push_back(expr_to_value(a));
                body["args"] = std::move(args);
            } else if constexpr (std::is_same_v<T, ModeExpr>) {
                body["collection"] = x.collection;
            } else {
                // The last branch serves InModeExpr, the one alternative not tested above. A new
                // alternative needs its own branch before it.
                body["variable"] = x.variable;
                body["mode"] = x.mode;
            }
        },
        e.kind);
    Json out = Json::object();
    // The index of the alternative selects the outer key: a ModeExpr has index 2, so its body
    // lands under the third name, giving {"mode": {"collection": ...}}.
    out[kExprTableNames[e.kind.index()]] = std::move(body);
    return out;
}

void serialize_expr_op(JsonWriter& w, ExprOp op) {
    w.value(op_name(op));
}

// Streams the shape that expr_to_value builds, so a change to the keys of one belongs in the other
// too.
void serialize_expr(JsonWriter& w, const Expr& e) {
    JsonObject o = w.object();
    // The outer key is written before the variant is visited, so each branch must then write
    // exactly one value to `body`.
    JsonWriter& body = o.key(kExprTableNames[e.kind.index()]);
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, ValueExpr>) {
                serialize_variable_value(body, x.value);
            } else if constexpr (std::is_same_v<T, OpExpr>) {
                JsonObject b = body.object();
                b.field("op", op_name(x.op));
                JsonArray args = b.key("args").array();
                for (const auto& a : x.args)
                    serialize_expr(args.element(), a);
                // Scopes close from the inside out: the argument array, then the operator's body,
                // and after the visit the outer object.
                args.end();
                b.end();
            } else if constexpr (std::is_same_v<T, ModeExpr>) {
                JsonObject b = body.object();
                b.field("collection", x.collection);
                b.end();
            } else {
                JsonObject b = body.object();
                b.field("variable", x.variable);
                b.field("mode", x.mode);
                b.end();
            }
        },
        e.kind);
    o.end();
}

}  // namespace brendosta::model::json
