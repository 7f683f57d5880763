#include "web/WebApp.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "config/LogDetection.h"
#include "config/SettingsReader.h"
#include "report/ComparisonPage.h"
#include "report/PlanNotes.h"
#include "run/Continuation.h"
#include "run/PlanComparison.h"
#include "run/RunStages.h"
#include "text/Encoding.h"
#include "web/DownloadName.h"
#include "web/GameTables.h"
#include "web/PageAssets.h"
#include "web/PageInput.h"
#include "web/RefusalList.h"
#include "web/SettingsFileLook.h"

using json = nlohmann::ordered_json;

namespace {

// Every message of this file is a literal, compiled to Shift_JIS like all
// the program's texts; the page reads UTF-8.
std::string utf8(const std::string& sjis)
{
    return sjis_to_utf8(sjis);
}

WebResponse answer(int status, const json& body)
{
    WebResponse response;
    response.status = status;
    // A name or a line the page sent that is no UTF-8 must not end the answer.
    response.body = body.dump(-1, ' ', false, json::error_handler_t::replace);
    return response;
}

WebResponse error(int status, const std::string& sjis_message)
{
    return answer(status, json{{"error", utf8(sjis_message)}});
}

WebResponse file(const std::string& bytes, const char* content_type, const std::string& filename = "")
{
    WebResponse response;
    response.content_type = content_type;
    response.body = bytes;
    response.filename = filename;
    return response;
}

const char* asset_type(const std::string& path)
{
    const auto ends_with = [&](const char* end) {
        const size_t n = std::strlen(end);
        return path.size() >= n && path.compare(path.size() - n, n, end) == 0;
    };
    if (ends_with(".html"))
        return "text/html; charset=utf-8";
    if (ends_with(".css"))
        return "text/css; charset=utf-8";
    if (ends_with(".js"))
        return "text/javascript; charset=utf-8";
    return "application/octet-stream";
}

const PageAsset* find_asset(const std::string& path)
{
    const std::string wanted = path == "/" ? "/index.html" : path;
    for (int k = 0; k < PAGE_ASSET_COUNT; k++) {
        if (wanted == PAGE_ASSETS[k].path)
            return &PAGE_ASSETS[k];
    }
    return nullptr;
}

WebResponse asset(const PageAsset& found)
{
    WebResponse response = file(std::string(reinterpret_cast<const char*>(found.bytes), found.size),
                                asset_type(found.path));
    response.headers["Content-Security-Policy"] =
        "default-src 'self'; style-src 'self'; img-src 'self' data:; frame-ancestors 'none'";
    return response;
}

// A log whose format the page leaves to the reader's findings.
bool is_auto_format(const std::string& name)
{
    return name.empty() || name == "auto";
}

// "ログの形式は varnel, oresim, ..., auto のどれかです".
std::string formats_accepted()
{
    std::string names;
    for (const LogFormat& format : log_formats())
        names += format.name + ", ";
    return "ログの形式は " + names + "auto のどれかです";
}

bool starts_with(const std::string& text, const char* start)
{
    return text.compare(0, std::strlen(start), start) == 0;
}

const WebRequest::Part* part(const WebRequest& request, const char* name)
{
    const auto found = request.parts.find(name);
    return found == request.parts.end() ? nullptr : &found->second;
}

// Reads the log's part (and the part naming its format) and finds its
// format; false with the answer to give.
bool read_log_part(const WebRequest& request, PageInput& input, WebResponse& refusal, const char* log_name = "log",
                   const char* format_name = "format")
{
    const WebRequest::Part* log = part(request, log_name);
    if (!log)
        return true;
    const WebRequest::Part* format_part = part(request, format_name);
    const std::string name = format_part ? format_part->content : "";
    const LogFormat* format = is_auto_format(name) ? detect_log_format(log->content) : find_log_format(name);
    if (!format && !is_auto_format(name)) {
        refusal = error(400, formats_accepted());
        return false;
    }
    if (!format) {
        refusal = error(422, "どの形式の育成計画としても読み取れませんでした");
        return false;
    }
    input.has_log = true;
    input.log = UploadedLog{log->content, log->filename.empty() ? "log" : log->filename, format};
    return true;
}

// The settings as a text/plain body or as the "settings" part of a form,
// with the form possibly a build log ("log", with "format").
bool read_page_input(const WebRequest& request, PageInput& input, WebResponse& refusal)
{
    if (!request.multipart) {
        if (!request.content_type.empty() && !starts_with(request.content_type, "text/plain")) {
            refusal = error(415, "設定は text/plain か multipart/form-data で送ってください");
            return false;
        }
        input.settings = request.body;
        return true;
    }
    if (const WebRequest::Part* settings = part(request, "settings")) {
        input.settings = settings->content;
        input.settings_name = settings->filename;
    }
    return read_log_part(request, input, refusal);
}

// The keys an import sets: the character and style, the target level, the
// random rate, and each stat's target, maximum and weight.
bool set_by_import(const std::string& key)
{
    return key == "chara" || key == "style" || key == "level" || key == "opt_random_rate" ||
           starts_with(key, "stat_min_") || starts_with(key, "stat_max_") ||
           (starts_with(key, "stat_wei_") && key.size() == 10);
}

// What "continue this log" fills the start state with: the state after
// each level of the log, from level 1 to its last, as init_from_import
// takes it (whole points, the level's skill line).
json continuation_of(const PageSettings& settings)
{
    CGAparam param = *settings.param;
    const Validation<std::optional<PlanHistory>> continued = continue_imported_plan(settings.run, param);
    if (!continued || !*continued)
        return nullptr;
    const PlanHistory& history = **continued;
    json levels = json::array();
    for (int level = 1; level <= history.last_level; level++) {
        const LevelState& after = history.trace.after[level];
        json stats = json::object();
        for (int s = 0; s < STAT_NUM; s++)
            stats[g_tw_lvup_manual[s].abbr] = after.stat[s] / 100;
        const int xien = level >= 2 ? element_xien_of(history.trace.genom[level]) : -1;
        levels.push_back({{"level", level},
                          {"point", after.point},
                          {"stats", stats},
                          {"xien", xien >= 0 ? json(utf8(g_tw_lvup_auto[xien].name)) : json(nullptr)}});
    }
    return json{{"last_level", history.last_level}, {"levels", levels}};
}

WebResponse read_log(const PageInput& input)
{
    if (!input.has_log)
        return error(400, "ログ(log)がありません");
    PageSettings settings;
    const LogImport found = settings.import(input.log);
    // A log read in a format it is not in has no band: what it would set
    // (targets and maxima of 0) is no plan to start from.
    if (found.bands == 0)
        return answer(422, json{{"error", utf8("その形式の育成計画としては読み取れませんでした")},
                                {"format", input.log.format->name}});
    const json all = settings.values();
    json values = json::object();
    for (const auto& entry : all.items()) {
        if (set_by_import(entry.key()))
            values[entry.key()] = entry.value();
    }
    return answer(200, json{{"format", input.log.format->name},
                            {"bands", found.bands},
                            {"values", values},
                            {"continuation", continuation_of(settings)},
                            {"diagnostics", settings.diagnostics()},
                            {"diagnostics_total", settings.diagnostics_total()}});
}

// A file that is no settings file is refused as a whole, saying what it
// looks like, and with the format of a build log for the page to offer to
// load it as one.
WebResponse not_settings(const SettingsFileLook& look)
{
    return answer(422, json{{"error", utf8("設定ファイルではありません: " + look.what + "のようです")},
                            {"looks_like", utf8(look.what)},
                            {"log_format", look.log ? json(look.log->name) : json(nullptr)}});
}

// The file's advice is told with it: a skill line the character does not
// have, say, has no box in the form, so only the file's reading can tell it.
WebResponse read_settings_file(const PageInput& input)
{
    const SettingsFileLook look = look_of_settings_file(input.settings);
    if (!look.settings)
        return not_settings(look);
    const std::unique_ptr<PageSettings> settings = read_page_settings(input);
    settings->advise();
    return answer(200, json{{"values", settings->values()},
                            {"diagnostics", settings->diagnostics()},
                            {"diagnostics_total", settings->diagnostics_total()},
                            {"refused", diagnostics_json(settings->run.refused, PageSettings::DIAGNOSTICS_SHOWN)}});
}

// Every refused setting, for the page to show each at its field; the
// first is the one the command line would print.
json refusals_json(const PageInput& input)
{
    json list = json::array();
    for (const Refusal& refusal : every_refusal(input))
        list.push_back(refusal_json(refusal));
    return list;
}

// What the settings will give, as the console tells it before a search.
json notes_json(const ValidSettings& valid)
{
    json notes = json::array();
    const PlanHistory* history = valid.history ? &*valid.history : nullptr;
    const CGAunit* plan = valid.imported ? &valid.input : nullptr;
    for (const PlanNote& note : notes_before_search(valid.param, plan, history, valid.unplanned))
        notes.push_back({{"key", note.key}, {"warning", note.warning}, {"text", utf8(note.text)}});
    return notes;
}

WebResponse check_settings(const PageInput& input)
{
    const std::unique_ptr<PageSettings> settings = read_page_settings(input);
    settings->advise();
    const Validation<ValidSettings> valid = settings->validate();
    return answer(200, json{{"ok", bool(valid)},
                            {"refusal", valid ? json(nullptr) : refusal_json(valid.refusal())},
                            {"refusals", valid ? json::array() : refusals_json(input)},
                            {"notes", valid ? notes_json(*valid) : json::array()},
                            {"diagnostics", settings->diagnostics()},
                            {"diagnostics_total", settings->diagnostics_total()}});
}

// The settings a run used as a settings file that repeats it: the page's
// lines, the log it started from (as a comment: the file is the player's
// to place), and the seed drawn from the clock.
std::string settings_file(const PageInput& input, const PageSettings& settings, bool clock_seeded)
{
    std::string text;
    if (input.has_log)
        text += "# " + input.log.format->import_key + " " + input.log.name + "\n";
    text += input.settings;
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    if (clock_seeded)
        text += "opt_random_seed " + std::to_string(settings.param->m_opt_random_seed) + "\n";
    return text;
}

bool parse_id(const std::string& text, int& id)
{
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    id = std::atoi(text.c_str());
    return true;
}

// "/api/runs/ID" and "/api/runs/ID/REST".
bool run_path(const std::string& path, int& id, std::string& rest)
{
    const char prefix[] = "/api/runs/";
    if (!starts_with(path, prefix))
        return false;
    const std::string tail = path.substr(sizeof prefix - 1);
    const size_t slash = tail.find('/');
    rest = slash == std::string::npos ? "" : tail.substr(slash + 1);
    return parse_id(tail.substr(0, slash), id);
}

std::string query(const WebRequest& request, const char* name)
{
    const auto found = request.query.find(name);
    return found == request.query.end() ? "" : found->second;
}

// The page's own pages (a result, a comparison) show no script and load
// nothing.
void page_policy(WebResponse& page)
{
    page.headers["Content-Security-Policy"] = "default-src 'none'; style-src 'unsafe-inline'; img-src data:";
}

// One plan of a comparison from the page: its log ("log_a" or "log_b",
// with "format_a" or "format_b"), then the settings ("settings", or for
// plan B "settings_b" when the page sends B's own), read as a run of
// opt_evaluate_only reads them.  False with the answer to give.
bool read_compared_plan(const WebRequest& request, int side, std::unique_ptr<PageSettings>& settings,
                        PlanOrigin& origin, WebResponse& refusal)
{
    const char* const logs[2] = {"log_a", "log_b"};
    const char* const formats[2] = {"format_a", "format_b"};
    const char* const labels[2] = {"A", "B"};
    PageInput input;
    if (!read_log_part(request, input, refusal, logs[side], formats[side]))
        return false;
    if (!input.has_log) {
        refusal = error(400, "比べる2つの育成計画のログ(log_a と log_b)を送ってください");
        return false;
    }
    const WebRequest::Part* own = side == 1 ? part(request, "settings_b") : nullptr;
    const WebRequest::Part* lines = own ? own : part(request, "settings");
    settings = std::make_unique<PageSettings>();
    settings->run.comparing = true;
    if (settings->import(input.log).bands == 0) {
        refusal = answer(422, json{{"error", utf8("その形式の育成計画としては読み取れませんでした")},
                                   {"plan", labels[side]}, {"format", input.log.format->name}});
        return false;
    }
    settings->read(lines ? lines->content : "");
    settings->run.evaluate_only = true;
    settings->advise();
    origin = PlanOrigin{utf8(display_name(input.log.name.c_str())), input.log.format->name, {}};
    return true;
}

// The log a plan of the comparison continues, as --history names it on
// the command line: "history" (with "format_history"), or for plan B
// "history_b" (with "format_history_b") when the page sends B's own; read
// as a plan only.  No history when none is sent; false with the answer to
// give.
bool read_compared_history(const WebRequest& request, int side, std::unique_ptr<PageSettings>& history,
                           PlanOrigin& origin, WebResponse& refusal)
{
    const bool own = side == 1 && part(request, "history_b");
    PageInput input;
    if (!read_log_part(request, input, refusal, own ? "history_b" : "history",
                       own ? "format_history_b" : "format_history"))
        return false;
    if (!input.has_log)
        return true;
    history = std::make_unique<PageSettings>();
    history->run.import_settings = false;
    if (history->import(input.log).bands == 0) {
        refusal = answer(422, json{{"error", utf8("その形式の育成計画としては読み取れませんでした")},
                                   {"plan", own ? "history_b" : "history"}, {"format", input.log.format->name}});
        return false;
    }
    history->run.imported_plan.key = "--history";
    origin = PlanOrigin{utf8(display_name(input.log.name.c_str())), input.log.format->name, {}};
    return true;
}

// Two plans compared, as varnel --compare compares them: the comparison
// document, or with ?view=page its page.
WebResponse compare_route(const WebRequest& request)
{
    if (!request.multipart)
        return error(415, "比べる育成計画は multipart/form-data で送ってください");
    std::unique_ptr<PageSettings> settings[2];
    std::unique_ptr<PageSettings> histories[2];
    PlanOrigin origins[2];
    ComparedReading readings[2];
    WebResponse refusal;
    for (int side = 0; side < 2; side++) {
        readings[side] = ComparedReading{nullptr, &origins[side], nullptr, {}};
        if (!read_compared_plan(request, side, settings[side], origins[side], refusal) ||
            !read_compared_history(request, side, histories[side], readings[side].history_origin, refusal))
            return refusal;
        readings[side].run = &settings[side]->run;
        if (histories[side])
            readings[side].history = &histories[side]->run.imported_plan;
    }
    continue_compared_plans(readings);
    json diagnostics = json::object();
    std::vector<Validation<ValidSettings>> valid;
    for (int side = 0; side < 2; side++) {
        const char* label = side == 0 ? "a" : "b";
        diagnostics[label] = settings[side]->diagnostics();
        valid.push_back(settings[side]->validate());
        if (!valid.back())
            return answer(422, json{{"plan", side == 0 ? "A" : "B"},
                                    {"refusal", refusal_json(valid.back().refusal())},
                                    {"diagnostics", diagnostics[label]}});
    }
    const json comparison = compare_plans(*valid[0], origins[0], *valid[1], origins[1]);
    if (query(request, "view") != "page")
        return answer(200, json{{"comparison", comparison}, {"diagnostics", diagnostics}});
    const json& a = comparison["plans"][0]["plan"];
    WebResponse page = file(comparison_page(comparison), "text/html; charset=utf-8",
                            query(request, "download") == "1"
                                ? download_name(a["character"]["name"], a["level"], "比較.html")
                                : "");
    page_policy(page);
    return page;
}

// The stream holds its slot for as long as it is served.
WebResponse event_stream(const std::shared_ptr<PageRun>& run, const std::string& last_event_id,
                         std::shared_ptr<void> slot)
{
    WebResponse response;
    response.content_type = "text/event-stream";
    response.headers["Cache-Control"] = "no-cache";
    int from = 0;
    size_t seen = parse_id(last_event_id, from) ? size_t(from) : 0;
    // A comment every 15 quiet seconds finds a page that has gone away.
    int quiet = 0;
    response.stream = [run, seen, quiet, slot](std::string& chunk) mutable {
        const bool more = run->events().next(seen, chunk, std::chrono::milliseconds(250));
        if (!chunk.empty()) {
            quiet = 0;
        } else if (more && ++quiet == 60) {
            chunk = ": keep-alive\n\n";
            quiet = 0;
        }
        return more || !chunk.empty();
    };
    return response;
}

// A log as it is, or with ?encoding=utf8 in UTF-8, saved as KIND-utf8.txt.
WebResponse log_file(const PageRun& run, const LogFormat& format, const WebRequest& request)
{
    const std::string& log = run.result().logs.at(format.name);
    if (query(request, "encoding") != "utf8")
        return file(log, format.content_type.c_str(), download_name(run.character(), run.level(), format.saved_as));
    std::string kind = format.saved_as;
    kind.insert(std::min(kind.rfind('.'), kind.size()), "-utf8");
    return file(sjis_to_utf8(log), "text/plain; charset=utf-8", download_name(run.character(), run.level(), kind));
}

WebResponse result_file(const PageRun& run, const std::string& what, const WebRequest& request)
{
    for (const LogFormat& format : log_formats()) {
        if (what == format.download)
            return log_file(run, format, request);
    }
    const RunResult& result = run.result();
    if (what == "plan.json")
        return file(result.document, "application/json", download_name(run.character(), run.level(), "計画.json"));
    if (what == "page") {
        const bool download = query(request, "download") == "1";
        WebResponse page = file(result.page, "text/html; charset=utf-8",
                                download ? download_name(run.character(), run.level(), "計画.html") : "");
        page_policy(page);
        return page;
    }
    return error(404, "そのファイルはありません");
}

// What a run was started with, there from its start: its settings as a
// file, and the log it started from.
WebResponse request_file(const PageRun& run, const std::string& what)
{
    const RunRequest& request = run.request();
    if (what == "settings")
        return file(request.settings_file, "text/plain; charset=utf-8",
                    download_name(run.character(), run.level(), "設定.cfg"));
    if (!request.input.has_log)
        return error(404, "この探索はログから始めていません");
    return file(request.input.log.bytes, "application/octet-stream", request.input.log.name);
}

json run_id(int id)
{
    return id != 0 ? json(id) : json(nullptr);
}

} // namespace

