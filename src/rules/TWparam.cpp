#include "rules/TWparam.h"
