#include "platform/posix/UniqueFd.h"
