#include "folder_enumeration.h"
