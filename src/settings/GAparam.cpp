#include "settings/GAparam.h"
