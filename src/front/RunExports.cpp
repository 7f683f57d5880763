#include "front/RunExports.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/FileName.h"
#include "platform/FileWrite.h"
#include "run/RunStages.h"
#include "text/Console.h"

namespace {

bool is_input(const char* path, const std::vector<FileIdentity>& inputs)
{
    FileIdentity identity;
    return identity_of_path(path, identity) && std::find(inputs.begin(), inputs.end(), identity) != inputs.end();
}

// Prints why the system gives no file the name; false then.
bool check_name(const char* path, const std::string& name)
{
    const NameCheck check = check_file_name(path);
    const std::string part = display_name(check.part.c_str());
    switch (check.problem) {
    case NameProblem::device_name:
        console_error("error : %s は装置の名前でファイルには使えません : %s\n", part.c_str(), name.c_str());
        return false;
    case NameProblem::reserved_character:
        console_error("error : ファイル名に使えない文字(%s)があります : %s\n", part.c_str(), name.c_str());
        return false;
    case NameProblem::no_characters:
        console_error("error : ファイル名が UTF-8 でも Shift_JIS でもありません : %s\n", name.c_str());
        return false;
    case NameProblem::none:
        break;
    }
    return true;
}

// Prints why the path cannot be written; false then.
bool check_export_path(const char* path, const std::vector<FileIdentity>& inputs)
{
    const std::string name = display_name(path);
    if (!check_name(path, name))
        return false;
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
    write_texts([&](const ExportKind& kind) { return export_text(kind, evaluator, source, document); });
}

void RunExports::write_texts(const std::function<std::string(const ExportKind&)>& text_of)
{
    for (const Export& e : m_exports) {
        const bool written = e.possible && write_whole_file(e.path.c_str(), text_of(*e.kind));
        if (!written) {
            console_notice("warning : ログファイルが書き込めません : %s\n", display_name(e.path.c_str()).c_str());
            m_all_written = false;
        }
    }
}
