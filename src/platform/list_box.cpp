#include "list_box.h"
