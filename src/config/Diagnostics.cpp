/*
 * Turns a diagnostic into one console line and prints a list of them up to a limit.
 */
#include "config/Diagnostics.h"

#include "text/Console.h"

std::string diagnostic_line(const Diagnostic& d)
{
    std::string where;
    if (d.source.file.empty())
        where = std::to_string(d.source.line) + "番目の引数";
    else
        where = d.source.file + " (" + std::to_string(d.source.line) + "行目)";
    return "warning : " + d.text + " : " + where;
}

void print_diagnostics(const std::vector<Diagnostic>& diagnostics, size_t limit)
{
    for (size_t k = 0; k < diagnostics.size() && k < limit; k++)
        console_error("%s\n", diagnostic_line(diagnostics[k]).c_str());
    // With 35 diagnostics and a limit of 30, this line reports the other 5.
    if (diagnostics.size() > limit)
        console_error("warning : ほかに%zu件の指摘があります\n", diagnostics.size() - limit);
}
