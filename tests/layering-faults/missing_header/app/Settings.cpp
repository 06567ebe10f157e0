#include "app/Nothing.h"
