// The planner's page in a real browser (Debian's chromium, driven by
// playwright-core): the server started as a player starts it, a number the
// browser cannot read refused before a start, the form filled for a small
// search whose bands must be the command line's for the same settings, a
// file dropped beside the drop area kept from replacing the page, a
// wrong file refused next to the drop area, a log uploaded and planned from
// (the run's settings file repeats it on the command line) and evaluated
// as it is, a long search followed again after a reload and stopped with
// its best plan shown, a settings file chosen by keyboard and loaded into
// the form with the command line's warnings, the form saved, the result
// shown again after a reload, the page and its report within a phone's
// width, the server ended by SIGTERM with status 143 and the page telling
// it, a search the server could not carry out (on a server whose private
// memory is limited, too many threads) told with its reason while the
// page can start again, and screenshots that are real pictures.
//   node page_e2e.mjs VARNEL FIXTURES_DIR OUTPUT_DIR
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import assert from 'node:assert/strict';
import { launchChromium } from './chromium.mjs';

const [varnel, fixtures, output] = process.argv.slice(2);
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
  // The log formats come from the program's table: the formats a log may
  // be read in, and a download of the plan in each, every link answered.
  assert.deepEqual(await page.locator('#log-format option').allTextContents(),
                   ['自動判定', 'Varnel の結果', 'oresim', 'saibunpai', 'talessimu']);
  assert.equal(await page.locator('#log-titles').textContent(), 'Varnel, oresim, saibunpai, talessimu');
  const links = page.locator('#downloads a');
  assert.deepEqual(await links.allTextContents(),
                   ['レポート (Shift_JIS)', 'レポート (UTF-8)', 'レポートのページ (HTML)', 'JSON', 'oresim 形式',
                    'saibunpai 形式', 'talessimu 形式', 'この探索の設定ファイル']);
  for (const href of await links.evaluateAll((all) => all.map((a) => a.href)))
    assert.equal((await fetch(href)).status, 200, href);
  const cfg = path.join(output, 'small.cfg');
  fs.writeFileSync(cfg, 'chara 8\nstyle 25\nlevel 40\nstat_min_I 45\nstat_wei_I 3\nstat_min_X 20\n' +
                        'ignored_xien 白魔法\nga_generation 300\n');
  const expected = reportBands(commandLine(['-c', cfg]));
  assert.ok(expected.length > 1, 'the command line printed no bands');
  assert.deepEqual(await pageBands(page), expected);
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
  await searchAndWait(page);
  const link = await page.locator('#downloads a', { hasText: '設定ファイル' }).getAttribute('href');
  const settings = await (await fetch(new URL(link, url))).text();
  assert.match(settings, /^# import_saibunpai boris\.saibunpai\.log\n/);
  const cfg = path.join(output, 'from_log.cfg');
  fs.writeFileSync(cfg, settings.replace(/^# import_saibunpai .*\n/,
                                         `import_saibunpai ${path.join(fixtures, 'boris.saibunpai.log')}\n`));
  assert.deepEqual(await pageBands(page), reportBands(commandLine(['-c', cfg])));
  // The log's plan evaluated as it is: no search, so no progress of one
  // (the search before's figures) is shown.
  await page.check('[data-key="opt_evaluate_only"]');
  await searchAndWait(page);
  assert.match(await page.locator('#status').textContent(), /読み込んだ計画を評価しました/);
  assert.ok(await page.locator('#progress').isHidden());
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
  await page.uncheck('#init-from-import');
  await page.uncheck('#init-use');
}

async function stopLongSearch(page) {
  await page.click('#log-remove');
  await page.fill('[data-key="ga_generation"]', '100000000');
  const before = await page.getAttribute('#result', 'data-run');
  await page.click('#start');
  await page.locator('#stop:enabled').waitFor();
  // Reloaded during the search, the page follows it again and can stop it.
  await page.reload();
  await page.locator('#status').filter({ hasText: '実行中の探索があります' }).waitFor();
  await page.locator('#fig-generation').filter({ hasText: '/ 100,000,000' }).waitFor();
  await page.click('#stop');
  await page.waitForFunction((shown) => {
    const result = document.querySelector('#result');
    return !result.hidden && result.dataset.run !== shown;
  }, before, { timeout: 120000 });
  assert.match(await page.locator('#status').textContent(), /停止ボタンで止めました/);
  assert.ok((await pageBands(page)).length > 0);
  await page.evaluate(() => window.scrollTo(0, document.querySelector('#progress').offsetTop - 16));
  await page.waitForTimeout(300);  // the report's frame repainted after its height changed
  await page.screenshot({ path: path.join(output, 'page-stopped.png') });
}

