#include "platform/Memory.h"

#include <malloc.h>

void release_free_memory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}
