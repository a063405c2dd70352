// Key codes: one signed integer per key, defined in the platform layer.
#pragma once

#include "platform/key_codes.h"
