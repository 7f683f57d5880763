// The page's server over HTTP, as a browser on this machine talks to it:
// the tables, runs whose report and downloads are the command line's bytes,
// refusals by key, the search's events, Stop, one search at a time, and
// the guard (Host, Origin, size, malformed requests) with the server still
// serving after each refusal.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "config/KeyTable.h"
#include "engine/StopReason.h"
#include "imex/LogFormat.h"
#include "raw_http.h"
#include "text/Encoding.h"
#include "web_fixture.h"

namespace fs = std::filesystem;
using varnel_test::json;
using varnel_test::RUNS;
using varnel_test::WebServerTest;

namespace {

// The report's last line without its two time figures, which measure the
// machine.
std::string mask_times(const std::string& out)
{
    const size_t at = out.rfind("total time ");
    const size_t score = out.find(" score = ", at);
    if (at == std::string::npos || score == std::string::npos)
        return out;
    return out.substr(0, at) + "total time #" + out.substr(score);
}

struct Frame {
    size_t id;
    std::string event;
    std::string data;
};

// The frames of an event stream: "id: N\nevent: E\ndata: D\n\n" each.
std::vector<Frame> frames_of(const std::string& stream)
{
    std::vector<Frame> frames;
    for (size_t at = 0, end; (end = stream.find("\n\n", at)) != std::string::npos; at = end + 2) {
        const std::string frame = stream.substr(at, end - at);
        const size_t event = frame.find("\nevent: ");
        const size_t data = frame.find("\ndata: ");
        if (frame.rfind("id: ", 0) != 0 || event == std::string::npos || data == std::string::npos)
            continue;
        frames.push_back({std::stoul(frame.substr(4, event - 4)), frame.substr(event + 8, data - event - 8),
                          frame.substr(data + 7)});
    }
    return frames;
}

// The command line's report: what it prints after its line of dashes.
std::string command_line_report(const std::string& arguments)
{
    const std::string out = varnel_test::output_of("cd '" + RUNS.string() + "' && '" VARNEL_BINARY "' " + arguments);
    const std::string dashes = std::string(45, '-') + "\n\n";
    const size_t at = out.find(dashes);
    EXPECT_NE(at, std::string::npos) << out;
    return at == std::string::npos ? "" : out.substr(at + dashes.size());
}

// The document without what measures the machine.
json without_time(json document)
{
    document["search"].erase("elapsed_ms");
    return document;
}

const char LONG_SEARCH[] = "level 200\nga_generation 100000000\n";

} // namespace

