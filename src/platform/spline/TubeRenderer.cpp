#include "platform/spline/TubeRenderer.h"

#include "platform/core/GameObject.h"
#include "platform/spline/Spline.h"

namespace platform::spline {

Spline* TubeRenderer::spline() const { return game_object().GetComponent<Spline>(); }

}  // namespace platform::spline
