#include "front/RunExports.h"

#include <algorithm>

#include "platform/FileWrite.h"
#include "text/Console.h"

namespace {

bool is_input(const char* path, const std::vector<FileIdentity>& inputs)
{
    FileIdentity identity;
    return identity_of_path(path, identity) && std::find(inputs.begin(), inputs.end(), identity) != inputs.end();
}

// Prints why the path cannot be written; false then.
bool check_export_path(const char* path, const std::vector<FileIdentity>& inputs)
{
    const std::string name = display_name(path);
    if (is_input(path, inputs)) {
        console_error("error : 読み込んだファイルには書き出しません : %s\n", name.c_str());
        return false;
    }
    switch (check_write_target(path)) {
    case WriteProblem::no_directory:
        console_error("error : 書き出し先のディレクトリがありません : %s\n", name.c_str());
        return false;
    case WriteProblem::is_directory:
        console_error("error : 書き出し先がディレクトリです : %s\n", name.c_str());
        return false;
    case WriteProblem::none:
        break;
    }
    return true;
}

} // namespace

RunExports::RunExports(const RunOutputs& outputs, const std::vector<FileIdentity>& inputs)
{
    for (int k = 0; k < 3; k++) {
        const std::string& path = outputs.export_path[k];
        if (!path.empty())
            m_exports.push_back(Export{path, k + 1, check_export_path(path.c_str(), inputs)});
    }
}

void RunExports::write(const LogSource& source)
{
    std::vector<char> text(LOG_SIZE);
    for (const Export& e : m_exports) {
        bool written = false;
        if (e.possible) {
            make_imex(e.format)->export_log(source, text.data());
            written = write_whole_file(e.path.c_str(), text.data());
        }
        if (!written) {
            console_printf("warning : ログファイルが書き込めません : %s\n", display_name(e.path.c_str()).c_str());
            m_all_written = false;
        }
    }
}