TEST_F(WebServerTest, TablesNameTheGameAndEveryKey)
{
    const auto r = get("/api/tables");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    const json tables = body_of(r);
    ASSERT_EQ(tables["characters"].size(), 12u);
    const json& tichel = tables["characters"][8];
    EXPECT_EQ(tichel["name"], u8"ティチエル");
    EXPECT_EQ(tichel["styles"][0]["index"], 24);
    EXPECT_EQ(tables["skill_lines"][24]["name"], u8"気孔系");
    EXPECT_EQ(tables["stats"][3]["key"], "F");
    std::set<std::string> keys;
    for (const json& key : tables["keys"])
        keys.insert(key["key"].get<std::string>());
    for (const SettingKey& entry : setting_keys())
        EXPECT_EQ(keys.count(entry.key), 1u) << entry.key;
    for_each_stop_reason([&](StopReason reason) {
        const json& text = tables["stop_reasons"][stop_reason_name(reason)];
        EXPECT_TRUE(text.is_string() && !text.get<std::string>().empty()) << stop_reason_name(reason);
    });
    EXPECT_EQ(tables["stop_reasons"]["interrupt"], u8"停止ボタンで止めました");
    EXPECT_EQ(tables["keys"][2]["key"], "level");
    EXPECT_EQ(tables["keys"][2]["default"], json::array({"100"}));
    EXPECT_EQ(get("/")->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(get("/app.js")->status, 200);
}

// The page's settings and the command line's settings file give the same
// report, byte for byte, and the same downloads as the export keys write.
TEST_F(WebServerTest, RunReportsWhatTheCommandLinePrints)
{
    varnel_test::ScratchDirectory scratch("varnel-web");
    const std::string settings = varnel_test::read_file(RUNS / "tichel_no_elite.cfg");
    const int id = start(sjis_to_utf8(settings));
    const json state = finished(id);
    EXPECT_TRUE(state["summary"]["stopped_by"].is_null());
    const std::string out = (scratch.path() / "out").string();
    const json formats = body_of(get("/api/tables"))["log_formats"];
    std::string exports = " export_json " + out + ".json";
    for (const json& format : formats)
        exports += " export_" + format["name"].get<std::string>() + " " + out + "." + format["name"].get<std::string>();
    const std::string expected = command_line_report("-c tichel_no_elite.cfg" + exports);
    EXPECT_EQ(mask_times(result(id, "report") + "\n"), mask_times(expected));
    EXPECT_EQ(result(id, "report?encoding=utf8"), sjis_to_utf8(result(id, "report")));
    ASSERT_EQ(formats.size(), log_formats().size());
    for (const json& format : formats) {
        const std::string name = format["name"];
        EXPECT_EQ(mask_times(result(id, format["download"])), mask_times(varnel_test::read_file(out + "." + name)))
            << name;
    }
    EXPECT_EQ(without_time(json::parse(result(id, "plan.json"))),
              without_time(json::parse(varnel_test::read_file(out + ".json"))));
    EXPECT_NE(result(id, "page").find(u8"ティチエル"), std::string::npos);
    EXPECT_EQ(result(id, "settings"), sjis_to_utf8(settings));
}

// The page runs many searches in one process, and each reports what a
// process of its own prints: after a search cut short by its time limit,
// the next one reports what the command line does for its settings.
TEST_F(WebServerTest, EachRunOfTheServerReportsAsAProcessOfItsOwn)
{
    const int cut = start("level 150\nga_generation 100000000\nga_time_limit 0.2\n");
    EXPECT_EQ(finished(cut)["summary"]["stopped_by"], "time_limit");
    varnel_test::ScratchDirectory scratch("varnel-web-again");
    const std::string out = (scratch.path() / "out.json").string();
    const std::string expected = command_line_report("-c tichel_no_elite.cfg export_json " + out);
    const int id = start(sjis_to_utf8(varnel_test::read_file(RUNS / "tichel_no_elite.cfg")));
    const json summary = finished(id)["summary"];
    EXPECT_TRUE(summary["stopped_by"].is_null());
    EXPECT_EQ(mask_times(result(id, "report") + "\n"), mask_times(expected));
    const json document = json::parse(varnel_test::read_file(out));
    EXPECT_EQ(without_time(json::parse(result(id, "plan.json"))), without_time(document));
    for (const char* key : {"generations_run", "trials_run", "seed"})
        EXPECT_EQ(summary[key], document["search"][key]) << key;
}

// A log arrives as an upload and is read as an import at the top of the
// settings would read it; the run's settings file names it.
TEST_F(WebServerTest, UploadedLogIsPlannedFromAsTheImportKeyPlansFromIt)
{
    const std::string log = varnel_test::read_file(RUNS / "boris.saibunpai.log");
    const std::string lines = "ga_generation 200\nga_unit_twice 20\nga_unit_unif 20\nga_unit_swap 20\n";
    const auto r = post_form("/api/runs", {{"settings", lines, "", ""},
                                           {"log", log, "boris.saibunpai.log", ""},
                                           {"format", "saibunpai", "", ""}});
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 202) << r->body;
    const int id = body_of(r)["id"];
    finished(id);
    EXPECT_EQ(mask_times(result(id, "report") + "\n"), mask_times(command_line_report("-c import_saibunpai.cfg")));
    EXPECT_EQ(result(id, "settings"), "# import_saibunpai boris.saibunpai.log\n" + lines);
}

