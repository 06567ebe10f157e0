#include "../restore/ui/FrObnova.h"
