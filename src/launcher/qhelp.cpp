#include "qhelp.h"