WebApp::WebApp() : m_tables(game_tables().dump()) {}

std::string WebApp::error_body(int status)
{
    switch (status) {
    case 413:
        return json{{"error", utf8("送られたデータが大きすぎます(1 MiBまで)")}}.dump();
    case 400:
        return json{{"error", utf8("要求の形式が正しくありません")}}.dump();
    case 404:
        return json{{"error", utf8("そのページはありません")}}.dump();
    case 408:
        return json{{"error", utf8("要求が時間内に届きませんでした")}}.dump();
    case 411:
        return json{{"error", utf8("送るデータには長さ(Content-Length)を付けてください(分けて送ることはできません)")}}
            .dump();
    case 431:
        return json{{"error", utf8("要求のヘッダーが大きすぎます")}}.dump();
    case 500:
        return json{{"error", utf8("この要求に答えられませんでした(メモリが足りないなど)")}}.dump();
    default:
        return json{{"error", "HTTP " + std::to_string(status)}}.dump();
    }
}

// The Host must be this server as a browser on this machine names it: the
// loopback address or localhost, with the server's port, which a browser
// leaves out when it is the scheme's default.
bool WebApp::own_host(const std::string& host) const
{
    const size_t colon = host.find(':');
    const std::string name = host.substr(0, colon);
    if (name != "127.0.0.1" && name != "localhost")
        return false;
    return colon == std::string::npos ? m_port == DEFAULT_HTTP_PORT : host.substr(colon + 1) == std::to_string(m_port);
}

