#include "frm_main.h"
