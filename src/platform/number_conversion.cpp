#include "number_conversion.h"
