// The planner's page in a real browser (Debian's chromium, driven by
// playwright-core): the server started as a player starts it, a number the
// browser cannot read refused before a start, five wrong fields refused at
// once each at its field, Enter in a field starting nothing, the form
// filled for a small search whose bands must be the command line's for the
// same settings, two searches kept in the browser and compared on the page
// (renamed, deleted and restored), a file dropped beside the drop area
// kept from replacing the page, a wrong file refused next to the drop
// area, a log uploaded and planned from (the run's settings file repeats
// it on the command line), evaluated as it is and continued from its end
// (the continuation compared with the log), another character than
// the log's warned of before the start, a long search that a second tab's
// Start does not silently follow, followed again after a reload with the
// form restored, told apart from a form that did not make it and stopped
// with its best plan shown, a picture and a log refused as settings with
// the form untouched, a settings file chosen by keyboard and loaded into
// the form with the command line's warnings (capped and folded at 30),
// then undone, the form saved under the character's name, the form and
// the result shown again after a reload, an accessibility audit (axe-core)
// with no serious or critical violation, the focus ring's contrast, the
// Start bar in view, the page and its report within a phone's width with
// tap targets of 24 px, the server ended by SIGTERM with status 143 and
// the page telling it, a search the server could not carry out (on a
// server whose private memory is limited, a population beyond it) told with
// its reason while the page can start again, and screenshots that are real
// pictures.
//   node page_e2e.mjs VARNEL FIXTURES_DIR OUTPUT_DIR
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';
import assert from 'node:assert/strict';
import { launchChromium } from './chromium.mjs';

const [varnel, fixtures, output] = process.argv.slice(2);
const AXE = fileURLToPath(new URL('node_modules/axe-core/axe.min.js', import.meta.url));
fs.mkdirSync(output, { recursive: true });

// `varnel --serve 0` and the address it prints; with `limit`, under that
// shell limit (`-d 163840`: private memory in KiB).
function startServer(limit = '') {
  const server = limit
    ? spawn('sh', ['-c', `ulimit ${limit} && exec "$0" --serve 0`, varnel], { stdio: ['ignore', 'pipe', 'pipe'] })
    : spawn(varnel, ['--serve', '0'], { stdio: ['ignore', 'pipe', 'pipe'] });
  return new Promise((resolve, reject) => {
    let out = '';
    server.stdout.on('data', (chunk) => {
      out += chunk.toString('latin1');
      const found = out.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (found) resolve({ server, url: found[0] });
    });
    server.on('exit', (code) => reject(new Error(`the server ended with ${code} before it listened: ${out}`)));
  });
}

// The band rows of a report the command line printed (UTF-8).
function reportBands(report) {
  const bands = [];
  for (const line of report.split('\n')) {
    const m = line.match(/^Lv\s*(\d+) - Lv\s*(\d+) \| (\S+)\s+(\S+)\s*\|\s*([\d\s]+)$/);
    if (m) bands.push([m[1], m[2], m[3], m[4], ...m[5].trim().split(/\s+/)].join(' '));
  }
  return bands;
}

