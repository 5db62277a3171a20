#include "sky/look.h"
#include "tletrack.h"
