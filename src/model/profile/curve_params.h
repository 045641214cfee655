#pragma once
// What the response curve of one output needs from the model.
#include "curve/channel_curve.h"
#include "model/profile/scene_profile.h"

namespace rm {

// Filters and bands of output c (an invalid output gives bypassed filters and no bands). A band's
// gain is 0 when eqBypass is set or the band is not enabled.
ChannelCurveParams CurveParamsOf(const SceneProfile& profile, int c, bool eqBypass);

}  // namespace rm