function commandLine(args) {
  const run = spawnSync(varnel, [...args, 'output_encoding', 'utf8'], { encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
  return run.stdout;
}

// The band rows the report page inside the page shows, once it holds the
// result of the search shown.
async function pageBands(page) {
  const run = await page.getAttribute('#result', 'data-run');
  await page.locator(`#report[data-run="${run}"]`).waitFor({ state: 'attached' });
  const frame = page.frameLocator('#report');
  const rows = await frame.locator('tr.band').evaluateAll((trs) => trs.map((tr) =>
    Array.from(tr.cells).map((td) => td.textContent.trim())));
  return rows.map(([levels, xien, stat, ...numbers]) => {
    const [first, last] = levels.match(/\d+/g);
    return [first, last, xien, stat, ...numbers].join(' ');
  });
}

// Starts the search and waits for its result, not the one shown before.
async function searchAndWait(page) {
  const before = await page.getAttribute('#result', 'data-run');
  await page.click('#start');
  await page.waitForFunction((shown) => {
    const result = document.querySelector('#result');
    return !result.hidden && result.dataset.run && result.dataset.run !== shown &&
           document.querySelector('#report').dataset.run === result.dataset.run;
  }, before, { timeout: 120000 });
}

// A real picture: a PNG of the page's size whose pixels are not all alike.
function checkScreenshot(file, minWidth) {
  const png = fs.readFileSync(file);
  assert.equal(png.subarray(0, 8).toString('hex'), '89504e470d0a1a0a', `${file} is no PNG`);
  const width = png.readUInt32BE(16);
  const height = png.readUInt32BE(20);
  assert.ok(width >= minWidth && height >= 400, `${file} is ${width}x${height}`);
  const chunks = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    if (png.toString('latin1', at + 4, at + 8) === 'IDAT') chunks.push(png.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const pixels = zlib.inflateSync(Buffer.concat(chunks));
  const colours = new Set();
  const stride = Math.floor(pixels.length / height);
  for (let row = 0; row < height; row += 7) {
    for (let x = 1; x + 3 < stride; x += 29) colours.add(pixels.readUIntBE(row * stride + x, 3));
  }
  assert.ok(colours.size > 40, `${file} holds only ${colours.size} different samples`);
}

// "1e400" is no number the browser can read: its field would be empty and
// the default silently used; the page refuses to start instead.
async function unreadableNumber(page) {
  const field = page.locator('[data-key="stat_wei_hp"]');
  await field.fill('');
  await field.pressSequentially('1e400');
  await page.click('#start');
  await page.locator('#status').filter({ hasText: '数として読めない欄があります' }).waitFor();
  assert.match(await page.locator('#card-hpmp .msg.error').textContent(), /数として読めない値です/);
  assert.ok(await page.locator('#progress').isHidden(), 'no search started');
  await field.fill('0.01');
}

// Five settings the program refuses, all told at once, each at its field
// and tied to it for a screen reader; the first is the command line's.
async function fiveWrongFields(page) {
  const wrong = { level: '300', opt_random_rate: '150', stat_min_S: '300', ga_try_time: '0', ga_mutate_rate: '-3' };
  await page.locator('#card-search summary').click();
  const before = await page.evaluate(() => settingsLines());
  for (const [key, value] of Object.entries(wrong)) await page.fill(`[data-key="${key}"]`, value);
  await page.click('#start');
  await page.locator('#status').filter({ hasText: '受け付けられないものが 5 つあります' }).waitFor();
  for (const key of Object.keys(wrong)) {
    const field = page.locator(`[data-key="${key}"]`);
    assert.equal(await field.getAttribute('aria-invalid'), 'true', key);
    const described = await field.getAttribute('aria-describedby');
    assert.ok(described, `${key} is described by no message`);
    assert.match(await page.locator(`#${described.split(' ').pop()}`).textContent(), /範囲|以上|未満/, key);
  }
  assert.match(await page.locator('[data-key="level"] ~ .msg.error, [data-key="level"] + .msg.error').first().textContent(),
               /キャラクターレベル\(300\)/);
  assert.ok(await page.locator('#progress').isHidden(), 'no search started');
  // Enter in a field starts nothing, whatever the field holds.
  await page.evaluate((lines) => restoreForm({ lines, log: null }), before);
  await page.locator('[data-key="level"]').press('Enter');
  await page.waitForTimeout(500);
  assert.ok(await page.locator('#progress').isHidden(), 'Enter in a field started a search');
  await page.locator('#card-search summary').click();
}

// The plans kept in the browser, newest first: [name, facts].
async function keptPlans(page, count) {
  await page.waitForFunction((n) => document.querySelectorAll('#plan-list li').length === n, count);
  return page.locator('#plan-list li').evaluateAll((rows) => rows.map((li) =>
    [li.querySelector('.plan-name').textContent, li.querySelector('small').textContent]));
}

// The name a download is saved under, from its Content-Disposition.
async function savedName(href) {
  const disposition = (await fetch(href)).headers.get('content-disposition') || '';
  const encoded = disposition.match(/filename\*=UTF-8''(\S+)/);
  return encoded ? decodeURIComponent(encoded[1]) : '';
}

async function smallSearch(page) {
  await page.selectOption('#chara', { label: 'ティチエル' });
  await page.selectOption('#style', '25');
  await page.fill('[data-key="level"]', '40');
  await page.fill('[data-key="stat_min_I"]', '45');
  await page.fill('[data-key="stat_wei_I"]', '3');
  await page.fill('[data-key="stat_min_X"]', '20');
  await page.check('input[data-multi="ignored_xien"][value="白魔法"]');
  await page.locator('#card-search summary').click();
  await page.fill('[data-key="ga_generation"]', '300');
  await searchAndWait(page);
  await page.waitForTimeout(300);  // the progress bar's last step and the report's frame painted
  await page.screenshot({ path: path.join(output, 'page-result.png'), fullPage: true });
  assert.equal(await page.getAttribute('#meter', 'role'), 'progressbar');
  assert.equal(await page.getAttribute('#meter', 'aria-valuenow'), '100');
  // The log formats come from the program's table: the formats a log may
  // be read in, and a download of the plan in each, every link answered,
  // each saved under the character, the level and what it holds.
  assert.deepEqual(await page.locator('#log-format option').allTextContents(),
                   ['自動判定', 'Varnel の結果', 'oresim', 'saibunpai', 'talessimu']);
  assert.equal(await page.locator('#log-titles').textContent(), 'Varnel, oresim, saibunpai, talessimu');
  const links = page.locator('#downloads a');
  assert.deepEqual(await links.allTextContents(),
                   ['レポート (Shift_JIS)', 'レポート (UTF-8)', 'レポートのページ (HTML)', 'JSON', 'oresim 形式',
                    'saibunpai 形式', 'talessimu 形式', 'この探索の設定ファイル']);
  const names = [];
  for (const href of await links.evaluateAll((all) => all.map((a) => a.href))) {
    assert.equal((await fetch(href)).status, 200, href);
    names.push(await savedName(href));
  }
  assert.deepEqual(names, ['ティチエル-Lv40-レポート.txt', 'ティチエル-Lv40-レポート-utf8.txt', 'ティチエル-Lv40-計画.html',
                           'ティチエル-Lv40-計画.json', 'ティチエル-Lv40-oresim.txt', 'ティチエル-Lv40-saibunpai.txt',
                           'ティチエル-Lv40-talessimu.txt', 'ティチエル-Lv40-設定.cfg']);
  const cfg = path.join(output, 'small.cfg');
  fs.writeFileSync(cfg, 'chara 8\nstyle 25\nlevel 40\nstat_min_I 45\nstat_wei_I 3\nstat_min_X 20\n' +
                        'ignored_xien 白魔法\nga_generation 300\n');
  const expected = reportBands(commandLine(['-c', cfg]));
  assert.ok(expected.length > 1, 'the command line printed no bands');
  assert.deepEqual(await pageBands(page), expected);
  // The result at a glance: its bands and switches.
  assert.match(await page.locator('#result-summary .glance').textContent(),
               new RegExp(`帯 ${expected.length}・系統の切り替え \\d+ 回・ステータスの切り替え \\d+ 回`));
  const [[name, facts]] = await keptPlans(page, 1);
  assert.equal(name, 'ティチエル Lv40');
  assert.match(facts, /^スコア [\d,]+・帯/);
}

// A second search kept beside the first, and the two compared on the
// page: each scored under the settings that made it, the comparison gives
// each the score its search reported.
async function compareTwoSearches(page) {
  await page.fill('[data-key="stat_min_I"]', '50');
  await page.fill('[data-key="ga_generation"]', '120');
  await searchAndWait(page);
  const kept = await keptPlans(page, 2);
  const scores = kept.map(([, facts]) => facts.match(/スコア ([\d,]+)/)[1]);
  // Named by the player, kept under that name.
  await page.locator('#plan-list li').first().getByRole('button', { name: /名前を変える/ }).click();
  await page.locator('#plan-list input[type="text"]').fill('INT 50 の計画');
  await page.keyboard.press('Enter');
  assert.equal(await page.locator('#plan-list li .plan-name').first().textContent(), 'INT 50 の計画');
  // The older one is A, the newer B.
  await page.locator('#plan-list li').nth(1).locator('input[type="checkbox"]').check();
  await page.locator('#plan-list li').nth(0).locator('input[type="checkbox"]').check();
  assert.equal(await page.locator('#compare-choice').textContent(), 'A: ティチエル Lv40 ／ B: INT 50 の計画');
  await page.selectOption('#compare-settings', 'own');
  await page.click('#compare');
  await page.locator('#comparison-frame[data-shown]').waitFor({ state: 'attached' });
  const summary = await page.locator('#comparison-summary').textContent();
  assert.match(summary, new RegExp(`A ティチエル Lv40: スコア ${scores[1]} ／ B INT 50 の計画: スコア ${scores[0]} \\(B − A: `));
  assert.match(summary, /INT目標値 \(A 45、B 50\)/);
  const frame = page.frameLocator('#comparison-frame');
  assert.match(await frame.locator('body').textContent(), /INT 50 の計画/);
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('text=比較のページ (HTML) を保存')]);
  assert.equal(download.suggestedFilename(), 'ティチエル-Lv40-比較.html');
  assert.match(fs.readFileSync(await download.path(), 'utf8'), /育成計画の比較/);
  await page.waitForTimeout(500);  // the page's own scroll to the comparison over, its frame painted
  await page.evaluate(() => document.querySelector('#comparison').scrollIntoView({ block: 'start' }));
  await page.screenshot({ path: path.join(output, 'page-comparison.png') });
  // Deleted, and put back.
  await page.locator('#plan-list li').first().getByRole('button', { name: /を削除/ }).click();
  await keptPlans(page, 1);
  await page.locator('#decision button', { hasText: '削除を取り消す' }).click();
  assert.equal((await keptPlans(page, 2))[0][0], 'INT 50 の計画');
  await page.fill('[data-key="stat_min_I"]', '45');
}

// The quality choice sets the islands and the deep polish, and shows what
// the fields hold; the report beside each target gives its chance.
async function qualityChoice(page) {
  const chances = page.frameLocator('#report').locator('tr[data-stat="I"] .target-chance');
  assert.match(await chances.textContent(), /^\d+\.\d%$/);
  await page.selectOption('#quality', '4');
  assert.equal(await page.inputValue('[data-key="ga_islands"]'), '4');
  assert.ok(await page.isChecked('[data-key="opt_polish_deep"]'));
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-settings')]);
  const saved = fs.readFileSync(await download.path(), 'utf8').split('\n');
  assert.ok(saved.includes('ga_islands 4') && saved.includes('opt_polish_deep 1'), 'the high quality is not saved');
  await page.selectOption('#quality', '1');
  assert.equal(await page.inputValue('[data-key="ga_islands"]'), '1');
  assert.ok(!(await page.isChecked('[data-key="opt_polish_deep"]')));
  await page.fill('[data-key="ga_islands"]', '4');
  await page.check('[data-key="opt_polish_deep"]');
  assert.equal(await page.inputValue('#quality'), '4');
  await page.selectOption('#quality', '1');
}

// With the high quality, while the islands search, the progress shows how
// many are done and the bar moves; Stop ends them with the best plan so
// far.
async function islandsProgress(page) {
  const kept = await page.locator('#plan-list li').count();
  await page.selectOption('#quality', '4');
  await page.fill('[data-key="ga_generation"]', '100000');
  await page.click('#start');
  await page.locator('#fig-trial').filter({ hasText: /^島 \d \/ 4 完了$/ }).waitFor();
  await page.waitForFunction(() => parseFloat(document.querySelector('#bar').style.width) > 0);
  await page.screenshot({ path: path.join(output, 'page-islands.png') });
  await page.click('#stop');
  await page.locator('#status').filter({ hasText: '停止ボタンで止めました' }).waitFor({ timeout: 120000 });
  assert.ok((await pageBands(page)).length > 0);
  // Its plan is not one the steps after count among the kept ones.
  await keptPlans(page, kept + 1);
  await page.locator('#plan-list li').first().getByRole('button', { name: /を削除/ }).click();
  await keptPlans(page, kept);
  await page.fill('[data-key="ga_generation"]', '300');
  await page.selectOption('#quality', '1');
}

// Planning from a log: the page takes the log's character and targets, and
// the settings file of the run repeats it on the command line.
async function fromLog(page, url) {
  // A file dropped beside the drop area: the browser must not open it in
  // place of the page.
  const kept = await page.evaluate(() => {
    const files = new DataTransfer();
    files.items.add(new File(['LV   1       :\n'], 'beside.log'));
    const dropped = new DragEvent('drop', { dataTransfer: files, bubbles: true, cancelable: true });
    document.querySelector('#card-stats').dispatchEvent(dropped);
    return dropped.defaultPrevented;
  });
  assert.ok(kept, 'a drop beside the drop area would open the file in place of the page');
  assert.match(await page.locator('#status').textContent(), /枠にドロップしてください/);
  await page.setInputFiles('#log-file', path.join(fixtures, 'tichel_no_elite.cfg'));
  await page.locator('#log-notes .msg.error').filter({ hasText: 'tichel_no_elite.cfg' }).waitFor();
  assert.ok(await page.locator('#log-info').isHidden());
  await page.setInputFiles('#log-file', path.join(fixtures, 'boris.saibunpai.log'));
  await page.locator('#log-info').waitFor({ state: 'visible' });
  assert.equal(await page.locator('#chara option:checked').textContent(), 'ボリス');
  // Another character than the log's is told before the search starts,
  // with the choice to drop the log or take the log's character again.
  await page.selectOption('#chara', { label: 'ティチエル' });
  await page.locator('#log-notes .msg.mismatch').filter({ hasText: 'ボリス' }).waitFor();
  const before = await page.getAttribute('#result', 'data-run');
  await page.click('#start');
  await page.locator('#decision').filter({ hasText: 'boris.saibunpai.log は ボリス' }).waitFor();
  assert.equal(await page.getAttribute('#result', 'data-run'), before, 'the search started without asking');
  await page.click('#decision button:text("ログのキャラクターに戻す")');
  assert.equal(await page.locator('#chara option:checked').textContent(), 'ボリス');
  await page.locator('#log-notes .msg.mismatch').waitFor({ state: 'detached' });
  await searchAndWait(page);
  const link = await page.locator('#downloads a', { hasText: '設定ファイル' }).getAttribute('href');
  const settings = await (await fetch(new URL(link, url))).text();
  assert.match(settings, /^# import_saibunpai boris\.saibunpai\.log\n/);
  const cfg = path.join(output, 'from_log.cfg');
  fs.writeFileSync(cfg, settings.replace(/^# import_saibunpai .*\n/,
                                         `import_saibunpai ${path.join(fixtures, 'boris.saibunpai.log')}\n`));
  assert.deepEqual(await pageBands(page), reportBands(commandLine(['-c', cfg])));
  // The log's plan evaluated as it is: no search, so no progress of one
  // (the search before's figures) is shown; it is kept as a plan too.
  await page.check('[data-key="opt_evaluate_only"]');
  await searchAndWait(page);
  assert.match(await page.locator('#status').textContent(), /読み込んだ育成計画を評価しました/);
  assert.ok(await page.locator('#progress').isHidden());
  assert.equal((await keptPlans(page, 4))[0][0], 'ボリス Lv50 (boris.saibunpai.log を評価)');
  await page.uncheck('[data-key="opt_evaluate_only"]');
}

// Continuing the log: the button fills the start state with the log's
// end, the plan covers only the levels after it, its report shows the
// log's levels as history, and the run's settings file repeats it on the
// command line.
async function continueLog(page, url) {
  await page.locator('#log-continue').filter({ hasText: 'Lv 50 から' }).waitFor();
  await page.click('#log-continue');
  assert.equal(await page.inputValue('[data-key="init_level"]'), '50');
  assert.ok(Number(await page.inputValue('[data-key="init_stat_H"]')) > 30);
  assert.equal(await page.inputValue('#init-xien'), '黒魔法');
  assert.ok(await page.isChecked('#init-from-import'));
  await page.fill('[data-key="level"]', '70');
  await page.fill('[data-key="ga_generation"]', '200');
  await page.locator('#plan-notes .msg').first().waitFor();
  await page.locator('#card-initial').screenshot({ path: path.join(output, 'page-continue-start.png') });
  await searchAndWait(page);
  const bands = await pageBands(page);
  assert.match(bands[0], /^51 /);
  const frame = page.frameLocator('#report');
  await frame.locator('#outcome table.history').waitFor();
  await frame.locator('#outcome').screenshot({ path: path.join(output, 'page-continue-history.png') });
  await page.screenshot({ path: path.join(output, 'page-continue.png'), fullPage: true });
  const link = await page.locator('#downloads a', { hasText: '設定ファイル' }).getAttribute('href');
  const settings = await (await fetch(new URL(link, url))).text();
  assert.match(settings, /^# import_saibunpai boris\.saibunpai\.log\n(init_from_import 1)\r?\n/);
  const cfg = path.join(output, 'continued.cfg');
  fs.writeFileSync(cfg, settings.replace(/^# import_saibunpai .*\n/,
                                         `import_saibunpai ${path.join(fixtures, 'boris.saibunpai.log')}\n`));
  assert.deepEqual(bands, reportBands(commandLine(['-c', cfg])));
  await compareContinuation(page);
  await page.uncheck('#init-from-import');
  await page.uncheck('#init-use');
}

// The continuation kept (with the log it continues) compared with that
// log evaluated: plan B goes on from A's state at level 50, as the
// command line's comparison continues a plan, each scored as its run
// scored it.
async function compareContinuation(page) {
  const kept = await keptPlans(page, 5);
  assert.equal(kept[0][0], 'ボリス Lv70 (boris.saibunpai.log の Lv 50 から)');
  assert.equal(kept[1][0], 'ボリス Lv50 (boris.saibunpai.log を評価)');
  const chosen = page.locator('#plan-list input[type="checkbox"]:checked');
  while (await chosen.count()) await chosen.first().click();
  await page.locator('#plan-list li').nth(1).locator('input[type="checkbox"]').check();
  await page.locator('#plan-list li').nth(0).locator('input[type="checkbox"]').check();
  await page.selectOption('#compare-settings', 'a');
  await page.click('#compare');
  await page.locator('#comparison-summary').filter({ hasText: 'の状態からの続きです' }).waitFor();
  assert.equal(await page.inputValue('#compare-settings'), 'own');
  const summary = await page.locator('#comparison-summary').textContent();
  const score = (facts) => facts.match(/スコア ([\d,]+)/)[1];
  assert.match(summary, new RegExp(`A ${kept[1][0].replace(/[()]/g, '\\$&')}: スコア ${score(kept[1][1])} ／ ` +
                                   `B ${kept[0][0].replace(/[()]/g, '\\$&')}: スコア ${score(kept[0][1])} `));
  assert.match(summary, /B ボリス Lv70 .* は A の Lv 50 の状態からの続きです \(Lv 2 - Lv 50 は A のとおり/);
  assert.match(summary, /最初に違うのは Lv51 /);
  const frame = page.frameLocator('#comparison-frame');
  await frame.locator('#glance dd', { hasText: 'A の Lv 50 の状態からの続きです' }).waitFor();
  await page.waitForTimeout(500);  // the page's own scroll to the comparison over, its frame painted
  await page.evaluate(() => document.querySelector('#comparison').scrollIntoView({ block: 'start' }));
  await page.screenshot({ path: path.join(output, 'page-comparison-continued.png') });
}

function fieldValue(page, key) {
  return page.inputValue(`[data-key="${key}"]`);
}

// A long search: a Start in a second tab tells that it runs rather than
// following it, and can follow it; the first tab, reloaded, has its form
// back, follows the search again, tells when the form no longer made it
// and puts its settings back, and stops it.
async function longSearch(page, url) {
  const other = await page.context().newPage();
  await other.goto(url);
  await other.locator('#status').filter({ hasText: '準備ができました' }).waitFor();
  await page.click('#log-remove');
  await page.selectOption('#chara', { label: 'ティチエル' });
  await page.fill('[data-key="level"]', '40');
  await page.fill('[data-key="ga_generation"]', '100000000');
  const before = await page.getAttribute('#result', 'data-run');
  await page.click('#start');
  assert.ok(await page.locator('#start').isDisabled(), 'Start can be pressed twice');
  await page.locator('#stop:enabled').waitFor();
  // The plan shown before stays while this search runs, named for what it is.
  assert.equal(await page.locator('#result h2').textContent(), '前回の結果');
  assert.ok(await page.locator('#result').isVisible());
  await other.click('#start');
  await other.locator('#decision').filter({ hasText: 'ティチエル Lv40 の探索が実行中です' }).waitFor();
  assert.ok(await other.locator('#progress').isHidden(), 'the second tab followed the other search silently');
  await other.click('#decision button:text("その探索の様子を見る")');
  await other.locator('#fig-generation').filter({ hasText: '/ 100,000,000' }).waitFor();
  await other.close();
  // Reloaded during the search: the form as it was, the search followed.
  await page.reload();
  await page.locator('#status').filter({ hasText: '実行中の探索があります' }).waitFor();
  assert.equal(await fieldValue(page, 'ga_generation'), '100000000');
  assert.equal(await page.locator('#chara option:checked').textContent(), 'ティチエル');
  await page.locator('#fig-generation').filter({ hasText: '/ 100,000,000' }).waitFor();
  await page.locator('#shown-origin').filter({ hasText: 'いまのフォームの設定で行ったものです' }).waitFor();
  const target = await fieldValue(page, 'stat_min_I');
  await page.fill('[data-key="stat_min_I"]', String(Number(target) + 1));
  await page.locator('#shown-origin.differs').filter({ hasText: '違う設定: INT目標値' }).waitFor();
  await page.click('#take-settings');
  assert.equal(await fieldValue(page, 'stat_min_I'), target);
  await page.locator('#shown-origin:not(.differs)').waitFor();
  await page.click('#decision button:text("このままにする")');
  assert.ok(await page.locator('#decision').isHidden());
  await page.click('#stop');
  await page.waitForFunction((shown) => {
    const result = document.querySelector('#result');
    return !result.hidden && result.dataset.run !== shown;
  }, before, { timeout: 120000 });
  assert.match(await page.locator('#status').textContent(), /停止ボタンで止めました/);
  assert.ok((await pageBands(page)).length > 0);
  await page.evaluate(() => window.scrollTo(0, document.querySelector('#progress').offsetTop - 120));
  await page.waitForTimeout(300);  // the report's frame repainted after its height changed
  await page.screenshot({ path: path.join(output, 'page-stopped.png') });
  await page.locator('#card-search').evaluate((details) => { details.open = true; });
  await page.fill('[data-key="ga_generation"]', '300');
}

async function formLines(page) {
  return page.evaluate(() => settingsLines());
}

// A picture and a build log chosen as settings: refused, saying what they
// look like, the form untouched; the log can be loaded as one instead.
async function notSettingsFiles(page) {
  const untouched = await formLines(page);
  await page.setInputFiles('#settings-file', path.join(output, 'page-form.png'));
  await page.locator('#status.error').filter({ hasText: 'page-form.png は設定ファイルではない' }).waitFor();
  assert.match(await page.locator('#decision').textContent(), /PNG の画像のようです/);
  assert.equal(await formLines(page), untouched);
  await page.setInputFiles('#settings-file', path.join(fixtures, 'lucian.oresim.log'));
  await page.locator('#decision').filter({ hasText: 'oresim 形式の育成ログのようです' }).waitFor();
  assert.equal(await formLines(page), untouched);
  await page.click('#decision button:text("育成ログとして読み込む")');
  await page.locator('#log-info').filter({ hasText: 'lucian.oresim.log' }).waitFor();
  assert.equal(await page.locator('#chara option:checked').textContent(), 'ルシアン');
  await page.click('#log-remove');
  await page.evaluate((lines) => restoreForm({ lines, log: null }), untouched);
}

// A settings file of the command line (Shift_JIS) loaded into the form
// with its warnings, the load undone, and the form saved as a file.
async function settingsFiles(page) {
  // Reached by keyboard: the file input, where Enter opens the chooser,
  // follows the save button in the tab order.
  await page.focus('#save-settings');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'settings-file');
  const untouched = await formLines(page);
  const cfg = path.join(output, 'tichel_crlf.cfg');
  fs.writeFileSync(cfg, fs.readFileSync(path.join(fixtures, 'tichel_no_elite.cfg'), 'latin1')
    .replace(/\n/g, '\r\n').concat('unknown_key 5\r\n"quoted 1\r\n'), 'latin1');  // a key no selector takes as it is
  await page.setInputFiles('#settings-file', cfg);
  await page.locator('#status').filter({ hasText: 'tichel_crlf.cfg を読み込みました' }).waitFor();
  // Past the form's check delay (350 ms): a check the choice set off would
  // have cleared the file's warnings by now.
  await page.waitForTimeout(1000);
  assert.match(await page.locator('#general-notes').textContent(), /unknown_key.*tichel_crlf\.cfg \(15行目\)/);
  assert.equal(await page.locator('#chara option:checked').textContent(), 'ティチエル');
  assert.equal(await fieldValue(page, 'ga_rank_param'), '100');
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-settings')]);
  assert.equal(download.suggestedFilename(), 'ティチエル-Lv30-設定.cfg');
  const saved = fs.readFileSync(await download.path(), 'utf8');
  for (const line of ['chara 8', 'style 24', 'stat_min_I 40', 'ga_mutate_rate 2.5', 'ga_unit_elite 0'])
    assert.ok(saved.split('\n').includes(line), `${line} is not in the saved settings`);
  await page.click('#decision button:text("読み込む前に戻す")');
  assert.equal(await formLines(page), untouched);
  // A file of 200 mistakes tells the command line's first 30, the most of
  // them folded, and how many more there are.
  const flood = path.join(output, 'flood.cfg');
  fs.writeFileSync(flood, 'level 40\n' + Array.from({ length: 200 }, (_, k) => `zz${k} 1\n`).join(''));
  await page.setInputFiles('#settings-file', flood);
  await page.locator('#general-notes').filter({ hasText: 'ほかに 170 件の指摘があります' }).waitFor();
  assert.equal(await page.locator('#general-notes .msg').count(), 31);
  assert.equal(await page.locator('#general-notes > .msg:visible').count(), 5);
  await page.click('#decision button:text("読み込む前に戻す")');
  assert.equal(await formLines(page), untouched);
}

// A page reloaded after a search shows that search's result again, under
// the form as it was left, with the plans kept: the names given kept, and
// the plan of that search, deleted, not kept again.
async function reloadKeepsResult(page) {
  const shown = await page.getAttribute('#result', 'data-run');
  const form = await formLines(page);
  await page.locator('#plan-list li').first().getByRole('button', { name: /を削除/ }).click();
  await keptPlans(page, 5);
  await page.reload();
  await page.locator('#status').filter({ hasText: '前回の探索の結果' }).waitFor();
  assert.equal(await page.getAttribute('#result', 'data-run'), shown);
  assert.equal(await formLines(page), form);
  assert.ok((await pageBands(page)).length > 0);
  await page.waitForTimeout(300);  // past the page's keeping of the result it shows
  assert.ok((await keptPlans(page, 5)).some(([name]) => name === 'INT 50 の計画'), 'a name given is lost');
}

// WCAG's contrast of two sRGB colours "rgb(r, g, b)".
function contrast(a, b) {
  const luminance = (colour) => {
    const [r, g, bl] = colour.match(/\d+/g).slice(0, 3).map((c) => {
      const v = Number(c) / 255;
      return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
  };
  const [l1, l2] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (l1 + 0.05) / (l2 + 0.05);
}

// The page as a screen reader and a keyboard meet it: axe-core finds no
// serious or critical violation (tap targets included), Start is the
// first stop of the tab order and in view wherever the page is scrolled,
// the focus ring stands out, the start state's fields are out of the tab
// order while they do not count, and the progress bar tells its value.
async function accessibility(page) {
  // Evaluated as the test's own script: the page's policy runs no other.
  await page.evaluate(fs.readFileSync(AXE, 'utf8'));
  await page.fill('[data-key="level"]', '300');
  await page.locator('[data-key="level"][aria-invalid="true"]').waitFor();
  const found = await page.evaluate(async () => {
    const results = await window.axe.run(document, { rules: { 'target-size': { enabled: true } } });
    return results.violations.filter((v) => ['serious', 'critical'].includes(v.impact))
      .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  });
  assert.deepEqual(found, []);
  await page.fill('[data-key="level"]', '40');
  await page.evaluate(() => window.scrollTo(0, 0));
  await page.click('header.top h1');  // where the tab order starts
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'start');
  const ring = await page.evaluate(() => {
    const style = getComputedStyle(document.activeElement);
    return { width: parseFloat(style.outlineWidth), colour: style.outlineColor,
             back: getComputedStyle(document.body).backgroundColor };
  });
  assert.ok(ring.width >= 2, `a focus ring of ${ring.width} px`);
  assert.ok(contrast(ring.colour, 'rgb(255, 255, 255)') >= 3 && contrast(ring.colour, ring.back) >= 3,
            `a focus ring of ${ring.colour}`);
  await page.evaluate(() => window.scrollTo(0, document.body.scrollHeight));
  const bar = await page.locator('#start').boundingBox();
  assert.ok(bar.y >= 0 && bar.y + bar.height <= 900, 'Start scrolled out of view');
  assert.ok(await page.locator('[data-key="init_level"]').isDisabled(), 'a start state field that does not count is live');
}

// At a phone's width neither the form nor the report inside it is wider
// than the screen, the report's charts fit its width without scrolling
// sideways, and every control is a target of 24 px at least.
async function phoneWidth(page) {
  await page.setViewportSize({ width: 390, height: 844 });
  await page.fill('[data-key="stat_min_S"]', '300');
  await page.locator('tr[data-stat="S"] .msg.error').waitFor();
  assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), 390);
  const report = page.frameLocator('#report').locator('html');
  await page.waitForTimeout(300);
  assert.ok(await report.evaluate((html) => html.scrollWidth <= html.clientWidth), 'the report is wider than its frame');
  const sideways = await report.evaluate((html) => Array.from(html.querySelectorAll('svg')).filter((svg) => {
    const box = svg.getBoundingClientRect();
    const holder = svg.closest('section') || html;
    return box.width > html.clientWidth || holder.scrollWidth > holder.clientWidth;
  }).length);
  assert.equal(sideways, 0, 'a chart of the report scrolls sideways');
  const small = await page.evaluate(() => Array.from(document.querySelectorAll('button, .button, select, a, input, summary'))
    .filter((e) => e.offsetParent !== null && !e.classList.contains('visually-hidden'))
    .map((e) => {
      const target = e.closest('label.tap, .boxes label, label.field.check') || e;
      const box = target.getBoundingClientRect();
      return { what: e.id || e.dataset.key || e.dataset.multi || e.textContent.trim().slice(0, 20), w: box.width, h: box.height };
    })
    .filter((t) => t.w < 24 || t.h < 24));
  assert.deepEqual(small, []);
  await page.locator('#card-stats').screenshot({ path: path.join(output, 'page-phone-stats.png') });
  await page.locator('#result').screenshot({ path: path.join(output, 'page-phone-report.png') });
}

// On a server whose private memory (160 MiB) leaves no room for a
// population of 16,001 builds at level 255 (about 200 MiB), that search
// fails alone: the page says why, and starts again.  On one thread, so
// that the threads' stacks are no part of it on any machine.
async function failedSearch(browser) {
  if (process.env.VARNEL_SANITIZED) {
    console.log('a failed search is not tried: the sanitizers need more memory than the limit leaves');
    return;
  }
  const { server, url } = await startServer('-d 163840');
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 900 }, locale: 'ja-JP' });
    await page.goto(url);
    await page.locator('#status').filter({ hasText: '準備ができました' }).waitFor();
    await page.fill('[data-key="level"]', '255');
    await page.locator('#card-search summary').click();
    await page.fill('[data-key="ga_threads"]', '1');
    for (const [key, value] of [['ga_unit_twice', '16000'], ['ga_unit_unif', '0'], ['ga_unit_swap', '0']])
      await page.fill(`[data-key="${key}"]`, value);
    await page.click('#start');
    await page.locator('#status.error').filter({ hasText: 'メモリが足りないため探索を続けられませんでした' }).waitFor();
    assert.ok(await page.locator('#start').isEnabled(), 'the page cannot start again');
    assert.ok(await page.locator('#stop').isDisabled());
    assert.ok(await page.locator('#result').isHidden(), 'a failed search has no result');
    await page.screenshot({ path: path.join(output, 'page-failed.png') });
    await page.fill('[data-key="level"]', '30');
    for (const key of ['ga_unit_twice', 'ga_unit_unif', 'ga_unit_swap']) await page.fill(`[data-key="${key}"]`, '10');
    await searchAndWait(page);
    assert.ok((await pageBands(page)).length > 0);
  } finally {
    server.kill('SIGTERM');
  }
}

