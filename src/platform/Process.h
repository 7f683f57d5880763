// This process as the operating system knows it.
#pragma once

#include <cstdint>

// The process's id: two processes running at once never share it.
uint32_t process_id();
