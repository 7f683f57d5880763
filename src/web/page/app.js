// The planner's page: a form for every setting of the program's key table,
// sent to the server as the lines of a settings file, the search followed
// through its event stream, and the result shown as the report page.
'use strict';

// What each setting is called on the page; a key the page does not know
// (a setting newer than the page) still gets a field, named by its key.
const LABELS = {
  ga_try_time: '試行回数',
  ga_generation: '世代数 (1 試行あたり)',
  ga_unit_elite: 'エリート (そのまま残す数)',
  ga_unit_twice: '二点交叉で作る数',
  ga_unit_unif: '一様交叉で作る数',
  ga_unit_swap: '入れ替えで作る数',
  ga_rank_param: 'ランキング選択の強さ (%)',
  ga_mutate_rate: '突然変異率 (%)',
  ga_time_limit: '制限時間 (秒、0 で無制限)',
  ga_threads: 'スレッド数 (0 で使えるすべてのプロセッサ)',
  ga_islands: '同時に行う探索の数 (最後にまとめる)',
  opt_polish_deep: '仕上げで系統の入れ替えも試す',
  opt_target_confidence: '目標に届く確率 (%、0 で期待値のまま)',
  opt_cap_hpmp: 'HP・MP はゲームの上限までを数える',
  opt_penalty_xien: '系統を変える罰点 (× 100 点)',
  opt_penalty_stat: 'ステータスを変える罰点 (× 100 点)',
  opt_output_fix: '毎回同じ結果にする',
  opt_random_seed: '乱数の種 (空欄: 指定しない)',
};
const STAT_COLOURS = ['#d62728', '#ff7f0e', '#1f77b4', '#8c564b', '#9467bd', '#2ca02c', '#17becf'];
const page = {
  tables: null,
  keys: [],
  defaults: {},
  log: null,        // {file, name, format read, format chosen}
  run: 0,           // the id of the search shown
  events: null,
  points: [],       // [generation over all trials, best score]
  lastProgress: null,
  checkTimer: 0,
  checkSerial: 0,
};

const $ = (selector, root = document) => root.querySelector(selector);
const $$ = (selector, root = document) => Array.from(root.querySelectorAll(selector));

function element(tag, attributes = {}, children = []) {
  const made = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) {
    if (name === 'text') made.textContent = value;
    else made.setAttribute(name, value);
  }
  for (const child of children) made.append(child);
  return made;
}

async function answerOf(response) {
  const type = response.headers.get('Content-Type') || '';
  const body = type.startsWith('application/json') ? await response.json() : {};
  return { status: response.status, body };
}

const NO_SERVER = 'サーバーに接続できません。varnel --serve が動いているか確かめてから、ページを読み込み直してください。';

// A server that has ended answers nothing: status 0, with what to do.
async function post(path, body) {
  const options = { method: 'POST', body };
  if (typeof body === 'string') options.headers = { 'Content-Type': 'text/plain; charset=utf-8' };
  let response;
  try {
    response = await fetch(path, options);
  } catch {
    return { status: 0, body: { error: NO_SERVER } };
  }
  return answerOf(response);
}

function status(text, isError = false) {
  const line = $('#status');
  line.textContent = text;
  line.classList.toggle('error', isError);
}

// ---- the form ---------------------------------------------------------

function keyEntry(key) {
  return page.keys.find((k) => k.key === key);
}

function characterOf(index) {
  return page.tables.characters[index] || page.tables.characters[0];
}

function lineName(index) {
  return page.tables.skill_lines[index].name;
}

// Why a finished search stopped before its end, as the tables word it.
function stoppedBy(summary) {
  return page.tables.stop_reasons[summary.stopped_by];
}

// The log formats the program reads and writes, from its table: the
// program's own is its report.
function fillLogFormats() {
  const formats = page.tables.log_formats;
  $('#log-titles').textContent = formats.map((f) => f.title).join(', ');
  for (const f of formats) {
    $('#log-format').append(element('option', { value: f.name, text: f.native ? `${f.title} の結果` : f.title }));
  }
}

function fillCharacters() {
  const select = $('#chara');
  for (const c of page.tables.characters) select.append(element('option', { value: c.index, text: c.name }));
}

