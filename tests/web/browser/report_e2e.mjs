// The report page and the comparison page in a real browser (Debian's
// chromium, driven by playwright-core), as a player opens the files the
// command line writes: at a phone's width (390 px) nothing scrolls
// sideways, the charts are their narrow layouts, the band table's rows
// are stacked and the links are tap targets of 24 px at least; at a
// screen's width the wide charts show; every band of a chart takes the
// focus and a band too narrow for its label shows it then; screenshots to
// look at.
//   node report_e2e.mjs VARNEL FIXTURES_DIR OUTPUT_DIR
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import assert from 'node:assert/strict';
import { launchChromium } from './chromium.mjs';

const [varnel, fixtures, output] = process.argv.slice(2);
fs.mkdirSync(output, { recursive: true });

function write(args, file) {
  const run = spawnSync(varnel, [...args, 'export_html', file], { cwd: fixtures, encoding: 'latin1' });
  assert.equal(run.status, 0, run.stderr);
  return `file://${file}`;
}

// Nothing wider than the window, and every chart within its box.
async function fitsTheWidth(page, width) {
  assert.ok(await page.evaluate(() => document.documentElement.scrollWidth) <= width, 'the page scrolls sideways');
  const charts = await page.locator('.chart').evaluateAll((all) => all
    .filter((c) => getComputedStyle(c).display !== 'none')
    .map((c) => ({ scroll: c.scrollWidth, client: c.clientWidth, svg: c.querySelector('svg').getBoundingClientRect().right })));
  assert.ok(charts.length > 0, 'no chart is shown');
  for (const c of charts) {
    assert.ok(c.scroll <= c.client, `a chart scrolls: ${JSON.stringify(c)}`);
    assert.ok(c.svg <= width, `a chart reaches past the window: ${JSON.stringify(c)}`);
  }
}

async function shownLayouts(page) {
  return page.locator('.chart').evaluateAll((all) => all
    .filter((c) => getComputedStyle(c).display !== 'none').map((c) => c.className));
}

// A band too narrow for its label shows it while it has the focus.
async function narrowBandTellsItsLabel(page) {
  const band = page.locator('.chart-narrow g.band:has(.band-tip)').first();
  const tip = band.locator('.band-tip');
  assert.equal(await tip.evaluate((t) => getComputedStyle(t).visibility), 'hidden');
  await band.focus();
  assert.equal(await tip.evaluate((t) => getComputedStyle(t).visibility), 'visible');
  assert.match(await band.getAttribute('aria-label'), /Lv \d+-\d+ \S+ \S+/);
}

async function reportPage(browser) {
  const url = write(['-c', 'tichel_no_elite.cfg'], path.join(output, 'report.html'));
  const phone = await browser.newPage({ viewport: { width: 390, height: 844 }, locale: 'ja-JP' });
  await phone.goto(url);
  await fitsTheWidth(phone, 390);
  assert.deepEqual(await shownLayouts(phone), ['chart chart-narrow']);
  const rows = phone.locator('tr.band');
  assert.equal(await rows.first().evaluate((tr) => getComputedStyle(tr).display), 'flex', 'band rows are stacked');
  assert.ok(await phone.locator('tr.band.switch .switch-mark').count() >= 2);
  // The switches of the glance block lead to their rows, and are tap targets.
  const links = phone.locator('#glance a');
  assert.equal(await links.count(), await phone.locator('tr.band.switch').count());
  for (const box of await links.evaluateAll((all) => all.map((a) => a.getBoundingClientRect().height)))
    assert.ok(box >= 24, `a link ${box} px high`);
  await links.first().click();
  assert.match(phone.url(), /#band-\d+$/);
  // Text of the narrow chart as the phone shows it: at least 11 px.
  const smallest = await phone.locator('.chart-narrow svg').evaluate((svg) => {
    const scale = svg.getBoundingClientRect().width / svg.viewBox.baseVal.width;
    return Math.min(...Array.from(svg.querySelectorAll('text')).map((t) => parseFloat(getComputedStyle(t).fontSize) * scale));
  });
  assert.ok(smallest >= 11, `the narrow chart's smallest text is ${smallest} px`);
  await narrowBandTellsItsLabel(phone);
  await phone.goto(url);
  await phone.screenshot({ path: path.join(output, 'report-phone.png'), fullPage: true });
  const wide = await browser.newPage({ viewport: { width: 1280, height: 900 }, locale: 'ja-JP' });
  await wide.goto(url);
  await fitsTheWidth(wide, 1280);
  assert.deepEqual(await shownLayouts(wide), ['chart chart-wide']);
  assert.equal(await wide.locator('.chart-wide g.switch').count(), await wide.locator('tr.band.switch').count());
  await wide.screenshot({ path: path.join(output, 'report-wide.png'), fullPage: true });
}

async function comparisonPage(browser) {
  const url = write(['--compare', 'ispin_report.log', 'import_native.out', '-c', 'import_native.cfg'],
                    path.join(output, 'comparison.html'));
  for (const [width, name] of [[390, 'comparison-phone.png'], [1280, 'comparison-wide.png']]) {
    const page = await browser.newPage({ viewport: { width, height: 900 }, locale: 'ja-JP' });
    await page.goto(url);
    await fitsTheWidth(page, width);
    const chart = page.locator(width < 640 ? '.chart-narrow svg' : '.chart-wide svg');
    // Both plans' seven stats, A solid and B dashed, and both strips.
    assert.deepEqual(await chart.locator('polyline[data-plan="A"]').evaluateAll((all) =>
      all.map((p) => p.getAttribute('stroke-dasharray'))), Array(7).fill(null));
    assert.deepEqual(await chart.locator('polyline[data-plan="B"]').evaluateAll((all) =>
      all.map((p) => p.getAttribute('stroke-dasharray'))), Array(7).fill('6 4'));
    assert.equal(await chart.locator('g.strip').count(), 2);
    assert.ok(await page.locator('#axis tr.part[data-differ="1"]').count() > 0);
    await page.screenshot({ path: path.join(output, name), fullPage: true });
  }
}

async function main() {
  const browser = await launchChromium();
  try {
    await reportPage(browser);
    await comparisonPage(browser);
  } finally {
    await browser.close();
  }
  console.log('report pages in the browser: 1 passed, 0 failed');
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