TEST_F(WebServerTest, LogFormatIsFoundWhenNotNamed)
{
    const struct {
        const char* file;
        const char* format;
        const char* chara;
        bool utf8;  // saved in UTF-8: read as its Shift_JIS form, as from a file
    } cases[] = {
        {"ispin_report.log", "varnel", "9", false},
        {"lucian.oresim.log", "oresim", "0", false},
        {"boris.saibunpai.log", "saibunpai", "1", false},
        {"mira.talessimu.log", "talessimu", "7", false},
        {"ispin_report.log", "varnel", "9", true},
    };
    for (const auto& c : cases) {
        const std::string log = varnel_test::read_file(RUNS / c.file);
        const auto r = post_form("/api/log/read", {{"log", c.utf8 ? sjis_to_utf8(log) : log, c.file, ""}});
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 200) << c.file;
        const json found = body_of(r);
        EXPECT_EQ(found["format"], c.format) << c.file;
        EXPECT_EQ(found["values"]["chara"], json::array({c.chara})) << c.file;
        EXPECT_GT(found["bands"], 0) << c.file;
        EXPECT_FALSE(found["values"].contains("ga_generation")) << "only what an import sets";
    }
    const auto nothing = post_form("/api/log/read", {{"log", "no plan here\n", "x.txt", ""}});
    EXPECT_EQ(nothing->status, 422);
    const auto other_format = post_form("/api/log/read", {{"log", varnel_test::read_file(RUNS / "boris.saibunpai.log"),
                                                           "boris.saibunpai.log", ""},
                                                          {"format", "oresim", "", ""}});
    EXPECT_EQ(other_format->status, 422) << "a log in another format than the one named sets no targets";
}

// The message is the command line's, with the key of the field it concerns.
TEST_F(WebServerTest, RefusedSettingNamesItsKey)
{
    const std::string out = varnel_test::output_of("'" VARNEL_BINARY "' -c /dev/null level 300");
    const std::string message = out.substr(out.find(std::string(70, '-') + "\n") + 71);
    const auto r = post("/api/runs", "level 300\nlevle 150\n");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 422);
    const json refused = body_of(r);
    EXPECT_EQ(refused["refusal"]["key"], "level");
    EXPECT_EQ(refused["refusal"]["message"].get<std::string>() + "\n", sjis_to_utf8(message));
    // the typo is told next to the key it was probably meant for
    ASSERT_EQ(refused["diagnostics"].size(), 1u);
    EXPECT_EQ(refused["diagnostics"][0]["key"], "level");
    EXPECT_EQ(refused["diagnostics"][0]["line"], 2);
    EXPECT_NE(refused["diagnostics"][0]["text"].get<std::string>().find("levle"), std::string::npos);
    const json checked = body_of(post("/api/check", "level 300\n"));
    EXPECT_FALSE(checked["ok"]);
    EXPECT_EQ(checked["refusal"], refused["refusal"]);
    EXPECT_TRUE(body_of(post("/api/check", "level 150\n"))["ok"]);
}

// The page can never make the program read or write a path.
TEST_F(WebServerTest, FileKeysAreRefused)
{
    varnel_test::ScratchDirectory scratch("varnel-web");
    const std::string target = (scratch.path() / "plan.html").string();
    const std::string written = (scratch.path() / "written.txt").string();
    varnel_test::write_file(written, "kept");
    const struct {
        std::string line;
        const char* key;
    } cases[] = {
        {"import_oresim " + (RUNS / "lucian.oresim.log").string(), "import_oresim"},
        {"export_html " + target, "export_html"},
        {"export_talessimu " + written, "export_talessimu"},
    };
    for (const auto& c : cases) {
        const auto r = post("/api/runs", "ga_generation 20\n" + c.line + "\n");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 422) << c.line;
        EXPECT_EQ(body_of(r)["refusal"]["key"], c.key);
    }
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(varnel_test::read_file(written), "kept");
    const json loaded = body_of(post("/api/settings/read", "level 77\nimport_oresim a.log\n"));
    EXPECT_EQ(loaded["values"]["level"], json::array({"77"}));
    EXPECT_EQ(loaded["refused"][0]["key"], "import_oresim");
}

