#pragma once

// The sea-water equations shared by the instrument program and the calculator.
#include "seawater/conversions.h"
#include "seawater/density.h"
#include "seawater/depth.h"
#include "seawater/salinity.h"
#include "seawater/sound_speed.h"
