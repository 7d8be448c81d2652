#include "folder_lists.h"
