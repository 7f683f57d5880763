// The page's files, embedded into the program when it is built
// (embed_page.cmake turns src/web/page/ into byte arrays).
#pragma once

#include <cstddef>

struct PageAsset {
    const char* path;  // as requested: "/index.html"
    const unsigned char* bytes;
    size_t size;
};

extern const PageAsset PAGE_ASSETS[];
extern const int PAGE_ASSET_COUNT;