function fillStyles() {
  const chara = characterOf(Number($('#chara').value));
  const select = $('#style');
  const before = select.value;
  select.replaceChildren();
  for (const s of chara.styles) {
    select.append(element('option', { value: s.index, text: `${s.name} (${lineName(s.skill_line)})` }));
  }
  if (chara.styles.some((s) => String(s.index) === before)) select.value = before;
}

// The skill lines of the chosen character, each with the level from which
// it can be entered.
function fillSkillLines() {
  const box = $('#xien-boxes');
  const checked = new Set($$('input[data-multi="ignored_xien"]:checked').map((i) => i.value));
  box.replaceChildren();
  for (const line of characterOf(Number($('#chara').value)).skill_lines) {
    const name = lineName(line.index);
    const input = element('input', { type: 'checkbox', 'data-multi': 'ignored_xien', value: name });
    input.checked = checked.has(name);
    const label = element('label', {}, [input, name, element('small', { text: `Lv${line.thresholds[0]}〜` })]);
    label.classList.toggle('checked', input.checked);
    box.append(label);
  }
  fillStartLines();
}

function numberInput(key, attributes = {}) {
  return element('input', Object.assign({ type: 'number', 'data-key': key, step: 'any' }, attributes));
}

function fillStatRows() {
  const rows = $('#stat-rows');
  page.tables.stats.forEach((stat, s) => {
    const swatch = element('span');
    swatch.style.background = STAT_COLOURS[s];
    rows.append(element('tr', { 'data-notes': '', 'data-stat': stat.key }, [
      element('td', { class: 'stat-name' }, [swatch, stat.name]),
      element('td', {}, [numberInput(`stat_min_${stat.key}`, { min: 0, max: 255, step: 1 })]),
      element('td', {}, [numberInput(`stat_max_${stat.key}`, { min: 0, max: 255, step: 1 })]),
      element('td', {}, [numberInput(`stat_wei_${stat.key}`, { min: 0, step: 1 })]),
      element('td', {}, [element('input', { type: 'checkbox', 'data-multi': 'ignored_stat', value: stat.key,
                                            title: `${stat.name} にはポイントを振らない` })]),
      element('td', { class: 'row-notes' }),
    ]));
    const initial = element('label', {}, [stat.name, numberInput(`init_stat_${stat.key}`, { min: 0, max: 255, step: 1 })]);
    $('#init-stats').append(initial);
  });
}

// Every key the form has no place for yet goes among the search knobs,
// with its default shown.
function fillSearchFields() {
  const box = $('#search-fields');
  for (const entry of page.keys) {
    // The page's log is read before its lines, so import_settings could
    // change nothing there: the form's own fields keep the settings.
    if (['file', 'encoding', 'skill_line', 'stat'].includes(entry.kind) || entry.key === 'import_settings') continue;
    if ($(`[data-key="${entry.key}"]`)) continue;
    const label = LABELS[entry.key] || entry.key;
    const shown = (page.defaults[entry.key] || [])[0];
    let field;
    if (entry.kind === 'flag') {
      field = element('label', { class: 'field check', 'data-notes': '' },
                      [element('input', { type: 'checkbox', 'data-key': entry.key }), label]);
    } else {
      const input = numberInput(entry.key, entry.kind === 'integer' ? { step: 1 } : {});
      field = element('label', { class: 'field', 'data-notes': '' }, [label, input]);
      if (shown !== undefined) field.append(element('span', { class: 'default', text: `既定値 ${shown}` }));
    }
    box.append(field);
  }
}

// Keys of several values (the skill lines and stats to leave out) are
// boxes; every other key is one field.
function isMulti(key) {
  return $$(`input[data-multi="${key}"]`).length > 0;
}

function setField(key, values) {
  if (isMulti(key)) {
    const wanted = new Set(values);
    for (const box of $$(`input[data-multi="${key}"]`)) {
      box.checked = wanted.has(box.value);
      box.closest('label')?.classList.toggle('checked', box.checked);
    }
    return;
  }
  const input = $(`[data-key="${key}"]`);
  if (!input) return;
  if (input.type === 'checkbox') input.checked = values[0] !== undefined && Number(values[0]) !== 0;
  else input.value = values[0] !== undefined ? values[0] : '';
}

