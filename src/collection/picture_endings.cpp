#include "picture_endings.h"
