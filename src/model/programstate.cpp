#include "model/programstate.h"
