#include "front/VarnelC.h"

int main(int argc, char** argv)
{
    return varnel_main(argc, argv);
}
