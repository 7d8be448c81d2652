#include "help_text.h"