// A Shift_JIS settings file with CR LF line ends, comments, an unknown key
// and a skill line the character lacks is read as the command line reads
// it, and tells the command line's warnings for it, line by line.
TEST_F(WebServerTest, SettingsFileIsReadWithTheCommandLinesWarnings)
{
    const varnel_test::ScratchDirectory dir("web-settings");
    // The literals of this file are Shift_JIS already.
    const std::string file("# ボリス\r\nchara 1\r\nstyle 4\r\nlevel 80\r\nunknown_key 5\r\n"
                           "  # 字下げ\r\nignored_xien 黒魔法\r\nignored_xien 白魔法\r\n"
                           "stat_min_H 60 remark\r\nga_generation 2\r\n");
    varnel_test::write_file(dir.path() / "boris.cfg", file);
    std::string expected;
    std::istringstream out(varnel_test::output_of("cd '" + dir.path().string() + "' && '" VARNEL_BINARY
                                                  "' -c boris.cfg output_encoding utf8 2>&1"));
    for (std::string line; std::getline(out, line);) {
        if (line.rfind("warning : ", 0) == 0)
            expected += line + "\n";
    }
    const json read = body_of(post_form("/api/settings/read", {{"settings", file, "boris.cfg", ""}}));
    std::string told;
    for (const json& d : read["diagnostics"])
        told += "warning : " + d["text"].get<std::string>() + " : " + d["file"].get<std::string>() + " (" +
                std::to_string(d["line"].get<int>()) + sjis_to_utf8("行目)\n");
    EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 3) << expected;
    EXPECT_EQ(told, expected);
    EXPECT_EQ(read["values"]["chara"], json::array({"1"}));
    EXPECT_EQ(read["values"]["stat_min_H"], json::array({"60"}));
}

// Every frame of a search, in order, ending with its result; a page that
// connects again after frame N gets the frames after N.
TEST_F(WebServerTest, EventsTellTheSearchAndItsEnd)
{
    const int id = start("level 40\nga_generation 300\n");
    const std::string path = "/api/runs/" + std::to_string(id) + "/events";
    const auto all = get(path);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->get_header_value("Content-Type"), "text/event-stream");
    std::vector<std::string> events;
    int last_best = -1;
    for (const Frame& frame : frames_of(all->body)) {
        EXPECT_EQ(frame.id, events.size() + 1);
        events.push_back(frame.event);
        const json data = json::parse(frame.data);
        if (frame.event == "progress") {
            EXPECT_GE(data["best_score"].get<int>(), last_best);
            last_best = data["best_score"];
        }
    }
    ASSERT_GT(events.size(), 2u);
    EXPECT_EQ(events.front(), "progress");
    EXPECT_EQ(events.back(), "done");
    httplib::Headers after{{"Last-Event-ID", std::to_string(events.size() - 1)}};
    const auto rest = client().Get(path.c_str(), after);
    EXPECT_EQ(rest->body.rfind("id: " + std::to_string(events.size()) + "\nevent: done\n", 0), 0u) << rest->body;
}