// The Origin of this server's page as a browser names it from `host`:
// without the port when it is the default.
std::string WebApp::page_origin(const std::string& host) const
{
    const std::string name = host.substr(0, host.find(':'));
    return "http://" + name + (m_port == DEFAULT_HTTP_PORT ? "" : ":" + std::to_string(m_port));
}

// A request that changes anything must come from this server's page, and
// so must any request that names an Origin: a GET that names another (an
// event stream another site's page opens) is none of this page's.
bool WebApp::admits(const WebRequest& request, WebResponse& refusal) const
{
    if (!own_host(request.host)) {
        refusal = error(403, "このサーバーには http://127.0.0.1 か http://localhost から接続してください");
        return false;
    }
    if ((request.method != "GET" || !request.origin.empty()) && request.origin != page_origin(request.host)) {
        refusal = error(403, "このサーバー自身のページからの要求ではありません");
        return false;
    }
    return true;
}

WebResponse WebApp::handle(const WebRequest& request)
{
    WebResponse refusal;
    if (!admits(request, refusal))
        return refusal;
    WebResponse response = route(request);
    response.headers["X-Content-Type-Options"] = "nosniff";
    if (response.headers.find("Cache-Control") == response.headers.end())
        response.headers["Cache-Control"] = "no-store";
    return response;
}