// Values as the server read them: {key: [value, …]}.  The character comes
// first, since the styles and skill lines offered depend on it.
function applyValues(values) {
  if (values.chara) setField('chara', values.chara);
  fillStyles();
  fillSkillLines();
  for (const [key, list] of Object.entries(values)) {
    if (key !== 'chara') setField(key, list);
  }
  showInitialState();
  showQuality();
}

// The quality choice: 標準 is one search, 高 four searches at once and the
// deep polish (QUALITY_ISLANDS); it shows which one the fields hold.
const QUALITY_ISLANDS = '4';

function chooseQuality() {
  const high = $('#quality').value === QUALITY_ISLANDS;
  setField('ga_islands', [high ? QUALITY_ISLANDS : '1']);
  setField('opt_polish_deep', [high ? '1' : '0']);
}

function showQuality() {
  const islands = $('[data-key="ga_islands"]');
  const deep = $('[data-key="opt_polish_deep"]');
  if (!islands || !deep) return;
  $('#quality').value = islands.value === QUALITY_ISLANDS && deep.checked ? QUALITY_ISLANDS : '1';
}

// An emptied field is left out of the settings, so its default applies:
// the field shows which.
function showDefaults() {
  for (const input of $$('input[type="number"][data-key]')) {
    const shown = (page.defaults[input.dataset.key] || [])[0];
    if (shown !== undefined) input.placeholder = shown;
  }
}

function showInitialState() {
  $('#initial-fields').classList.toggle('off', !$('#init-use').checked);
}

// Number fields whose text the browser cannot read as a number (such as
// "1e400" or "1-2"): their value is empty, so they would silently fall
// back to the default.
function unreadableFields() {
  return $$('input[type="number"][data-key]').filter((i) => i.validity.badInput);
}

function noteUnreadable(fields) {
  for (const input of fields) note(input.dataset.key, '数として読めない値です。数字だけで入力してください (空欄なら既定値になります)', 'error');
}

// The form as the lines of a settings file: every setting the form has,
// the way a player would write them.  An empty field is left out (its
// default applies).
function settingsLines() {
  const lines = [];
  for (const entry of page.keys) {
    if (entry.kind === 'file' || entry.kind === 'encoding' || entry.key === 'import_settings') continue;
    if (isMulti(entry.key)) {
      for (const box of $$(`input[data-multi="${entry.key}"]:checked`)) lines.push(`${entry.key} ${box.value}`);
      continue;
    }
    const input = $(`[data-key="${entry.key}"]`);
    if (!input) continue;
    const value = input.type === 'checkbox' ? (input.checked ? '1' : '0') : input.value.trim();
    if (value === '') continue;
    // The start state taken from the log comes first, so that the fields
    // of the start state, written after it, are what counts.
    if (entry.key === 'init_from_import') lines.unshift(`${entry.key} ${value}`);
    else lines.push(`${entry.key} ${value}`);
  }
  return lines.join('\n') + '\n';
}

// What the server reads: the lines alone, or with the log to start from.
function settingsBody() {
  const text = settingsLines();
  if (!page.log) return text;
  const form = new FormData();
  form.append('settings', text);
  form.append('log', page.log.file, page.log.name);
  form.append('format', page.log.format);
  return form;
}

// ---- messages next to their fields --------------------------------------

function clearNotes() {
  $$('.msg').forEach((m) => m.remove());
  $$('.is-error, .is-warned').forEach((i) => i.classList.remove('is-error', 'is-warned'));
  $('#general-notes').hidden = true;
}

// The key of a diagnostic is what a file's line began with: any bytes.
function fieldOf(key) {
  const quoted = CSS.escape(key);
  return $(`[data-key="${quoted}"]`) || $(`[data-multi="${quoted}"]`) ||
         (key.startsWith('import_') ? $('#log-notes') : null);
}

