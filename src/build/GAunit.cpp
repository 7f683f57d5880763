#include "build/GAunit.h"
