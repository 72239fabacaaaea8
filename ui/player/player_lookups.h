#pragma once
// Small lookups the player's pieces share.

#include <optional>

#include "model/document.h"
#include "model/prototype.h"

namespace brendosta::ui {

// The prototype settings of the page holding the layer; none when it lies on no page.
const model::PrototypeSettings* page_settings_of(const model::Document& doc, model::NodeId layer);
// The device preset the layer's page plays on, turned for landscape; none for "None" or no page.
std::optional<model::FramePreset> device_preset_of(const model::Document& doc, model::NodeId layer);
// The way back of a transition: moveIn and moveOut swap, slideIn and slideOut swap, push stays; those
// five turn to the opposite side. The other kinds come back as they are.
model::Transition reverse_transition(const model::Transition& transition);

}  // namespace brendosta::ui
