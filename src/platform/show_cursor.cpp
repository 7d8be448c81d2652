#include "show_cursor.h"
