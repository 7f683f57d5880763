// The planner's page in a real browser (Debian's chromium, driven by
// playwright-core): the server started as a player starts it, the form
// filled for a small search whose bands must be the command line's for the
// same settings, a log uploaded and planned from (the run's settings file
// repeats it on the command line), a long search stopped with its best plan
// shown, a settings file loaded into the form and the form saved, screenshots that are real pictures, and the server ended by
// SIGTERM with status 143.
//   node page_e2e.mjs VARNEL FIXTURES_DIR OUTPUT_DIR
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import assert from 'node:assert/strict';
import { chromium } from 'playwright-core';

const [varnel, fixtures, output] = process.argv.slice(2);
fs.mkdirSync(output, { recursive: true });

function findChromium() {
  if (process.env.VARNEL_CHROMIUM) return process.env.VARNEL_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    const candidate = path.join(dir, 'chromium');
    if (fs.existsSync(candidate)) return candidate;
  }
  throw new Error('no chromium on the PATH');
}

// `varnel --serve 0` and the address it prints.
function startServer() {
  const server = spawn(varnel, ['--serve', '0'], { stdio: ['ignore', 'pipe', 'pipe'] });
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
  const cfg = path.join(output, 'small.cfg');
  fs.writeFileSync(cfg, 'chara 8\nstyle 25\nlevel 40\nstat_min_I 45\nstat_wei_I 3\nstat_min_X 20\n' +
                        'ignored_xien 白魔法\nga_generation 300\n');
  const expected = reportBands(commandLine(['-c', cfg]));
  assert.ok(expected.length > 1, 'the command line printed no bands');
  assert.deepEqual(await pageBands(page), expected);
}

// Planning from a log: the page takes the log's character and targets, and
// the settings file of the run repeats it on the command line.
async function fromLog(page, url) {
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
}

async function stopLongSearch(page) {
  await page.click('#log-remove');
  await page.fill('[data-key="ga_generation"]', '100000000');
  const before = await page.getAttribute('#result', 'data-run');
  await page.click('#start');
  await page.locator('#stop:enabled').waitFor();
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
  await page.setInputFiles('#settings-file', path.join(fixtures, 'tichel_no_elite.cfg'));
  await page.locator('#status').filter({ hasText: 'tichel_no_elite.cfg を読み込みました' }).waitFor();
  assert.equal(await page.locator('#chara option:checked').textContent(), 'ティチエル');
  assert.equal(await page.inputValue('[data-key="ga_rank_param"]'), '100');
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-settings')]);
  const saved = fs.readFileSync(await download.path(), 'utf8');
  for (const line of ['chara 8', 'style 24', 'stat_min_I 40', 'ga_mutate_rate 2.5', 'ga_unit_elite 0'])
    assert.ok(saved.split('\n').includes(line), `${line} is not in the saved settings`);
}

async function main() {
  const { server, url } = await startServer();
  const ended = new Promise((resolve) => server.on('exit', (code, signal) => resolve({ code, signal })));
  const root = process.getuid && process.getuid() === 0;
  const browser = await chromium.launch({ executablePath: findChromium(), args: root ? ['--no-sandbox'] : [] });
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 900 }, locale: 'ja-JP' });
    const problems = [];
    page.on('pageerror', (e) => problems.push(e.message));
    await page.goto(url);
    await page.locator('#status').filter({ hasText: '準備ができました' }).waitFor();
    await page.screenshot({ path: path.join(output, 'page-form.png') });
    await smallSearch(page);
    await fromLog(page, url);
    await stopLongSearch(page);
    await settingsFiles(page);
    assert.deepEqual(problems, []);
  } finally {
    await browser.close();
    server.kill('SIGTERM');
  }
  const { code } = await ended;
  assert.equal(code, 143);
  for (const name of ['page-form.png', 'page-result.png', 'page-stopped.png'])
    checkScreenshot(path.join(output, name), 1280);
  console.log('page in the browser: 1 passed, 0 failed');
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