WebResponse WebApp::route(const WebRequest& request)
{
    const std::string& path = request.path;
    int id = 0;
    std::string rest;
    if (run_path(path, id, rest))
        return run_route(request, id, rest);
    if (request.method == "GET") {
        if (path == "/api/runs")
            return running_run();
        if (path == "/api/tables")
            return file(m_tables, "application/json");
        if (const PageAsset* found = find_asset(path))
            return asset(*found);
        return error(404, "そのページはありません");
    }
    if (request.method != "POST")
        return error(405, "この要求には答えられません");
    if (path == "/api/runs")
        return start_run(request);
    if (path == "/api/compare")
        return compare_route(request);
    PageInput input;
    WebResponse refusal;
    if (path != "/api/log/read" && path != "/api/settings/read" && path != "/api/check")
        return error(404, "そのページはありません");
    if (!read_page_input(request, input, refusal))
        return refusal;
    if (path == "/api/log/read")
        return read_log(input);
    return path == "/api/check" ? check_settings(input) : read_settings_file(input);
}


// The search running now, if any, and the last one: a page opened (or
// reloaded) while one runs follows it and can stop it, and one opened
// after it shows its result, which is kept until the next start.
WebResponse WebApp::running_run()
{
    return answer(200, json{{"running", run_id(m_session.running())}, {"last", run_id(m_session.last())}});
}

