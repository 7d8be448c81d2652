#include "image_control.h"
