#include "mychoice.h"