// A start refused because a search runs names that search, for the page
// to follow it.
WebResponse WebApp::busy()
{
    return answer(409, json{{"error", utf8("探索の実行中です: 停止するか終わるのを待ってから始めてください")},
                            {"running", run_id(m_session.running())}});
}

// One search at a time: a second start while one runs is answered at once
// (409), not queued.
WebResponse WebApp::start_run(const WebRequest& request)
{
    if (m_session.running() != 0)
        return busy();
    PageInput input;
    WebResponse refusal;
    if (!read_page_input(request, input, refusal))
        return refusal;
    std::unique_ptr<PageSettings> settings = read_page_settings(input);
    const bool clock_seeded = !settings->run.evaluate_only && draw_clock_seed(*settings->param);
    settings->advise();
    const Validation<ValidSettings> valid = settings->validate();
    if (!valid)
        return answer(422, json{{"refusal", refusal_json(valid.refusal())},
                                {"refusals", refusals_json(input)},
                                {"diagnostics", settings->diagnostics()}});
    json started{{"diagnostics", settings->diagnostics()},
                 {"seed", clock_seeded ? json(settings->param->m_opt_random_seed) : json(nullptr)}};
    RunRequest kept{input, settings_file(input, *settings, clock_seeded)};
    const std::shared_ptr<PageRun> run = m_session.start(*valid, std::move(kept));
    if (!run)
        return busy();
    started["id"] = run->id();
    return answer(202, started);
}

