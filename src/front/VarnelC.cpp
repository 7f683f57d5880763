#include "front/VarnelC.h"
