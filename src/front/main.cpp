/*
 * Copies the arguments into owned strings and gives varnel_main a null-terminated array of
 * pointers into them, valid until it returns.
 */
#include <string>
#include <vector>

#include "front/VarnelC.h"
#include "platform/CommandLine.h"

int main(int argc, char** argv)
{
    std::vector<std::string> arguments = command_line_arguments(argc, argv);
    std::vector<char*> pointers;
    for (std::string& argument : arguments)
        pointers.push_back(&argument[0]);
    pointers.push_back(nullptr);
    return varnel_main(int(arguments.size()), pointers.data());
}
