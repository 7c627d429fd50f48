#pragma once
// File names as text and error texts that name the file and the operating system's
// reason; they live with the shared open path in core.

#include "core/open_file.h"