function note(key, text, kind, where) {
  const message = element('p', { class: `msg ${kind}`, 'data-text': text, text });
  if (where) message.append(element('span', { class: 'where', text: where }));
  const field = key ? fieldOf(key) : null;
  if (!field) {
    $('#general-notes').hidden = false;
    $('#general-notes').append(message);
    return message;
  }
  if (field.matches('input, select')) field.classList.add(kind === 'error' ? 'is-error' : 'is-warned');
  const holder = field.closest('[data-notes]') || field;
  const slot = $('.row-notes', holder) || holder;
  slot.append(message);
  const folded = field.closest('details');
  if (folded && kind === 'error') folded.open = true;
  return message;
}

// A diagnostic of a loaded settings file or log names its file and line;
// one of the form's own lines needs no place.
function whereOf(d) {
  return d.file && d.file !== '画面の設定' ? `${d.file}${d.line > 0 ? ` (${d.line}行目)` : ''}` : '';
}

// A loaded file's advice that the form's own check already told (a
// target above its maximum, say) is shown once.
function showDiagnostics(list) {
  const shown = new Set($$('.msg').map((m) => m.dataset.text));
  for (const d of list || []) if (!shown.has(d.text)) note(d.key, d.text, 'warn', whereOf(d));
}

function showRefusal(refusal) {
  let text = refusal.message;
  if (refusal.accepted) text += ` (使える値: ${refusal.accepted})`;
  const shown = note(refusal.key, text, 'error');
  shown.scrollIntoView({ block: 'center', behavior: 'smooth' });
}

// The settings are checked as they are edited, by the same reader and
// validation as a run: mistakes show before a search is started.
function scheduleCheck() {
  clearTimeout(page.checkTimer);
  page.checkTimer = setTimeout(check, 350);
}

async function check() {
  const serial = ++page.checkSerial;
  const { status: code, body } = await post('/api/check', settingsBody());
  if (code === 0) status(body.error, true);
  if (serial !== page.checkSerial || code !== 200) return;
  clearNotes();
  noteUnreadable(unreadableFields());
  showDiagnostics(body.diagnostics);
  showPlanNotes(body.notes);
  if (body.refusal) note(body.refusal.key, body.refusal.message +
                         (body.refusal.accepted ? ` (使える値: ${body.refusal.accepted})` : ''), 'error');
}

// ---- logs and settings files ----------------------------------------------

// A log is read as the command line reads a log file: its first bytes up
// to the program's limit, so that a long file is no refusal.  The form's
// check reads it again with the settings and tells what the import says.
async function loadLog(file, name) {
  const log = file.slice(0, page.tables.limits.log_bytes);
  const form = new FormData();
  form.append('log', log, name);
  form.append('format', $('#log-format').value);
  const { status: code, body } = await post('/api/log/read', form);
  if (code !== 200) {
    refuseLog(name, body.error || `ログを読めませんでした (${code})`);
    return;
  }
  page.log = { file: log, name, format: body.format, chosen: $('#log-format').value, continuation: body.continuation };
  applyValues(body.values);
  offerContinuation();
  $('#log-name').textContent = `${name} — ${body.format} 形式、${body.bands} 行の育成計画を読み込みました`;
  $('#log-info').hidden = false;
  status('ログの計画から探索を始めます。キャラクター、レベル、目標はログの値にしました。');
  await check();
}

// Told next to the drop area, where the player looks, with the log kept
// (if any) named.
function refuseLog(name, why) {
  const kept = page.log ? ` (${page.log.name} から始めるままです)` : '';
  if (page.log) $('#log-format').value = page.log.chosen;
  $('#log-notes').replaceChildren(element('p', { class: 'msg error', text: `${name}: ${why}${kept}` }));
  status(`${name} を育成計画として読めませんでした。`, true);
}

// Another format chosen for the log loaded reads it again in that format.
function rereadLog() {
  if (page.log) loadLog(page.log.file, page.log.name);
}

function removeLog() {
  page.log = null;
  $('#log-info').hidden = true;
  $('#init-from-import').checked = false;
  $('#history').hidden = true;
  scheduleCheck();
}

async function loadSettingsFile(file) {
  const form = new FormData();
  form.append('settings', file, file.name);
  const { status: code, body } = await post('/api/settings/read', form);
  if (code !== 200) {
    status(body.error || `設定ファイルを読めませんでした (${code})`, true);
    return;
  }
  applyValues(Object.assign({}, page.defaults, body.values));
  await check();
  showDiagnostics(body.diagnostics);
  for (const r of body.refused) note(r.key, r.text, 'warn', whereOf(r));
  status(`${file.name} を読み込みました。`);
}

