#pragma once
// A link header that reaches up into the model: the layer check must refuse it.
#include "model/profile/eq_band.h"
