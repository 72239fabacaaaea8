/*
 * Declares one function per template; each draws into the session it is given and returns either
 * an empty result or an error, which the caller has to check.
 */
#pragma once
// The builders of the registry's rows, one file each.

#include "engine/templates/kit.h"

namespace brendosta::engine {

EngineResult<void> build_mobile_app(TemplateSession& t);
EngineResult<void> build_landing_page(TemplateSession& t);
EngineResult<void> build_dashboard(TemplateSession& t);
EngineResult<void> build_design_system(TemplateSession& t);
EngineResult<void> build_wireframe_kit(TemplateSession& t);
EngineResult<void> build_social_posts(TemplateSession& t);
EngineResult<void> build_slides(TemplateSession& t);
EngineResult<void> build_icon_set(TemplateSession& t);

}  // namespace brendosta::engine
