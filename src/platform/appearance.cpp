#include "appearance.h"
