#include "../../secret.h"