function saveSettings() {
  const unreadable = unreadableFields();
  if (unreadable.length) {
    clearNotes();
    noteUnreadable(unreadable);
    status('数として読めない欄があるため保存しませんでした。赤い欄を直してください。', true);
    return;
  }
  let text = '# Varnel for TalesWeaver の設定 (ページから保存)\n';
  if (page.log) text += `# import_${page.log.format} ${page.log.name}\n`;
  text += settingsLines();
  const link = element('a', { href: URL.createObjectURL(new Blob([text], { type: 'text/plain' })),
                              download: 'VarnelC.cfg' });
  link.click();
  URL.revokeObjectURL(link.href);
}

// ---- continuing a log -------------------------------------------------------
// A log loaded can be continued: its state at a level (its last, or one
// the player types) becomes the start state, shown in the start state's
// fields for editing, and the search plans only the levels after it.

// The start state's skill line: none, or one of the character's lines.
function fillStartLines() {
  const select = $('#init-xien');
  const before = select.value;
  select.replaceChildren(element('option', { value: '', text: '指定しない' }));
  for (const line of characterOf(Number($('#chara').value)).skill_lines) {
    const name = lineName(line.index);
    select.append(element('option', { value: name, text: name }));
  }
  select.value = [...select.options].some((o) => o.value === before) ? before : '';
}

function offerContinuation() {
  const button = $('#log-continue');
  const last = page.log && page.log.continuation ? page.log.continuation.last_level : 0;
  button.hidden = !last;
  if (last) button.textContent = `このログの続きを Lv ${last} から計画する`;
}

// The log's state after a level fills the start state's fields.
function fillStartState(level) {
  const row = page.log.continuation.levels[level - 1];
  if (!row) return;
  $('[data-key="init_level"]').value = row.level;
  $('[data-key="init_point"]').value = row.point;
  for (const [key, value] of Object.entries(row.stats)) $(`[data-key="init_stat_${key}"]`).value = value;
  $('#init-xien').value = row.xien || '';
  $('#history').textContent = `Lv 1〜${row.level} は ${page.log.name} の計画のとおりに育てた状態です (ステータスの小数は切り捨て)。`;
  $('#history').hidden = false;
}

function continueLog() {
  const last = page.log.continuation.last_level;
  $('#init-use').checked = true;
  $('#init-from-import').checked = true;
  fillStartState(last);
  showInitialState();
  const level = $('[data-key="level"]');
  if (Number(level.value) <= last) level.value = Math.min(255, last + 1);
  $('#card-initial').scrollIntoView({ block: 'start' });
  status(`Lv ${last} の状態を初期状態に入れました。目標レベルを決めて「探索開始」を押すと Lv ${last + 1} から計画します。`);
  scheduleCheck();
}

// Another level typed while continuing takes the log's state there.
function startLevelChanged() {
  if (!page.log || !page.log.continuation || !$('#init-from-import').checked) return;
  fillStartState(Number($('[data-key="init_level"]').value));
}

function showPlanNotes(notes) {
  const box = $('#plan-notes');
  box.replaceChildren(...(notes || []).map((n) => element('p', { class: `msg ${n.warning ? 'warn' : 'info'}`, text: n.text })));
  box.hidden = !box.children.length;
}

// ---- the search -------------------------------------------------------------

async function start(event) {
  event.preventDefault();
  clearNotes();
  const unreadable = unreadableFields();
  if (unreadable.length) {
    noteUnreadable(unreadable);
    unreadable[0].focus();
    status('数として読めない欄があります。赤い欄を直してください。', true);
    return;
  }
  const { status: code, body } = await post('/api/runs', settingsBody());
  if (code === 409 && body.running) {
    followRunning(body.running);
    return;
  }
  if (code === 422) {
    showDiagnostics(body.diagnostics);
    showRefusal(body.refusal);
    status('設定に受け付けられないものがあります。赤い欄を直してください。', true);
    return;
  }
  if (code !== 202) {
    status(body.error || `探索を始められませんでした (${code})`, true);
    return;
  }
  showDiagnostics(body.diagnostics);
  follow(body.id);
  status(body.seed !== null ? `探索中です (乱数の種 ${body.seed})。` : '探索中です。');
}

