#include "imex/GAimex.h"
