#include "restore/plan/RestorePlan.h"
