// Filters to layer effects: each primitive is applied to an abstract value of what the picture is made
// of so far; the shadow and blur chains drawing tools write reduce to values that map onto effects, and
// anything else fails the group's filters as a whole.

#include <cmath>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "svg/import_layers.h"

namespace brendosta::svg {

namespace {

// The layer's own picture. The blur is a standard deviation and grows with each feGaussianBlur
// applied.
struct FvSource {
    double blur = 0;
};
// The layer's shape filled with one colour, which is what a shadow is made from. The defaults
// describe SourceAlpha itself: opaque black, not moved, blurred or spread.
struct FvSilhouette {
    model::Color color{0, 0, 0, 1};
    geom::Vec2 offset;
    double blur = 0;
    double spread = 0;
    // The shadow has been cut away where the layer's own shape lies.
    bool knockout = false;
    // The shadow falls inside the shape and becomes an inner shadow.
    bool inner = false;
    // The colour fills everything outside the silhouette. This is only a step towards an inner
    // shadow: left in the final picture, it fails the filter.
    bool inverted = false;
};
struct FvFlood {
    model::Color color;
};
// A fully transparent result. It adds no layer when stacked, so it does not make the filter fail.
struct FvNothing {};
using FilterValue = std::variant<FvSource, FvSilhouette, FvFlood, FvNothing,
                                 std::vector<std::variant<FvSource, FvSilhouette, FvFlood>>>;
using Leaf = std::variant<FvSource, FvSilhouette, FvFlood>;
using Layers = std::vector<Leaf>;

// True only for the untouched shape. The composites demand it of their mask because effects can
// cut or clip a shadow only by the layer's own outline.
bool plain(const FvSilhouette& s) {
    return s.color == model::Color{0, 0, 0, 1} && s.offset.x == 0 && s.offset.y == 0 && s.blur == 0 &&
           s.spread == 0 && !s.knockout && !s.inner && !s.inverted;
}

// NaN needs its own test because clamp would hand it back.
float c01(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<float>(std::clamp(v, 0.0, 1.0));
}

// Gives any value as a list from bottom to top, so that merging and stacking need not tell the
// kinds apart.
Layers layers_of(const FilterValue& v) {
    if (std::holds_alternative<FvNothing>(v)) return {};
    if (const auto* l = std::get_if<Layers>(&v)) return *l;
    if (const auto* s = std::get_if<FvSource>(&v)) return {*s};
    if (const auto* s = std::get_if<FvSilhouette>(&v)) return {*s};
    return {std::get<FvFlood>(v)};
}

FilterValue stack(const FilterValue& lower, const FilterValue& upper) {
    Layers out = layers_of(lower);
    Layers up = layers_of(upper);
    out.insert(out.end(), up.begin(), up.end());
    return out;
}

using Results = std::map<std::string, FilterValue>;

// Returns a copy, so a primitive may change its input while the stored result stays as it was for
// later readers. An unknown name or any other kind of input gives none.
std::optional<FilterValue> resolve(const Results& results, const FilterInput& in) {
    switch (in.kind) {
        case FilterInput::Kind::source_graphic:
            return FvSource{};
        case FilterInput::Kind::source_alpha:
            return FvSilhouette{};
        case FilterInput::Kind::reference: {
            auto it = results.find(in.name);
            if (it == results.end()) return std::nullopt;
            return it->second;
        }
        default:
            return std::nullopt;
    }
}

// The flood replaces the colour but its alpha multiplies: a flood of alpha 0.5 over a silhouette
// of alpha 0.5 gives 0.25. Offset, blur and spread are kept.
FvSilhouette recolour(FvSilhouette s, const model::Color& flood) {
    s.color = {c01(flood.r), c01(flood.g), c01(flood.b), c01(static_cast<double>(flood.a) * s.color.a)};
    return s;
}

// GCC 12 takes the optional variant's storage for uninitialised when this is inlined (a false positive).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// Computes one primitive's value from the results before it. None means that effects cannot
// express it, and filter_effects then gives up on the whole filter.
std::optional<FilterValue> apply_primitive(const Results& res, const FilterPrimitive& prim) {
    return std::visit(
        [&](const auto& k) -> std::optional<FilterValue> {
            using T = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<T, FeBlend>) {
                auto a = resolve(res, k.in), b = resolve(res, k.in2);
                if (!a || !b || k.mode != BlendMode::normal) return std::nullopt;
                // The first input of a blend lies on top, so the second goes in as the lower one.
                return stack(*b, *a);
            } else if constexpr (std::is_same_v<T, FeColorMatrix>) {
                auto a = resolve(res, k.in);
                if (!a || k.kind != FeColorMatrix::Kind::matrix || k.values.size() < 20) return std::nullopt;
                const auto& m = k.values;
                // Every entry tested here must be zero. That leaves the constant red, green and
                // blue (4, 9, 14) and the factor on the input alpha (18), so the output has one
                // colour and depends on the input only through its alpha.
                for (int i : {0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 13, 15, 16, 17, 19})
                    if (m[i] != 0) return std::nullopt;
                FvSilhouette s;
                // Such a matrix turns the picture into its silhouette, so SourceGraphic serves as
                // well as SourceAlpha. A blurred picture is refused.
                if (const auto* src = std::get_if<FvSource>(&*a)) {
                    if (src->blur != 0) return std::nullopt;
                } else if (const auto* sil = std::get_if<FvSilhouette>(&*a)) {
                    s = *sil;
                } else {
                    return std::nullopt;
                }
                // A black matrix with a very large alpha factor, such as 127, only hardens the
                // alpha. The silhouette passes unchanged, and an earlier colour is kept.
                if (m[18] >= 100 && m[4] <= 0 && m[9] <= 0 && m[14] <= 0) return FilterValue{s};
                s.color = {c01(m[4]), c01(m[9]), c01(m[14]), c01(static_cast<double>(s.color.a) * m[18])};
                return FilterValue{s};
            } else if constexpr (std::is_same_v<T, FeComposite>) {
                auto a = resolve(res, k.in), b = resolve(res, k.in2);
                if (!a || !b) return std::nullopt;
                // These pointers are null when an input is of another kind, so a stacked list
                // matches none of the cases below except "over".
                const auto* sa = std::get_if<FvSilhouette>(&*a);
                const auto* sb = std::get_if<FvSilhouette>(&*b);
                const auto* fa = std::get_if<FvFlood>(&*a);
                const auto* fb = std::get_if<FvFlood>(&*b);
                switch (k.op) {
                    case FeComposite::Op::over:
                        return stack(*b, *a);
                    case FeComposite::Op::in:
                        if (fa && sb) return FilterValue{recolour(*sb, fa->color)};
                        // The colour outside a silhouette, clipped to the layer's shape, is an
                        // inner shadow.
                        if (sa && sa->inverted && sb && plain(*sb)) {
                            FvSilhouette s = *sa;
                            s.inner = true;
                            s.inverted = false;
                            return FilterValue{s};
                        }
                        if (sa && fb) return FilterValue{recolour(*sa, fb->color)};
                        return std::nullopt;
                    case FeComposite::Op::out:
                        // A shadow minus the layer's own shape is a drop shadow that does not show
                        // behind the layer.
                        if (sa && !sa->inner && !sa->inverted && sb && plain(*sb)) {
                            FvSilhouette s = *sa;
                            s.knockout = true;
                            return FilterValue{s};
                        }
                        // A flood minus a silhouette is the colour outside it. Clipping that to
                        // the shape with "in" completes the inner shadow.
                        if (fa && sb && !sb->inner && !sb->inverted) {
                            FvSilhouette s = recolour(*sb, fa->color);
                            s.inner = false;
                            s.inverted = true;
                            return FilterValue{s};
                        }
                        return std::nullopt;
                    case FeComposite::Op::arithmetic:
                        // With these factors the result is the second input minus the first: the
                        // shape less its moved and blurred silhouette, which leaves the inner
                        // edge. Where the shape is 1 and the silhouette 0.3, 0.7 remains.
                        if (k.k1 == 0 && k.k2 == -1 && k.k3 == 1 && k.k4 == 0 && sa && !sa->inner && sb &&
                            plain(*sb)) {
                            FvSilhouette s = *sa;
                            s.inner = true;
                            return FilterValue{s};
                        }
                        return std::nullopt;
                    default:
                        return std::nullopt;
                }
            } else if constexpr (std::is_same_v<T, FeDropShadow>) {
                auto a = resolve(res, k.in);
                if (!a || !std::holds_alternative<FvSource>(*a)) return std::nullopt;
                FvSilhouette s;
                s.color = {k.color.r / 255.0f, k.color.g / 255.0f, k.color.b / 255.0f, c01(k.opacity)};
                s.offset = {k.dx, k.dy};
                // An effect has one radius, so the two deviations are averaged: 4 and 6 become 5.
                // The blur and morphology cases do the same.
                s.blur = (k.std_dev_x + k.std_dev_y) / 2;
                // The shadow goes under the picture it was made from.
                return stack(FilterValue{s}, *a);
            } else if constexpr (std::is_same_v<T, FeFlood>) {
                // Written as a negation so that a NaN opacity also counts as transparent.
                if (!(k.opacity > 0)) return FilterValue{FvNothing{}};
                return FilterValue{FvFlood{{k.color.r / 255.0f, k.color.g / 255.0f, k.color.b / 255.0f,
                                            static_cast<float>(std::min(k.opacity, 1.0))}}};
            } else if constexpr (std::is_same_v<T, FeGaussianBlur>) {
                auto a = resolve(res, k.in);
                if (!a) return std::nullopt;
                double sigma = (k.std_dev_x + k.std_dev_y) / 2;
                if (auto* src = std::get_if<FvSource>(&*a)) {
                    // Blurs in a row add their variances, not their deviations: 3 followed by 4 is
                    // one blur of 5.
                    src->blur = std::hypot(src->blur, sigma);
                    return a;
                }
                if (auto* sil = std::get_if<FvSilhouette>(&*a)) {
                    sil->blur = std::hypot(sil->blur, sigma);
                    return a;
                }
                if (std::holds_alternative<FvNothing>(*a)) return a;
                return std::nullopt;
            } else if constexpr (std::is_same_v<T, FeMerge>) {
                // The first input lies lowest, which is also the order layers_of uses.
                Layers out;
                for (const FilterInput& in : k.inputs) {
                    auto v = resolve(res, in);
                    if (!v) return std::nullopt;
                    Layers l = layers_of(*v);
                    out.insert(out.end(), l.begin(), l.end());
                }
                return FilterValue{out};
            } else if constexpr (std::is_same_v<T, FeMorphology>) {
                auto a = resolve(res, k.in);
                if (!a) return std::nullopt;
                auto* s = std::get_if<FvSilhouette>(&*a);
                // The spread must come before any blur and only once, because an effect spreads
                // the shape first and blurs it afterwards. An offset made earlier does no harm, as
                // the two can be swapped.
                if (!s || s->inner || s->inverted || s->blur != 0 || s->spread != 0) return std::nullopt;
                double r = (k.radius_x + k.radius_y) / 2;
                // Eroding is stored as a negative spread: a radius of 3 becomes -3.
                s->spread = k.dilate ? r : -r;
                s->blur = 0;
                return a;
            } else if constexpr (std::is_same_v<T, FeOffset>) {
                auto a = resolve(res, k.in);
                if (!a) return std::nullopt;
                // No effect moves the layer's picture, so only an offset of zero passes.
                if (std::holds_alternative<FvSource>(*a)) {
                    if (k.dx == 0 && k.dy == 0) return a;
                    return std::nullopt;
                }
                if (auto* s = std::get_if<FvSilhouette>(&*a)) {
                    // Offsets in a row add up.
                    s->offset = {s->offset.x + k.dx, s->offset.y + k.dy};
                    return a;
                }
                if (std::holds_alternative<FvNothing>(*a)) return a;
                return std::nullopt;
            } else {
                return std::nullopt;
            }
        },
        prim.kind);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Runs the primitives in order and turns the last value into effects, listed from bottom to top.
// The value must hold the layer's picture exactly once. s scales lengths, while m maps the
// offsets. None means that the filter has no equal in effects.
std::optional<std::vector<model::Effect>> filter_effects(const Filter& filter, const geom::Affine& m,
                                                         double s) {
    Results results;
    // A filter without primitives keeps this start value and so gives an empty list of effects,
    // not a failure.
    FilterValue current = FvSource{};
    // At most 64 primitives are evaluated, and the value reached by then is taken as the result.
    std::size_t n = std::min<std::size_t>(filter.primitives.size(), 64);
    for (std::size_t i = 0; i < n; ++i) {
        auto v = apply_primitive(results, filter.primitives[i]);
        if (!v) return std::nullopt;
        // A repeated name replaces the earlier result, so later references see the newest one. The
        // copy must be stored before the value is moved from.
        results[filter.primitives[i].result] = *v;
        current = std::move(*v);
    }
    Layers layers = layers_of(current);
    // The position of the picture, which divides the shadows under it from those above. A second
    // picture cannot be expressed and fails the filter.
    std::optional<std::size_t> j;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (std::holds_alternative<FvSource>(layers[i])) {
            if (j) return std::nullopt;
            j = i;
        }
    }
    if (!j) return std::nullopt;
    std::vector<model::Effect> out;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (const auto* src = std::get_if<FvSource>(&layers[i])) {
            if (src->blur > 0) {
                model::LayerBlur blur;
                // A design radius is twice the deviation: a deviation of 4 under a scale of 1.5
                // gives a radius of 12.
                blur.radius = 2 * src->blur * s;
                blur.blur_type = model::BlurType::uniform;
                blur.start_radius = 0;
                blur.start = {0.5, 0};
                blur.end = {0.5, 1};
                if (!std::isfinite(blur.radius)) return std::nullopt;
                out.push_back(model::Effect{blur, true});
            }
            continue;
        }
        const auto* sil = std::get_if<FvSilhouette>(&layers[i]);
        // A flood that was never shaped by a silhouette covers the whole filter region, and no
        // effect does that.
        if (!sil || sil->inverted) return std::nullopt;
        model::Shadow sh;
        sh.color = sil->color;
        // Only the linear part of m applies, since an offset is a direction and not a point. Under
        // a quarter turn with a = 0, b = 1, c = -1, d = 0, the offset (0, 4) becomes (-4, 0).
        sh.offset = {m.a * sil->offset.x + m.c * sil->offset.y, m.b * sil->offset.x + m.d * sil->offset.y};
        sh.radius = 2 * sil->blur * s;
        sh.spread = sil->spread * s;
        sh.blend = model::BlendMode::normal;
        // Huge values or a broken transform may overflow here; such a filter fails instead of
        // putting infinities into the document.
        if (!std::isfinite(sh.offset.x) || !std::isfinite(sh.offset.y) || !std::isfinite(sh.radius) ||
            !std::isfinite(sh.spread))
            return std::nullopt;
        if (sil->inner) {
            // Inner shadows are painted over the layer and drop shadows under it, so a shadow on
            // the wrong side of the picture cannot be kept.
            if (i < *j) return std::nullopt;
            sh.show_behind = false;
            model::InnerShadow inner;
            static_cast<model::Shadow&>(inner) = sh;
            out.push_back(model::Effect{inner, true});
        } else {
            if (i > *j) return std::nullopt;
            sh.show_behind = !sil->knockout;
            model::DropShadow drop;
            static_cast<model::Shadow&>(drop) = sh;
            out.push_back(model::Effect{drop, true});
        }
    }
    return out;
}

