#include "platform/Memory.h"

#include <malloc.h>

void release_free_memory()
{
    _heapmin();
}