// Stop ends that search, whose best plan so far is the result; a second
// start meanwhile is refused at once, naming the running search (which a
// page opened meanwhile also finds) for the page to follow and stop it,
// and the results wait for the end.
TEST_F(WebServerTest, StopAndOneSearchAtATime)
{
    EXPECT_EQ(get("/api/runs")->body, R"({"running":null,"last":null})");
    const int id = start(LONG_SEARCH);
    const std::string run = "/api/runs/" + std::to_string(id);
    // The first frame: the search is in its generation loop.
    bool progressed = false;
    client().Get((run + "/events").c_str(), [&](const char* data, size_t length) {
        progressed = std::string(data, length).find("event: progress") != std::string::npos;
        return !progressed;
    });
    EXPECT_TRUE(progressed);
    const auto second = post("/api/runs", "level 50\n");
    EXPECT_EQ(second->status, 409);
    EXPECT_FALSE(body_of(second)["error"].get<std::string>().empty());
    EXPECT_EQ(body_of(second)["running"], id);
    EXPECT_EQ(body_of(get("/api/runs"))["running"], id);
    EXPECT_EQ(get(run + "/report")->status, 409);
    EXPECT_EQ(client().Post((run + "/stop").c_str(), page_headers(), "", "text/plain")->status, 202);
    const json state = finished(id);
    EXPECT_EQ(state["summary"]["stopped_by"], "interrupt");
    EXPECT_TRUE(body_of(get("/api/runs"))["running"].is_null());
    EXPECT_EQ(body_of(get("/api/runs"))["last"], id) << "its result is there for a page opened now";
    EXPECT_NE(result(id, "report").find("Lv  2 - Lv"), std::string::npos);
    const int next = start("level 30\nga_generation 20\n");
    EXPECT_EQ(next, id + 1);
    finished(next);
    EXPECT_EQ(get(run)->status, 404) << "only the last run's results are kept";
}

TEST_F(WebServerTest, GuardRefusesOtherHostsAndOrigins)
{
    const std::string p = std::to_string(port);
    const struct {
        const char* method;
        std::string host;
        std::string origin;
        int status;
    } cases[] = {
        {"GET", "127.0.0.1:" + p, "", 200},
        {"GET", "localhost:" + p, "", 200},
        {"GET", "evil.example:" + p, "", 403},
        {"GET", "127.0.0.1:1" + p, "", 403},
        {"GET", "localhost", "", 403},
        {"POST", "127.0.0.1:" + p, "http://127.0.0.1:" + p, 200},
        {"POST", "localhost:" + p, "http://localhost:" + p, 200},
        {"POST", "127.0.0.1:" + p, "", 403},
        {"POST", "127.0.0.1:" + p, "http://evil.example", 403},
        {"POST", "127.0.0.1:" + p, "http://localhost:" + p, 403},
        {"POST", "evil.example:" + p, "http://evil.example:" + p, 403},
    };
    for (const auto& c : cases) {
        httplib::Headers headers{{"Host", c.host}};
        if (!c.origin.empty())
            headers.emplace("Origin", c.origin);
        const auto r = std::string(c.method) == "GET" ? client().Get("/api/tables", headers)
                                                       : client().Post("/api/check", headers, "level 50\n", "text/plain");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status) << c.method << " " << c.host << " " << c.origin;
    }
}

// A refused request gets a clear answer, and the server goes on serving.
TEST_F(WebServerTest, OversizedAndMalformedRequestsAreRefused)
{
    const auto big = post("/api/check", std::string((1 << 20) + 1, 'x'));
    ASSERT_TRUE(big);
    EXPECT_EQ(big->status, 413);
    EXPECT_TRUE(body_of(big).contains("error"));
    const std::string p = std::to_string(port);
    EXPECT_EQ(varnel_test::raw_exchange(port, "GARBAGE\r\n\r\n").rfind("HTTP/1.1 400", 0), 0u);
    EXPECT_EQ(varnel_test::raw_exchange(port, "POST /api/check HTTP/1.1\r\nHost: 127.0.0.1:" + p + "\r\nOrigin: http://127.0.0.1:" +
                                     p + "\r\nContent-Type: multipart/form-data; boundary=b\r\n"
                                         "Content-Length: 9\r\n\r\n--b\r\nzzzz")
                  .rfind("HTTP/1.1 400", 0),
              0u);
    const auto json_body = client().Post("/api/check", page_headers(), "{}", "application/json");
    EXPECT_EQ(json_body->status, 415);
    const auto bad_format = post_form("/api/log/read", {{"log", "x", "x.log", ""}, {"format", "zip", "", ""}});
    EXPECT_EQ(bad_format->status, 400);
    EXPECT_EQ(get("/api/runs/99999999999")->status, 404);
    EXPECT_EQ(get("/nothing")->status, 404);
    EXPECT_EQ(get("/api/tables")->status, 200);
}
