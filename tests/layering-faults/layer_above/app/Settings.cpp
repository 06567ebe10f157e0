#include "restore/RestorePlan.h"
