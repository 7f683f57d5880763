#include "front/RunExports.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/FileName.h"
#include "platform/FileIdentity.h"
#include "platform/FileWrite.h"
#include "run/RunStages.h"
#include "text/Console.h"

namespace {

// Compares file identities, not spellings; a path whose identity cannot be had counts as no input.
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

bool is_stream_file(const WriteTarget& target, std::FILE* stream)
{
    FileIdentity identity;
    return target.kind == WriteTarget::Kind::regular && regular_file_identity(stream, identity) &&
           identity == target.file;
}

// Why an export would replace what is written to its file by something
// else: another export of the run, or standard output or standard error
// redirected to it; nullptr when nothing would.
const char* collision(const std::vector<WriteTarget>& targets, size_t k)
{
    if (is_stream_file(targets[k], stdout))
        return "error : 標準出力のファイルには書き出しません : %s\n";
    if (is_stream_file(targets[k], stderr))
        return "error : 標準エラー出力のファイルには書き出しません : %s\n";
    for (size_t other = 0; other < targets.size(); other++) {
        if (other != k && targets[other] == targets[k])
            return "error : ほかの書き出しと同じファイルには書き出しません : %s\n";
    }
    return nullptr;
}

} // namespace

RunExports::RunExports(const RunOutputs& outputs, const std::vector<FileIdentity>& inputs)
{
    for (const ExportKind& kind : export_kinds()) {
        const auto path = outputs.export_path.find(kind.key);
        if (path != outputs.export_path.end() && !path->second.empty())
            m_exports.push_back(Export{path->second, &kind, check_export_path(path->second.c_str(), inputs)});
    }
    refuse_collisions();
}

// Two exports onto one file would leave only the last written, and an
// export onto standard output's file would replace the report: each of
// them is refused, whichever key names it.
void RunExports::refuse_collisions()
{
    std::vector<WriteTarget> targets;
    for (const Export& e : m_exports)
        targets.push_back(e.possible ? write_target_of(e.path.c_str()) : WriteTarget());
    for (size_t k = 0; k < m_exports.size(); k++) {
        if (const char* refusal = collision(targets, k)) {
            console_error(refusal, display_name(m_exports[k].path.c_str()).c_str());
            m_exports[k].possible = false;
        }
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
