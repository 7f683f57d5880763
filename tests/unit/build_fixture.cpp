#include "build_fixture.h"

CGAparam* BuildTest::param = nullptr;
