/*
 * Holds the default annotation categories in a function-local static, built on the first call and
 * handed out by const reference from then on, so all callers share one list.
 */
#include "model/dev_records.h"

namespace brendosta::model {

const std::vector<AnnotationCategory>& default_annotation_categories() {
    static const std::vector<AnnotationCategory> categories = {
        {"development", "Development", {0.184314f, 0.435294f, 0.921569f, 1}},
        {"interaction", "Interaction", {0.541176f, 0.309804f, 0.878431f, 1}},
        {"accessibility", "Accessibility", {0.117647f, 0.619608f, 0.415686f, 1}},
        {"content", "Content", {0.85098f, 0.478431f, 0.023529f, 1}},
    };
    return categories;
}

}  // namespace brendosta::model
