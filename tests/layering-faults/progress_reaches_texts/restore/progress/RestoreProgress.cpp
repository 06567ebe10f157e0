#include "restore/texts/OutcomeTexts.h"
