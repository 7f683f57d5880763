#include "report/PlanPage.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>

#include "engine/StopReason.h"
#include "report/PageText.h"
#include "report/PlanCharts.h"

using json = nlohmann::ordered_json;
using namespace varnel_report;

namespace {

const char STYLE_SHEET[] =
    "body{font-family:'Noto Sans CJK JP','Noto Sans JP','Hiragino Kaku Gothic ProN','Hiragino Sans','Yu Gothic',"
    "Meiryo,sans-serif;color:#1d2330;background:#fff;margin:0 auto;padding:20px 24px 40px;max-width:1000px;"
    "line-height:1.5}"
    "h1{font-size:26px;margin:0}h2{font-size:19px;margin:30px 0 10px;padding-bottom:3px;"
    "border-bottom:2px solid #2f5a94}"
    ".summary{margin:4px 0 0;font-size:15px}.summary b{font-size:19px}"
    "table{border-collapse:collapse;font-size:14px}th,td{border:1px solid #c9d2de;padding:3px 9px}"
    "th{background:#eef2f7;font-weight:600;text-align:left}td.n,th.n{text-align:right;"
    "font-variant-numeric:tabular-nums}"
    ".pair{display:flex;gap:24px;align-items:flex-start;flex-wrap:wrap}"
    ".missed{color:#b00020;font-weight:700}.reached{color:#1b7a34}.muted{color:#777}"
    ".legend{display:flex;flex-wrap:wrap;gap:6px 18px;font-size:14px;margin:0 0 6px}"
    ".legend i{display:inline-block;width:22px;height:0;border-top:3px solid;vertical-align:middle;margin-right:5px}"
    ".legend .note{color:#555}"
    "svg text{font-size:11px}.band-label{font-size:11px;fill:#34495e}"
    ".dists{display:grid;grid-template-columns:repeat(auto-fill,460px);gap:18px 30px}"
    // On a narrow screen a chart or table wider than the page scrolls in
    // its own section, at its size, rather than the page or shrunk.
    "section{overflow-x:auto}"
    "figure{margin:0}figcaption{font-size:14px}figcaption b{font-size:16px;margin-right:8px}"
    "tr.total td{font-weight:700;border-top:2px solid #555}"
    "footer{margin-top:30px;font-size:13px;color:#555}";

std::string text_of(const json& value)
{
    return escaped(value.get<std::string>());
}

std::string integer(const json& value)
{
    return std::to_string(value.get<long long>());
}

// A decimal setting as it was given: no trailing zeros.
std::string decimal(const json& value)
{
    return format("%g", value.get<double>());
}

// Stat values are multiples of 0.01; the band rows show their whole
// points, as the text report does.
std::string whole_points(const json& value)
{
    return std::to_string(std::llround(value.get<double>() * 100) / 100);
}

std::string stat_name(const json& document, int s)
{
    return text_of(document["names"]["stats"][s]["name"]);
}

std::string row(const std::string& head, const std::string& cell)
{
    return "<tr><th>" + head + "</th><td>" + cell + "</td></tr>";
}

std::string page_head(const json& document)
{
    return "<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width\">"
           "<title>" +
           text_of(document["character"]["name"]) + " / " + text_of(document["style"]["name"]) + u8" Lv " +
           integer(document["level"]) + u8" の育成計画 - Varnel for TalesWeaver</title><style>" + STYLE_SHEET +
           "</style></head><body>";
}

bool missed(const json& stat)
{
    return stat["weight"].get<long long>() != 0 && stat["shortfall"].get<double>() > 0;
}

// The targets at a glance: which scored targets the plan misses, and by
// how much.
std::string targets_summary(const json& document)
{
    std::string missed_list;
    bool any_target = false;
    const json& stats = document["final"]["stats"];
    for (int s = 0; s < STAT_NUM; s++) {
        any_target = any_target || (stats[s]["weight"].get<long long>() != 0 && stats[s]["target"].get<int>() > 0);
        if (missed(stats[s]))
            missed_list += (missed_list.empty() ? "" : u8"、") + stat_name(document, s) + u8" あと " +
                           fixed(stats[s]["shortfall"], 2);
    }
    if (!missed_list.empty())
        return u8"<span class=\"missed\">目標に届かない: " + missed_list + "</span>";
    return any_target ? u8"<span class=\"reached\">目標をすべて達成</span>" : std::string(u8"目標なし");
}

std::string page_header(const json& document)
{
    const json& settings = document["settings"];
    return "<header><h1>" + text_of(document["character"]["name"]) + " / " + text_of(document["style"]["name"]) +
           u8" の育成計画</h1><p class=\"summary\">Lv " + integer(settings["start"]["level"]) + u8" → Lv " +
           integer(document["level"]) + u8"　・　ランダム上昇率 " + integer(settings["random_rate"]) +
           u8"%　・　スコア <b>" + integer(document["score"]["total"]) + u8"</b>　・　" + targets_summary(document) +
           "</p></header>";
}

std::string start_description(const json& document)
{
    const json& start = document["settings"]["start"];
    std::string text = start["from"] == "style" ? u8"スタイルの初期状態 (Lv 1)"
                                                 : u8"指定した初期状態 (Lv " + integer(start["level"]) + ")";
    text += u8"、残りポイント " + integer(start["point"]) + "<br>";
    for (int s = 0; s < STAT_NUM; s++)
        text += (s ? " " : "") + stat_name(document, s) + " " + whole_points(start["stats"][s]);
    return text;
}

std::string penalty(const json& value)
{
    return decimal(value) + u8" (1回につき " + std::to_string(std::lround(value.get<double>() * 100)) + u8" 点)";
}

std::string ignored_description(const json& document)
{
    std::string names;
    for (const json& name : document["settings"]["ignored_skill_lines"])
        names += (names.empty() ? "" : u8"、") + text_of(name);
    std::string stats;
    for (int s = 0; s < STAT_NUM; s++) {
        if (document["settings"]["stats"][s]["ignored"].get<bool>())
            stats += (stats.empty() ? "" : u8"、") + stat_name(document, s);
    }
    return row(u8"選ばない系統", names.empty() ? u8"なし" : names) +
           row(u8"上げないステータス", stats.empty() ? u8"なし" : stats);
}

std::string search_description(const json& document)
{
    const json& s = document["settings"]["search"];
    std::string text = u8"試行 " + integer(s["trials"]) + u8" 回 × " + integer(s["generations"]) + u8" 世代、集団 " +
                       integer(s["population"]) + u8" (エリート " + integer(s["elite"]) + u8"、二点交叉 " +
                       integer(s["two_point"]) + u8"、一様交叉 " + integer(s["uniform"]) + u8"、入れ替え " +
                       integer(s["relocation"]) + u8")<br>選択の強さ " + integer(s["rank_param"]) +
                       u8"%、突然変異率 " + decimal(s["mutate_rate"]) + u8"%、制限時間 ";
    text += s["time_limit"].get<double>() > 0 ? decimal(s["time_limit"]) + u8" 秒" : std::string(u8"なし");
    return row(u8"探索の設定", text);
}

std::string general_settings(const json& document)
{
    const json& settings = document["settings"];
    std::string table = "<table class=\"settings\">";
    table += row(u8"キャラクター", text_of(document["character"]["name"]));
    table += row(u8"スタイル", text_of(document["style"]["name"]));
    table += row(u8"開始", start_description(document));
    table += row(u8"目標レベル", "Lv " + integer(document["level"]));
    table += row(u8"ランダム上昇率", integer(settings["random_rate"]) + u8"% (系統の副ステータスも上がる確率)");
    table += row(u8"HPの重み", decimal(settings["hp_weight"]) + u8" (HP 1 につき " +
                                    format("%g", settings["hp_weight"].get<double>() * 100) + u8" 点)");
    table += row(u8"MPの重み", decimal(settings["mp_weight"]) + u8" (MP 1 につき " +
                                    format("%g", settings["mp_weight"].get<double>() * 100) + u8" 点)");
    table += row(u8"系統の切り替え", penalty(settings["penalty_xien"]));
    table += row(u8"ステータスの切り替え", penalty(settings["penalty_stat"]));
    table += ignored_description(document);
    table += search_description(document);
    return table + "</table>";
}

std::string stat_settings(const json& document)
{
    std::string table = "<table class=\"targets\"><tr><th>" + std::string(u8"ステータス") +
                        u8"</th><th class=\"n\">目標</th><th class=\"n\">最大</th><th class=\"n\">重要度</th></tr>";
    for (int s = 0; s < STAT_NUM; s++) {
        const json& setting = document["settings"]["stats"][s];
        const bool scored = setting["weight"].get<long long>() != 0;
        table += format("<tr><td style=\"border-left:5px solid %s\">", STAT_COLOURS[s]) + stat_name(document, s) +
                 "</td><td class=\"n\">" + integer(setting["target"]) + "</td><td class=\"n\">" +
                 integer(setting["maximum"]) + "</td><td class=\"n\">" +
                 (scored ? integer(setting["weight"]) : std::string(u8"0 (スコア対象外)")) + "</td></tr>";
    }
    return table + "</table>";
}

std::string settings_section(const json& document)
{
    return u8"<section id=\"settings\"><h2>設定</h2><div class=\"pair\">" + general_settings(document) +
           stat_settings(document) + "</div></section>";
}

std::string legend(const json& document)
{
    std::string text = "<div class=\"legend\">";
    for (int s = 0; s < STAT_NUM; s++)
        text += format("<span><i style=\"border-color:%s\"></i>", STAT_COLOURS[s]) + stat_name(document, s) +
                "</span>";
    text += u8"<span class=\"note\">破線: 目標　点線: 最大 (重要度 0 のステータスと最大 255 は描きません)　"
            u8"背景の帯: 育成計画の帯 (系統とステータス)</span></div>";
    return text;
}

std::string growth_section(const json& document)
{
    return u8"<section id=\"growth\"><h2>レベルごとのステータス</h2>" + legend(document) + growth_chart(document) +
           "</section>";
}

std::string bands_section(const json& document)
{
    std::string table = u8"<section id=\"bands\"><h2>育成計画</h2><p>レベルの帯ごとに、取る系統と振るステータス、"
                        u8"帯の終わりのステータスと残りポイント。</p><table class=\"bands\"><tr><th>レベル</th>"
                        u8"<th>系統</th><th>ステータス</th>";
    for (int s = 0; s < STAT_NUM; s++)
        table += "<th class=\"n\">" + stat_name(document, s) + "</th>";
    table += u8"<th class=\"n\">残りP</th></tr>";
    for (const json& band : document["bands"]) {
        const int stat = band["stat"]["index"];
        table += "<tr class=\"band\"><td>Lv " + integer(band["first"]) + " - " + integer(band["last"]) + "</td><td>" +
                 text_of(band["xien"]["name"]) + "</td>" +
                 format("<td style=\"border-left:5px solid %s\">", STAT_COLOURS[stat]) + text_of(band["stat"]["name"]) +
                 "</td>";
        for (int s = 0; s < STAT_NUM; s++)
            table += "<td class=\"n\">" + whole_points(band["stats"][s]) + "</td>";
        table += "<td class=\"n\">" + integer(band["point"]) + "</td></tr>";
    }
    return table + "</table></section>";
}

// What became of a stat's target: missed (by how much), reached, or no
// target the score counts.
std::string verdict(const json& stat)
{
    if (stat["weight"].get<long long>() == 0)
        return u8"<span class=\"muted\">スコア対象外</span>";
    const double value = stat["value"];
    if (stat["shortfall"].get<double>() > 0)
        return u8"<span class=\"missed\">目標に届かず: あと " + fixed(stat["shortfall"], 2) + "</span>";
    if (stat["maximum"].get<int>() < NO_MAXIMUM && value >= stat["maximum"].get<double>())
        return u8"<span class=\"reached\">最大に到達</span>";
    if (stat["target"].get<int>() > 0)
        return u8"<span class=\"reached\">目標を達成 (+" + fixed(value - stat["target"].get<double>(), 2) + ")</span>";
    return u8"<span class=\"muted\">目標なし</span>";
}

std::string final_section(const json& document)
{
    std::string table = u8"<section id=\"final\"><h2>最終ステータス</h2><table class=\"final\"><tr><th>ステータス</th>"
                        u8"<th class=\"n\">最終値</th><th class=\"n\">目標</th><th class=\"n\">最大</th>"
                        u8"<th class=\"n\">重要度</th><th>判定</th></tr>";
    const json& stats = document["final"]["stats"];
    for (int s = 0; s < STAT_NUM; s++) {
        const json& stat = stats[s];
        table += format("<tr class=\"final-stat%s\" data-stat=\"%s\"><td style=\"border-left:5px solid %s\">",
                        missed(stat) ? " missed-target" : "", escaped(stat["key"].get<std::string>()).c_str(), STAT_COLOURS[s]) +
                 stat_name(document, s) + "</td><td class=\"n\">" + fixed(stat["value"], 2) + "</td><td class=\"n\">" +
                 integer(stat["target"]) + "</td><td class=\"n\">" + integer(stat["maximum"]) +
                 "</td><td class=\"n\">" + integer(stat["weight"]) + "</td><td>" + verdict(stat) + "</td></tr>";
    }
    table += u8"<tr><td>残りポイント</td><td class=\"n\">" + integer(document["final"]["point"]) +
             "</td><td colspan=\"4\"></td></tr>";
    return table + "</table></section>";
}

std::string quantities_section(const json& document)
{
    const json& quantities = document["quantities"];
    const double central = quantities.empty() ? 0 : quantities[0]["central"]["percent"].get<double>();
    std::string text = u8"<section id=\"quantities\"><h2>HP・MP・SP・Weight の分布</h2><p>レベルアップごとの上昇は"
                       u8"系統ごとの範囲で等しい確率なので、最終値の確率は正確に求まります。濃い部分が中央の " +
                       format("%g", central) + u8"%、赤い破線が平均です。</p><div class=\"dists\">";
    for (const json& quantity : quantities)
        text += distribution_figure(quantity);
    return text + "</div></section>";
}

std::string score_section(const json& document)
{
    const json& terms = document["score"]["terms"];
    const struct {
        const char* key;
        const char* name;
        const char* meaning;
    } rows[] = {
        {"unspent_points", u8"残りポイント", u8"振らずに残ったポイント 1 につき 10 点"},
        {"stats", u8"ステータス", u8"目標に足りない 0.01 につき -10 点、目標から最大までの 0.01 につき重要度の点"},
        {"hp_mp", u8"HP・MP", u8"HP・MP の期待値 1 につき 重み × 100 点"},
        {"switches", u8"切り替え", u8"隣り合うレベルで系統・ステータスが変わるたびのペナルティ"},
        {"early_entries", u8"早すぎる系統入り", u8"キャラクターが入れるレベルより前に系統に入るたび -10000 点"},
    };
    std::string table = u8"<section id=\"score\"><h2>スコアの内訳</h2><table class=\"score\"><tr><th>項目</th>"
                        u8"<th class=\"n\">点</th><th>数え方</th></tr>";
    for (const auto& r : rows)
        table += "<tr><td>" + std::string(r.name) + "</td><td class=\"n\">" + integer(terms[r.key]) + "</td><td>" +
                 r.meaning + "</td></tr>";
    table += u8"<tr class=\"total\"><td>スコア</td><td class=\"n\">" + integer(document["score"]["total"]) +
             "</td><td></td></tr>";
    return table + "</table></section>";
}

// How the footer tells a stop, after what the search did.
const char* stop_sentence(StopReason reason)
{
    switch (reason) {
    case StopReason::none:
        return "";
    case StopReason::interrupt:
        return u8"。途中で中断しました";
    case StopReason::time_limit:
        return u8"。制限時間で打ち切りました";
    case StopReason::stalled:
        return u8"。新しい育成計画が見つからなくなり打ち切りました";
    }
    return "";
}

std::string search_summary(const json& search)
{
    if (!search["searched"].get<bool>())
        return u8"探索なし: 読み込んだ育成計画をそのまま評価しました。";
    std::string text = u8"探索: " + integer(search["trials_run"]) + u8" 試行で " + integer(search["generations_run"]) +
                       u8" 世代、" + format("%.3f", search["elapsed_ms"].get<double>() / 1000) + u8" 秒、乱数の種 " +
                       integer(search["seed"]);
    const json& stop = search["stopped_by"];
    return text + stop_sentence(stop_reason_named(stop.is_string() ? stop.get<std::string>() : "")) + u8"。";
}

std::string page_footer(const json& document)
{
    return "<footer>" + search_summary(document["search"]) + "<br>Varnel for TalesWeaver" + u8" ・ 計画データ版 " +
           integer(document["version"]) + "</footer>";
}

} // namespace

std::string plan_page(const json& document)
{
    return page_head(document) + page_header(document) + settings_section(document) + growth_section(document) +
           bands_section(document) + final_section(document) + quantities_section(document) +
           score_section(document) + page_footer(document) + "</body></html>\n";
}
