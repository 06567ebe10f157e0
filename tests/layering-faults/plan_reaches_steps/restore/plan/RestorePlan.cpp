#include "restore/steps/Swap.h"
