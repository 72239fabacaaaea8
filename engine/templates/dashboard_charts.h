#pragma once
// The dashboard's cards with a heading row and its three charts, drawn from vectors, arc ellipses and the
// toolkit's bar plot.

#include <cstdint>
#include <string_view>

#include "engine/templates/kit.h"

namespace brendosta::engine {

// A grid card named after the title, spanning `span` columns, with "Heading" (title and secondary text).
EngineResult<NodeId> dashboard_card(TemplateSession& t, NodeId parent, std::string_view title,
                                    std::uint64_t span, std::string_view secondary);
EngineResult<void> revenue_chart(TemplateSession& t, NodeId grid);
EngineResult<void> bookings_donut(TemplateSession& t, NodeId grid);
EngineResult<void> busiest_days_chart(TemplateSession& t, NodeId grid);

}  // namespace brendosta::engine