async function main() {
  const { server, url } = await startServer();
  const ended = new Promise((resolve) => server.on('exit', (code, signal) => resolve({ code, signal })));
  const browser = await launchChromium();
  try {
    const context = await browser.newContext({ viewport: { width: 1280, height: 900 }, locale: 'ja-JP' });
    const page = await context.newPage();
    const problems = [];
    context.on('weberror', (e) => problems.push(e.error().message));
    await page.goto(url);
    await page.locator('#status').filter({ hasText: '準備ができました' }).waitFor();
    await page.screenshot({ path: path.join(output, 'page-form.png') });
    await unreadableNumber(page);
    await fiveWrongFields(page);
    await smallSearch(page);
    await qualityChoice(page);
    await compareTwoSearches(page);
    await fromLog(page, url);
    await continueLog(page, url);
    await longSearch(page, url);
    await islandsProgress(page);
    await notSettingsFiles(page);
    await settingsFiles(page);
    await reloadKeepsResult(page);
    await accessibility(page);
    await phoneWidth(page);
    await failedSearch(browser);
    server.kill('SIGTERM');
    assert.equal((await ended).code, 143);
    // The server has ended: a start says so rather than nothing.
    await page.click('#start');
    await page.locator('#status.error').filter({ hasText: 'サーバーに接続できません' }).waitFor();
    assert.deepEqual(problems, []);
  } finally {
    await browser.close();
    server.kill('SIGTERM');
  }
  for (const name of ['page-form.png', 'page-result.png', 'page-stopped.png', 'page-continue.png', 'page-comparison.png'].concat(
    process.env.VARNEL_SANITIZED ? [] : ['page-failed.png']))
    checkScreenshot(path.join(output, name), 1280);
  console.log('page in the browser: 1 passed, 0 failed');
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
