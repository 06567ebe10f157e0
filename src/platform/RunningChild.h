#pragma once

// The platform's own description of a started child, for the platform's code alone.
#ifdef _WIN32
#include "platform/win32/RunningChild.h"
#else
#include "platform/posix/RunningChild.h"
#endif
