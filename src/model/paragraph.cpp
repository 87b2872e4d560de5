#include "model/paragraph.h"