// A settings file of the command line (Shift_JIS) loaded into the form,
// and the form saved as one.
async function settingsFiles(page) {
  // Reached by keyboard: the file input, where Enter opens the chooser,
  // follows the save button in the tab order.
  await page.focus('#save-settings');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'settings-file');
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
  assert.equal(await page.inputValue('[data-key="ga_rank_param"]'), '100');
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-settings')]);
  const saved = fs.readFileSync(await download.path(), 'utf8');
  for (const line of ['chara 8', 'style 24', 'stat_min_I 40', 'ga_mutate_rate 2.5', 'ga_unit_elite 0'])
    assert.ok(saved.split('\n').includes(line), `${line} is not in the saved settings`);
}

// A page reloaded after a search shows that search's result again.
async function reloadKeepsResult(page) {
  const shown = await page.getAttribute('#result', 'data-run');
  await page.reload();
  await page.locator('#status').filter({ hasText: '前回の探索の結果' }).waitFor();
  assert.equal(await page.getAttribute('#result', 'data-run'), shown);
  assert.ok((await pageBands(page)).length > 0);
}

// At a phone's width neither the form nor the report inside it is wider
// than the screen: what is wider scrolls in its own box.
async function phoneWidth(page) {
  await page.setViewportSize({ width: 390, height: 844 });
  await page.fill('[data-key="stat_min_S"]', '300');
  await page.locator('tr[data-stat="S"] .msg.error').waitFor();
  assert.equal(await page.evaluate(() => document.documentElement.scrollWidth), 390);
  const report = page.frameLocator('#report').locator('html');
  assert.ok(await report.evaluate((html) => html.scrollWidth <= html.clientWidth), 'the report is wider than its frame');
  await page.locator('#card-stats').screenshot({ path: path.join(output, 'page-phone-stats.png') });
}

// On a server whose private memory leaves no room for 64 threads' stacks,
// a search on 64 threads fails alone: the page says why, and starts again.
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
    await page.fill('[data-key="level"]', '30');
    await page.locator('#card-search summary').click();
    await page.fill('[data-key="ga_threads"]', '64');
    await page.click('#start');
    await page.locator('#status.error').filter({ hasText: 'スレッドを作れないため探索を続けられませんでした' }).waitFor();
    assert.ok(await page.locator('#start').isEnabled(), 'the page cannot start again');
    assert.ok(await page.locator('#stop').isDisabled());
    assert.ok(await page.locator('#result').isHidden(), 'a failed search has no result');
    await page.screenshot({ path: path.join(output, 'page-failed.png') });
    await page.fill('[data-key="ga_threads"]', '1');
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
    const page = await browser.newPage({ viewport: { width: 1280, height: 900 }, locale: 'ja-JP' });
    const problems = [];
    page.on('pageerror', (e) => problems.push(e.message));
    await page.goto(url);
    await page.locator('#status').filter({ hasText: '準備ができました' }).waitFor();
    await page.screenshot({ path: path.join(output, 'page-form.png') });
    await unreadableNumber(page);
    await smallSearch(page);
    await qualityChoice(page);
    await fromLog(page, url);
    await continueLog(page, url);
    await stopLongSearch(page);
    await settingsFiles(page);
    await reloadKeepsResult(page);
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
  for (const name of ['page-form.png', 'page-result.png', 'page-stopped.png', 'page-continue.png'].concat(
    process.env.VARNEL_SANITIZED ? [] : ['page-failed.png']))
    checkScreenshot(path.join(output, name), 1280);
  console.log('page in the browser: 1 passed, 0 failed');
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
