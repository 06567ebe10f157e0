#include "restore/progress/RestoreProgress.h"
