/*
 * Prints the rule tables as a plain listing: one block per character, then the stats, then the
 * skill lines. The numbers shown are the table indices themselves.
 */
#include "front/GameList.h"

#include "text/Console.h"

namespace {

void print_character(const CTWparam& rules, int chara)
{
    console_printf("chara %2d  %s\n", chara, rules.idx2str_chara(chara, false));
    for (int k = 0; k < 3; k++) {
        // Styles lie three to a character in the table, so character 2 has styles 6 to 8.
        const TWstyle& style = g_tw_style[3 * chara + k];
        console_printf("    style %2d  %-10s (系統 %s)\n", 3 * chara + k, style.name, style.xien);
    }
    for (int x = 0; x < XIEN_NUM; x++) {
        // A zero first threshold leaves the line out of this character's block.
        if (rules.skill_level_find(chara, x, 0) == 0)
            continue;
        console_printf("    %-8s", g_tw_lvup_auto[x].name);
        for (int j = 0; j < SKILL_COLUMNS; j++)
            console_printf("%4d", rules.skill_level_find(chara, x, j));
        console_printf("\n");
    }
}

} // namespace

void print_game_list(const CTWparam& rules)
{
    console_printf("キャラクター (chara) とスタイル (style)\n");
    console_printf("  系統の数字: その系統に入れるのはこのレベルより後 (左から、低い番号の系統に戻った回数 0〜9;\n");
    console_printf("  999 は入れない)\n\n");
    for (int chara = 0; chara < CHARA_NUM; chara++)
        print_character(rules, chara);
    console_printf("\nステータス (stat_min_X などの X、ignored_stat)\n ");
    for (const TWlvupManual& stat : g_tw_lvup_manual)
        console_printf(" %s %s", stat.abbr, stat.name);
    console_printf("\n\n系統 (ignored_xien)\n");
    // Six names to a row: x = 5 ends the first, and the last name ends its row however short.
    for (int x = 0; x < XIEN_NUM; x++)
        console_printf("  %2d %s%s", x, g_tw_lvup_auto[x].name, x % 6 == 5 || x == XIEN_NUM - 1 ? "\n" : "");
}
