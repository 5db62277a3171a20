#pragma once
#include "tletrack.h"