// A search started elsewhere (another tab, or this one before a reload):
// its progress is shown and "停止" stops it.
function followRunning(id) {
  follow(id);
  status('実行中の探索があります (別のタブか、再読み込みの前に始めたもの)。その様子を表示しています。「停止」で止められます。');
  $('#progress').scrollIntoView({ block: 'start' });
}

function follow(id) {
  if (page.events) page.events.close();
  page.run = id;
  page.points = [];
  page.lastProgress = null;
  $('#progress').hidden = false;
  $('#result').hidden = true;
  $('#start').disabled = true;
  $('#stop').disabled = false;
  $('#bar').style.width = '0';
  for (const figure of $$('.figures dd')) figure.textContent = '-';
  drawChart();
  page.events = new EventSource(`/api/runs/${id}/events`);
  page.events.addEventListener('progress', (e) => progress(JSON.parse(e.data)));
  page.events.addEventListener('polish', (e) => polish(JSON.parse(e.data)));
  page.events.addEventListener('done', (e) => done(JSON.parse(e.data)));
  page.events.addEventListener('failed', (e) => failed(JSON.parse(e.data)));
  page.events.onerror = () => connectionLost(page.events);
}

// The browser tries again by itself while the stream is only interrupted;
// once it gives up (the server ended, or no longer has the search) the
// page says so and can start again.
function connectionLost(events) {
  if (events !== page.events) return;
  if (events.readyState !== EventSource.CLOSED) {
    status('サーバーとの接続が切れました。つながり直すのを待っています…', true);
    return;
  }
  events.close();
  page.events = null;
  $('#start').disabled = false;
  $('#stop').disabled = true;
  status('探索との接続が切れました (サーバーが終了したか、その探索がもうありません)。', true);
}

function seconds(ms) {
  const s = Math.round(ms / 100) / 10;
  return s < 60 ? `${s.toFixed(1)} 秒` : `${Math.floor(s / 60)} 分 ${Math.round(s % 60)} 秒`;
}

function progress(p) {
  const done = p.trial * p.generations + p.generation + 1;
  const planned = p.trials * p.generations;
  $('#bar').style.width = `${(100 * done / planned).toFixed(1)}%`;
  $('#fig-trial').textContent = `${p.trial + 1} / ${p.trials}`;
  $('#fig-generation').textContent = `${(p.generation + 1).toLocaleString()} / ${p.generations.toLocaleString()}`;
  $('#fig-best').textContent = p.best_score.toLocaleString();
  $('#fig-elapsed').textContent = seconds(p.elapsed_ms);
  page.points.push([done, p.best_score]);
  page.lastProgress = p;
  scheduleChart();
}

function polish(p) {
  $('#fig-best').textContent = p.best_score.toLocaleString();
  $('#fig-generation').textContent = '仕上げ中';
  $('#fig-elapsed').textContent = seconds(p.elapsed_ms);
  const last = page.points[page.points.length - 1];
  page.points.push([last ? last[0] : 0, p.best_score]);
  scheduleChart();
}

let chartFrame = 0;
function scheduleChart() {
  if (!chartFrame) chartFrame = requestAnimationFrame(() => { chartFrame = 0; drawChart(); });
}

