/*
 * Works out why an import gave no plan and puts each likely cause into one line for the player. A
 * log that could not be opened gets the folder searched, whether the name exists, and a look
 * beside the settings file. One that opened without giving bands is read again from disk and tried
 * with the other log formats. An uploaded log joins at that second stage with the bytes it came
 * with, so its name is used for display alone.
 */
#include "config/FailedImport.h"

#include <cstdio>
#include <string>

#include "platform/FileIdentity.h"
#include "platform/FileOpen.h"
#include "text/Encoding.h"

namespace {

// Only the success of the lookup counts; the identity itself is dropped. Existing is not the same
// as readable, which is why failed_import can report a name that exists but did not open.
bool names_a_file(const std::string& path)
{
    FileIdentity identity;
    return identity_of_path(path.c_str(), identity);
}

// The folder of a name as given: what comes before its last separator.
std::string folder_of(const std::string& name)
{
    const size_t cut = name.find_last_of("/\\");
    // The separator stays on the folder, so a name can be appended directly: "logs/a.txt" gives
    // "logs/", and a bare "a.txt" gives an empty string.
    return cut == std::string::npos ? "" : name.substr(0, cut + 1);
}

std::string looked_in(const char* path)
{
    const std::string folder = is_relative_name(path) ? current_folder() : folder_of(path);
    return "探したフォルダ: " + display_name(folder.c_str()) + (is_relative_name(path) ? " (今のフォルダ)" : "");
}

// Names in a settings file are read against the current folder, not the
// settings file's own: a name that is found beside the settings file is
// most likely meant from there.
// The name is tried as it is and by its last part alone.
void look_beside_settings_file(const RunSettings& run, const char* path, FailedImport& failed)
{
    const std::string folder = folder_of(run.current_path);
    // An empty folder means the command line, or a settings file named without a folder; the
    // latter sits in the current folder, where the name was already looked for.
    if (!is_relative_name(path) || folder.empty())
        return;
    const std::string name = path;
    // For "logs/a.txt" this is "a.txt"; a name without a folder is kept whole, and both attempts
    // below are then the same.
    const std::string last_part = name.substr(folder_of(name).size());
    const bool as_given = names_a_file(folder + name);
    const std::string found = as_given ? folder + name : folder + last_part;
    if (!as_given && !names_a_file(found))
        return;
    const std::string beside = display_name(found.c_str());
    // Running from the settings file's folder helps only when the name resolves there unchanged,
    // so a match by the last part alone does not suggest it.
    const std::string run_there = as_given ? display_name(folder.c_str()) + " で実行するか、" : "";
    failed.causes.push_back("設定ファイル " + display_name(run.current_path.c_str()) + " の隣に " + beside +
                            " があります。設定ファイルの中のファイル名は今のフォルダから読まれるので、" + run_there +
                            beside + " と書いてください");
}

// The log's first bytes, as the readers take them.
std::string first_bytes(const char* path, bool& longer)
{
    // One byte beyond the limit is requested, so that a log of exactly LOG_SIZE bytes can be told
    // from a longer one.
    std::string text(LOG_SIZE + 1, '\0');
    std::FILE* file = open_file(path, "rb");
    if (!file)
        return "";
    text.resize(std::fread(&text[0], 1, text.size(), file));
    std::fclose(file);
    longer = text.size() > size_t(LOG_SIZE);
    return text;
}

// The other formats whose readers find bands in the log.
void other_formats(const LogFormat& format, std::string bytes, FailedImport& failed)
{
    // The bytes are taken by value because decoding rewrites them in place, and the caller's copy
    // must stay as it was.
    decode_log(bytes);
    for (const LogFormat& other : log_formats()) {
        if (&other == &format)
            continue;
        // Each format gets fresh records and its own copy of the text, so one trial cannot affect
        // the next or the run's real settings.
        CGAparam param;
        CGAunit unit;
        std::string text = bytes;
        const LogImport found = other.make()->import_log(param, unit, &text[0]);
        if (found.bands > 0)
            failed.causes.push_back(other.name + " 形式のログとしてなら " + std::to_string(found.bands) +
                                    " 行の計画が読めます: " + other.import_key + " で読み込んでください");
    }
}

void no_plan_causes(const LogFormat& format, const std::string& bytes, bool longer, bool saved_report,
                    FailedImport& failed)
{
    // The count taken here lets the general message at the end appear only when nothing more
    // specific was added.
    const size_t before = failed.causes.size();
    other_formats(format, bytes, failed);
    if (saved_report)
        failed.causes.push_back("Varnel の標準出力を保存したファイルですが、最後にレポートがありません "
                                "(探索が終わる前に止められたのではありませんか)");
    else if (longer)
        failed.causes.push_back("ログは最初の" + std::to_string(LOG_SIZE) +
                                "バイトだけが読まれます。計画がその先にあるなら、その部分だけのファイルにしてください");
    if (failed.causes.size() == before)
        failed.causes.push_back(format.name + " 形式の育成計画の行 (Lv ... の行) が1行もありません");
}

} // namespace

FailedImport failed_import(const RunSettings& run, const LogFormat& format, const char* path, const LogImport& found)
{
    FailedImport failed;
    failed.key = format.import_key;
    failed.name = display_name(path);
    failed.opened = found.opened;
    if (!found.opened) {
        failed.causes.push_back(looked_in(path));
        failed.causes.push_back(names_a_file(path) ? "ファイルはありますが読めません (フォルダか、読む権限のないファイルです)"
                                                   : "そのファイルはありません");
        look_beside_settings_file(run, path, failed);
        return failed;
    }
    bool longer = false;
    const std::string bytes = first_bytes(path, longer);
    // The native heading counts as a cut-off report only when the file exceeds the limit. The 23
    // bytes compared are the heading with its line break, and the format is recognised by its
    // address, not by its name.
    const bool saved_report = longer && &format == &native_log_format() &&
                              bytes.compare(0, 23, "Varnel for TalesWeaver\n") == 0;
    // The extra byte read to detect a longer file is cut off again, so the other formats see no
    // more than LOG_SIZE bytes.
    no_plan_causes(format, bytes.substr(0, LOG_SIZE), longer, saved_report, failed);
    return failed;
}

FailedImport failed_upload(const LogFormat& format, const std::string& bytes, const char* name)
{
    FailedImport failed;
    failed.key = format.import_key;
    failed.name = display_name(name);
    failed.opened = true;
    // Both flags are false, so an upload is told of other formats that fit or of the missing plan
    // lines, never of a size limit or an unfinished report.
    no_plan_causes(format, bytes, false, false, failed);
    return failed;
}