// The inputs a primitive reads; feFlood, feImage and feTurbulence read none.
std::vector<const FilterInput*> primitive_inputs(const FilterPrimitive& prim) {
    return std::visit(
        [](const auto& k) -> std::vector<const FilterInput*> {
            using T = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<T, FeBlend> || std::is_same_v<T, FeComposite>) {
                return {&k.in, &k.in2};
            } else if constexpr (std::is_same_v<T, FeMerge>) {
                std::vector<const FilterInput*> out;
                for (const FilterInput& in : k.inputs)
                    out.push_back(&in);
                return out;
            } else if constexpr (std::is_same_v<T, FeFlood>) {
                return {};
            } else if constexpr (std::is_same_v<T, FeOther>) {
                if (k.name == "feImage" || k.name == "feTurbulence") return {};
                return {&k.in};
            } else {
                return {&k.in};
            }
        },
        prim.kind);
}

}  // namespace

// Tells whether the filter's output is independent of the layer it is applied to, as with a lone
// feFlood. A filter without primitives gives false.
bool filter_ignores_source(const Filter& filter) {
    if (filter.primitives.empty()) return false;
    // Whether each result so far reads the layer's own picture, directly or through earlier results.
    std::map<std::string, bool> reads;
    bool last = true;
    for (const FilterPrimitive& prim : filter.primitives) {
        bool any = false;
        // One input that reads the picture is enough. A reference to a name not yet produced
        // counts as not reading it.
        for (const FilterInput* in : primitive_inputs(prim)) {
            if (in->kind == FilterInput::Kind::source_graphic || in->kind == FilterInput::Kind::source_alpha)
                any = true;
            else if (in->kind == FilterInput::Kind::reference)
                if (auto it = reads.find(in->name); it != reads.end() && it->second) any = true;
        }
        reads[prim.result] = any;
        // Only the last primitive's result is shown, so earlier ones count only through references
        // to them.
        last = any;
    }
    return !last;
}

// Joins the effects of all filters in list order. It is all or nothing: a null entry or one filter
// that cannot be expressed gives none, while an empty list gives no effects.
std::optional<std::vector<model::Effect>> svg_filters_to_effects(
    const std::vector<std::shared_ptr<const Filter>>& filters, const geom::Affine& transform) {
    // The mean scale of the transform, for lengths that have no direction: scales of 2 and 8 have
    // determinant 16 and give 4. Blur and spread stay uniform even when the transform is not.
    double s = std::sqrt(std::abs(transform.a * transform.d - transform.b * transform.c));
    if (!std::isfinite(s)) s = 1;
    std::vector<model::Effect> out;
    for (const auto& f : filters) {
        if (!f) return std::nullopt;
        auto effects = filter_effects(*f, transform, s);
        if (!effects) return std::nullopt;
        out.insert(out.end(), effects->begin(), effects->end());
    }
    return out;
}

}  // namespace brendosta::svg
