#include "restore/RestorePipeline.h"
