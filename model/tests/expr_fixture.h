/*
 * Each helper wraps its arguments in the matching alternative of Expr, so a test can write an
 * expected tree as nested calls and compare it with a parsed one.
 */
#pragma once
// Builders of expression trees for the expression tests.

#include <string>
#include <utility>
#include <vector>

#include "model/expr.h"

namespace brendosta::model {

inline Expr num(double v) {
    return Expr{ValueExpr{NumberValue{v}}};
}
inline Expr in_mode(std::string v, std::string m) {
    return Expr{InModeExpr{std::move(v), std::move(m)}};
}
inline Expr ref(std::string id) {
    return Expr{ValueExpr{AliasValue{std::move(id)}}};
}
inline Expr op(ExprOp o, std::vector<Expr> args) {
    return Expr{OpExpr{o, std::move(args)}};
}

}  // namespace brendosta::model
