#include "engine/GAcore.h"
