#include "fit_and_centre.h"