// The best score over the generations, scaled to the chart.
function drawChart() {
  const svg = $('#chart');
  const ns = 'http://www.w3.org/2000/svg';
  const W = Math.max(300, svg.clientWidth), H = 180, left = 64, top = 12, bottom = 22;
  svg.setAttribute('viewBox', `0 0 ${W} ${H}`);
  svg.replaceChildren();
  const points = page.points;
  if (points.length === 0) return;
  const xs = points.map((p) => p[0]), ys = points.map((p) => p[1]);
  const x0 = Math.min(...xs), x1 = Math.max(...xs, x0 + 1);
  let y0 = Math.min(...ys), y1 = Math.max(...ys);
  // The first generations climb from far below; the chart starts where the
  // search has settled a little, so that its later gains stay visible.
  const early = points.find((p) => p[0] >= x0 + 0.05 * (x1 - x0));
  if (early && early[1] > y0 && early[1] < y1) y0 = early[1] - (y1 - early[1]) * 0.15;
  if (y1 - y0 < 10) { y0 -= 5; y1 += 5; }
  const X = (x) => left + (W - left - 10) * (x - x0) / (x1 - x0);
  const Y = (y) => top + (H - top - bottom) * (1 - (Math.max(y, y0) - y0) / (y1 - y0));
  for (const y of [y0, (y0 + y1) / 2, y1]) {
    const line = document.createElementNS(ns, 'line');
    for (const [n, v] of [['x1', left], ['x2', W - 10], ['y1', Y(y)], ['y2', Y(y)], ['class', 'grid']]) line.setAttribute(n, v);
    const label = document.createElementNS(ns, 'text');
    label.setAttribute('x', 4);
    label.setAttribute('y', Y(y) + 4);
    label.textContent = Math.round(y).toLocaleString();
    svg.append(line, label);
  }
  for (const [x, anchor] of [[x0, 'start'], [x1, 'end']]) {
    const label = document.createElementNS(ns, 'text');
    label.setAttribute('x', X(x));
    label.setAttribute('y', H - 6);
    label.setAttribute('text-anchor', anchor);
    label.textContent = `${Math.round(x).toLocaleString()} 世代`;
    svg.append(label);
  }
  const path = document.createElementNS(ns, 'polyline');
  let d = '', last = null;
  for (const [x, y] of points) {
    if (last !== null) d += `${X(x).toFixed(1)},${Y(last).toFixed(1)} `;
    d += `${X(x).toFixed(1)},${Y(y).toFixed(1)} `;
    last = y;
  }
  path.setAttribute('points', d);
  path.setAttribute('class', 'line');
  svg.append(path);
}

async function stop() {
  $('#stop').disabled = true;
  status('停止しています…');
  const { status: code, body } = await post(`/api/runs/${page.run}/stop`, '');
  if (code === 0) status(body.error, true);
}

function done(summary) {
  page.events.close();
  page.events = null;
  $('#stop').disabled = true;
  $('#start').disabled = false;
  if (!summary.stopped_by) $('#bar').style.width = '100%';
  const last = page.lastProgress;
  if (summary.searched && last && last.trials === 1) page.points.push([summary.generations_run, summary.score]);
  drawChart();
  if (summary.searched) {
    $('#fig-generation').textContent = `計 ${summary.generations_run.toLocaleString()}`;
    $('#fig-elapsed').textContent = seconds(summary.elapsed_ms);
  }
  $('#fig-best').textContent = summary.score.toLocaleString();
  // A plan evaluated without a search has no progress to show.
  $('#progress').hidden = !summary.searched;
  showResult(page.run, summary);
  if (!summary.searched) status('読み込んだ計画を評価しました。');
  else status(summary.stopped_by ? stoppedBy(summary) + '。それまでに見つかった最良の計画です。' : '探索が終わりました。');
}

// A search the server could not carry out (the memory or a thread it
// needed could not be had): no result, and the page can start again.
function failed(outcome) {
  page.events.close();
  page.events = null;
  $('#stop').disabled = true;
  $('#start').disabled = false;
  status(outcome.error, true);
}

// The result of the search before this page was opened (or reloaded),
// which the server keeps until the next start.
async function showLast(id) {
  const { status: code, body } = await answerOf(await fetch(`/api/runs/${id}`));
  if (code !== 200 || !body.summary) return;
  page.run = id;
  showResult(id, body.summary, false);
  status('準備ができました。前回の探索の結果を下に表示しています。');
}