WebResponse WebApp::run_route(const WebRequest& request, int id, const std::string& rest)
{
    const std::shared_ptr<PageRun> run = m_session.find(id);
    if (!run)
        return error(404, "その探索はありません(結果は最後の探索のものだけが残ります)");
    if (request.method == "POST") {
        if (rest != "stop")
            return error(404, "そのページはありません");
        run->stop();
        return answer(run->finished() ? 200 : 202, run->state());
    }
    if (request.method != "GET")
        return error(405, "この要求には答えられません");
    if (rest.empty())
        return answer(200, run->state());
    if (rest == "events")
        return events_route(run, request);
    if (rest == "settings" || rest == "log")
        return request_file(*run, rest);
    if (!run->finished())
        return error(409, "探索の実行中です: 結果は探索が終わってからです");
    if (!run->result().error.empty())
        return answer(500, json{{"error", run->result().error}});
    return result_file(*run, rest, request);
}

// Streams beyond the limits are refused at once (503), so that they can
// never take the threads that answer the page.
WebResponse WebApp::events_route(const std::shared_ptr<PageRun>& run, const WebRequest& request)
{
    std::shared_ptr<void> slot = m_streams.take(request.client);
    if (!slot)
        return error(503, "探索の経過を受け取る接続が多すぎます: ほかのタブを閉じてから読み込み直してください");
    return event_stream(run, request.last_event_id, std::move(slot));
}
