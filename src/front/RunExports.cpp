#include "front/RunExports.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/FileWrite.h"
#include "run/RunStages.h"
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
    for (const ExportKind& kind : export_kinds()) {
        const auto path = outputs.export_path.find(kind.key);
        if (path != outputs.export_path.end() && !path->second.empty())
            m_exports.push_back(Export{path->second, &kind, check_export_path(path->second.c_str(), inputs)});
    }
}

void RunExports::write(const CGAevaluator& evaluator, const LogSource& source)
{
    nlohmann::ordered_json document;
    for (const Export& e : m_exports) {
        const bool written =
            e.possible && write_whole_file(e.path.c_str(), export_text(*e.kind, evaluator, source, document));
        if (!written) {
            console_printf("warning : ログファイルが書き込めません : %s\n", display_name(e.path.c_str()).c_str());
            m_all_written = false;
        }
    }
}