function showResult(id, summary, scroll = true) {
  const base = `/api/runs/${id}`;
  const parts = [element('strong', { text: summary.score.toLocaleString() }), ' 点'];
  if (summary.searched) {
    parts.push(` — ${summary.generations_run.toLocaleString()} 世代、${seconds(summary.elapsed_ms)}`);
    if (summary.stopped_by) parts.push(`、${stoppedBy(summary)}`);
  } else {
    parts.push(' — 読み込んだ計画をそのまま評価しました');
  }
  $('#result-summary').replaceChildren(...parts);
  const formats = page.tables.log_formats;
  const report = formats.find((f) => f.native);
  const downloads = [
    ['レポート (Shift_JIS)', `${base}/${report.download}`],
    ['レポート (UTF-8)', `${base}/${report.download}?encoding=utf8`],
    ['レポートのページ (HTML)', `${base}/page?download=1`],
    ['JSON', `${base}/plan.json`],
    ...formats.filter((f) => !f.native).map((f) => [`${f.title} 形式`, `${base}/${f.download}`]),
    ['この探索の設定ファイル', `${base}/settings`],
  ];
  $('#downloads').replaceChildren(...downloads.map(([text, href]) => element('a', { href, download: '', text })));
  const frame = $('#report');
  frame.onload = () => {
    const doc = frame.contentDocument;
    if (doc && doc.documentElement) frame.style.height = `${doc.documentElement.scrollHeight + 20}px`;
    frame.dataset.run = id;
  };
  frame.src = `${base}/page`;
  $('#result').dataset.run = id;
  $('#result').hidden = false;
  if (scroll) $('#result').scrollIntoView({ behavior: 'smooth', block: 'start' });
}

// ---- start-up -------------------------------------------------------------

function bind() {
  const form = $('#settings');
  form.addEventListener('submit', start);
  // A file chosen is read by its own handler, which checks the form once
  // the file is in it: a check started here would clear what the file's
  // reading told.
  form.addEventListener('input', (e) => { if (e.target.type !== 'file' && e.target.id !== 'log-format') scheduleCheck(); });
  form.addEventListener('change', (e) => {
    if (e.target.type === 'file') return;
    if (e.target.id === 'log-format') { rereadLog(); return; }
    if (e.target.id === 'chara') { fillStyles(); fillSkillLines(); }
    if (e.target.id === 'init-use') showInitialState();
    if (e.target.id === 'quality') chooseQuality();
    if (['ga_islands', 'opt_polish_deep'].includes(e.target.dataset.key)) showQuality();
    if (e.target.matches('.boxes input')) e.target.closest('label').classList.toggle('checked', e.target.checked);
    scheduleCheck();
  });
  $('#stop').addEventListener('click', stop);
  $('#save-settings').addEventListener('click', saveSettings);
  $('#settings-file').addEventListener('change', (e) => {
    if (e.target.files[0]) loadSettingsFile(e.target.files[0]);
    e.target.value = '';
  });
  $('#log-file').addEventListener('change', (e) => {
    if (e.target.files[0]) loadLog(e.target.files[0], e.target.files[0].name);
    e.target.value = '';
  });
  $('#log-remove').addEventListener('click', removeLog);
  $('#log-continue').addEventListener('click', continueLog);
  $('[data-key="init_level"]').addEventListener('change', startLevelChanged);
  // A file dropped beside the drop area would make the browser open it in
  // place of the page (and the form with it).
  document.addEventListener('dragover', (e) => e.preventDefault());
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    if (!e.dataTransfer.files.length) return;
    const where = 'ログは「育成計画から始める」の枠にドロップしてください。設定ファイルは「設定ファイルを読み込む」からです。';
    $('#log-notes').replaceChildren(element('p', { class: 'msg error', text: where }));
    $('#drop').scrollIntoView({ block: 'center' });
    status(where, true);
  });
  const drop = $('#drop');
  drop.addEventListener('dragover', (e) => { e.preventDefault(); drop.classList.add('over'); });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', (e) => {
    e.preventDefault();
    e.stopPropagation();
    drop.classList.remove('over');
    if (e.dataTransfer.files[0]) loadLog(e.dataTransfer.files[0], e.dataTransfer.files[0].name);
  });
}

async function main() {
  page.tables = await (await fetch('/api/tables')).json();
  page.keys = page.tables.keys;
  for (const entry of page.keys) if (entry.default) page.defaults[entry.key] = entry.default;
  fillLogFormats();
  fillCharacters();
  fillStatRows();
  fillSearchFields();
  applyValues(page.defaults);
  showDefaults();
  bind();
  await check();
  status('準備ができました。');
  const { body } = await answerOf(await fetch('/api/runs'));
  if (body.running) followRunning(body.running);
  else if (body.last) showLast(body.last);
}

main();
