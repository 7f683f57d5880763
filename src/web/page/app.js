// The planner's page: a form for every setting of the program's key table,
// sent to the server as the lines of a settings file, the search followed
// through its event stream, and the result shown as the report page.  The
// form and the plans found are kept in the browser (kept.js); the plans
// kept are listed and compared in plans.js.
'use strict';

// What each setting is called on the page and in its messages; a key the
// page does not know (a setting newer than the page) still gets a field,
// named by its key.
const LABELS = {
  chara: 'キャラクター',
  style: 'スタイル',
  level: 'キャラクターレベル',
  opt_random_rate: 'ランダム上昇率',
  opt_evaluate_only: '探索せずに評価する',
  stat_wei_hp: 'HP重要度',
  stat_wei_mp: 'MP重要度',
  ignored_xien: '使わない系統',
  ignored_stat: '振らないステータス',
  init_use: 'いまの状態から始める',
  init_level: '初期状態キャラクターレベル',
  init_point: '残りポイント',
  init_xien: 'いまの系統',
  init_from_import: '読み込んだ育成計画の続きから',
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
  opt_target_confidence: '目標値に届く確率 (%、0 で期待値のまま)',
  opt_cap_hpmp: 'HP・MP はゲームの上限までを数える',
  opt_penalty_xien: '系統変更ペナルティ (× 100)',
  opt_penalty_stat: 'ステータス変更ペナルティ (× 100)',
  opt_output_fix: '毎回同じ結果にする',
  opt_random_seed: '乱数の種 (空欄: 指定しない)',
};
// The columns of the stats' table, as their keys begin and the player
// names them.
const STAT_COLUMNS = { stat_min_: '目標値', stat_max_: '最大値', stat_wei_: '重要度', init_stat_: '初期値' };
const STAT_COLOURS = ['#d62728', '#ff7f0e', '#1f77b4', '#8c564b', '#9467bd', '#2ca02c', '#17becf'];
const page = {
  tables: null,
  keys: [],
  defaults: {},
  log: null,        // {name, format read, format chosen, chara, style, bytes: one character a byte}
  run: 0,           // the id of the search shown
  shown: null,      // that search's state as the server tells it, and its log's bytes
  showing: null,    // the reading of that state, while it is read
  events: null,
  points: [],       // [generation over all trials, best score]
  lastProgress: null,
  checkTimer: 0,
  checkSerial: 0,
  keepTimer: 0,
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

async function get(path) {
  try {
    return await answerOf(await fetch(path));
  } catch {
    return { status: 0, body: { error: NO_SERVER } };
  }
}

function status(text, isError = false) {
  const line = $('#status');
  line.textContent = text;
  line.classList.toggle('error', isError);
}

// A question in the action bar, with a button for each answer: [text,
// action] pairs; the last answer only closes it.  One at a time: a new
// one replaces the one shown.
function decide(text, choices) {
  const box = $('#decision');
  $('#decision-text').textContent = text;
  const buttons = choices.map(([label, action], k) => {
    const button = element('button', { type: 'button', class: k === 0 ? 'primary' : '', text: label });
    button.addEventListener('click', () => { closeDecision(); if (action) action(); });
    return button;
  });
  $('.choices', box).replaceChildren(...buttons);
  box.hidden = false;
  buttons[0].focus();
}

function closeDecision() {
  $('#decision').hidden = true;
  $('.choices', $('#decision')).replaceChildren();
}

// ---- the form ---------------------------------------------------------

function characterOf(index) {
  return page.tables.characters[index] || page.tables.characters[0];
}

function styleName(index) {
  for (const c of page.tables.characters) {
    const found = c.styles.find((s) => s.index === Number(index));
    if (found) return found.name;
  }
  return String(index);
}

function lineName(index) {
  return page.tables.skill_lines[index].name;
}

// A setting as the player names it: "INT目標値", "キャラクターレベル".
function labelOf(key) {
  for (const [start, column] of Object.entries(STAT_COLUMNS)) {
    const stat = page.tables.stats.find((s) => key === start + s.key);
    if (stat) return stat.name + column;
  }
  return (LABELS[key] || key).replace(/ \(.*\)$/, '');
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

function formatTitle(name) {
  const format = page.tables.log_formats.find((f) => f.name === name);
  return format ? format.title : name;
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

// Each field of a stat's row is named by the stat and its column, since a
// screen reader reads the field alone.
function fillStatRows() {
  const rows = $('#stat-rows');
  page.tables.stats.forEach((stat, s) => {
    const swatch = element('span', { 'aria-hidden': 'true' });
    swatch.style.background = STAT_COLOURS[s];
    const cell = (start, attributes) =>
      element('td', {}, [numberInput(start + stat.key, Object.assign({ 'aria-label': labelOf(start + stat.key) }, attributes))]);
    rows.append(element('tr', { 'data-notes': '', 'data-stat': stat.key }, [
      element('th', { class: 'stat-name', scope: 'row' }, [swatch, stat.name]),
      cell('stat_min_', { min: 0, max: 255, step: 1 }),
      cell('stat_max_', { min: 0, max: 255, step: 1 }),
      cell('stat_wei_', { min: 0, step: 1 }),
      element('td', {}, [element('label', { class: 'tap' }, [
        element('input', { type: 'checkbox', 'data-multi': 'ignored_stat', value: stat.key,
                           'aria-label': `${stat.name} にはポイントを振らない` })])]),
      element('td', { class: 'row-notes' }),
    ]));
    const initial = element('label', { 'data-notes': '' }, [stat.name, numberInput(`init_stat_${stat.key}`,
      { min: 0, max: 255, step: 1, 'aria-label': labelOf(`init_stat_${stat.key}`) })]);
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
      box.closest('.boxes label')?.classList.toggle('checked', box.checked);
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

// The start state's fields count only with "いまの状態から始める": without
// it they are disabled, which also takes them out of the tab order.  Their
// values are still sent, as a settings file keeps them.
function showInitialState() {
  const off = !$('#init-use').checked;
  $('#initial-fields').classList.toggle('off', off);
  for (const input of $$('#initial-fields input, #initial-fields select')) input.disabled = off;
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

// The form's lines read back: {key: [value, …]} for every key of the form,
// empty for a field left empty or a box left unchecked.
function valuesOfLines(lines) {
  const values = {};
  for (const entry of page.keys) values[entry.key] = [];
  for (const line of lines.split('\n')) {
    const [key, ...rest] = line.trim().split(/\s+/);
    if (key && values[key] && rest.length) values[key].push(rest.join(' '));
  }
  return values;
}

function logBlob() {
  return blobOf(page.log.bytes);
}

// What the server reads: the lines alone, or with the log to start from.
function settingsBody(lines = settingsLines()) {
  if (!page.log) return lines;
  const form = new FormData();
  form.append('settings', lines);
  form.append('log', logBlob(), page.log.name);
  form.append('format', page.log.format);
  return form;
}

// The form as it can be put back: its lines and the log it starts from.
function formState() {
  return { lines: settingsLines(), log: page.log ? Object.assign({}, page.log) : null };
}

function restoreForm(state) {
  applyValues(valuesOfLines(state.lines));
  page.log = state.log ? Object.assign({}, state.log) : null;
  showLog();
  keepFormSoon();
  scheduleCheck();
}

// The form is kept as the player leaves it, a little after each change.
function keepFormSoon() {
  clearTimeout(page.keepTimer);
  page.keepTimer = setTimeout(() => keepForm(formState()), 200);
}

// ---- messages next to their fields --------------------------------------

function clearNotes() {
  $$('.msg').forEach((m) => m.remove());
  $$('.is-error, .is-warned').forEach((i) => i.classList.remove('is-error', 'is-warned'));
  for (const field of $$('[aria-invalid], [aria-describedby]')) {
    field.removeAttribute('aria-invalid');
    field.removeAttribute('aria-describedby');
  }
  $('#general-notes').hidden = true;
}

// The key of a diagnostic is what a file's line began with: any bytes.
function fieldOf(key) {
  const quoted = CSS.escape(key);
  return $(`[data-key="${quoted}"]`) || $(`[data-multi="${quoted}"]`) ||
         (key.startsWith('import_') ? $('#log-notes') : null);
}

let noteSerial = 0;

// A message next to the field it concerns, tied to it for assistive
// technology: an error marks the field invalid, and the field is described
// by its messages.
function note(key, text, kind, where) {
  const message = element('p', { class: `msg ${kind}`, id: `note-${++noteSerial}`, 'data-text': text, text });
  if (where) message.append(element('span', { class: 'where', text: where }));
  const field = key ? fieldOf(key) : null;
  if (!field) {
    $('#general-notes').hidden = false;
    $('#general-notes').append(message);
    return message;
  }
  if (field.matches('input, select')) {
    field.classList.add(kind === 'error' ? 'is-error' : 'is-warned');
    if (kind === 'error') field.setAttribute('aria-invalid', 'true');
    const described = field.getAttribute('aria-describedby');
    field.setAttribute('aria-describedby', described ? `${described} ${message.id}` : message.id);
  }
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
// target above its maximum, say) is shown once.  The server sends at most
// as many as the command line prints (30) with their total; past the
// first few, those without a field of their own are folded away.
const WARNINGS_OPEN = 5;

function showDiagnostics(list, total = (list || []).length) {
  const shown = new Set($$('.msg').map((m) => m.dataset.text));
  let general = 0;
  for (const d of list || []) {
    if (shown.has(d.text)) continue;
    const message = note(d.key, d.text, 'warn', whereOf(d));
    if (message.parentElement.id === 'general-notes' && ++general > WARNINGS_OPEN) foldWarning(message);
  }
  if (total > (list || []).length) {
    const more = note('', `ほかに ${total - list.length} 件の指摘があります (表示は ${list.length} 件まで)`, 'warn');
    if (general > WARNINGS_OPEN) foldWarning(more);
  }
}

function foldWarning(message) {
  const notes = $('#general-notes');
  let fold = $('details.fold', notes);
  if (!fold) {
    fold = element('details', { class: 'fold' }, [element('summary')]);
    notes.append(fold);
  }
  fold.append(message);
  $('summary', fold).textContent = `ほかの指摘 (${$$('.msg', fold).length} 件) を表示`;
}

function refusalText(refusal) {
  return refusal.message + (refusal.accepted ? ` (使える値: ${refusal.accepted})` : '');
}

// Every refused setting at its field; the first is the one the command
// line would print.
function showRefusals(body) {
  const refusals = body.refusals && body.refusals.length ? body.refusals : [body.refusal];
  return refusals.map((r) => note(r.key, refusalText(r), 'error'));
}

// The settings are checked as they are edited, by the same reader and
// validation as a run: mistakes show before a search is started.
function scheduleCheck() {
  clearTimeout(page.checkTimer);
  page.checkTimer = setTimeout(check, 350);
}

// A check asked for now replaces one scheduled: that one would clear what
// was told with this one (a file's warnings).
async function check() {
  clearTimeout(page.checkTimer);
  const serial = ++page.checkSerial;
  const { status: code, body } = await post('/api/check', settingsBody());
  if (code === 0) status(body.error, true);
  if (serial !== page.checkSerial || code !== 200) return;
  clearNotes();
  noteUnreadable(unreadableFields());
  showDiagnostics(body.diagnostics, body.diagnostics_total);
  showPlanNotes(body.notes);
  if (body.refusal) showRefusals(body);
  showLogMismatch();
  showOrigin();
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
  const values = body.values;
  page.log = { name, format: body.format, chosen: $('#log-format').value, chara: values.chara[0],
               style: values.style[0], bands: body.bands, continuation: body.continuation, bytes: await bytesOf(log) };
  applyValues(values);
  showLog();
  keepFormSoon();
  status('ログの育成計画から探索を始めます。キャラクター、レベル、目標値はログの値にしました。');
  await check();
}

function showLog() {
  $('#log-info').hidden = !page.log;
  $('#log-notes').replaceChildren();
  offerContinuation();
  if (!page.log) return;
  $('#log-format').value = page.log.chosen;
  $('#log-name').textContent =
    `${page.log.name} — ${formatTitle(page.log.format)} 形式、${page.log.bands} 行の育成計画を読み込みました`;
}

// Told next to the drop area, where the player looks, with the log kept
// (if any) named.
function refuseLog(name, why) {
  const kept = page.log ? ` (${page.log.name} から始めるままです)` : '';
  if (page.log) $('#log-format').value = page.log.chosen;
  $('#log-notes').replaceChildren(element('p', { class: 'msg error', text: `${name}: ${why}${kept}` }));
  status(`${name} を育成ログとして読めませんでした。`, true);
}

// Another format chosen for the log loaded reads it again in that format.
function rereadLog() {
  if (page.log) loadLog(logBlob(), page.log.name);
}

function removeLog() {
  page.log = null;
  $('#init-from-import').checked = false;
  $('#history').hidden = true;
  showLog();
  keepFormSoon();
  scheduleCheck();
}

// A log planned from belongs to a character and style: another one chosen
// in the form would plan the log's levels for someone else.
function logMismatch() {
  if (!page.log) return '';
  if ($('#chara').value === page.log.chara && $('#style').value === page.log.style) return '';
  return `読み込んだログ ${page.log.name} は ${characterOf(Number(page.log.chara)).name} (${styleName(page.log.style)}) ` +
         `のものですが、いまの選択は ${characterOf(Number($('#chara').value)).name} (${styleName($('#style').value)}) です。`;
}

function showLogMismatch() {
  const mismatch = logMismatch();
  $$('#log-notes .msg.mismatch').forEach((m) => m.remove());
  if (mismatch) $('#log-notes').append(element('p', { class: 'msg warn mismatch', text: mismatch }));
}

function chooseLogCharacter() {
  setField('chara', [page.log.chara]);
  fillStyles();
  fillSkillLines();
  setField('style', [page.log.style]);
  keepFormSoon();
  scheduleCheck();
}

// A settings file replaces the form's fields (the log loaded stays), which
// can be put back as they were; a file that is no settings file (a
// picture, a log) leaves the form as it is and says what it seems to be.
async function loadSettingsFile(file) {
  const form = new FormData();
  form.append('settings', file, file.name);
  const { status: code, body } = await post('/api/settings/read', form);
  if (code === 422 && body.looks_like) {
    refuseSettingsFile(file, body);
    return;
  }
  if (code !== 200) {
    status(body.error || `設定ファイルを読めませんでした (${code})`, true);
    return;
  }
  const before = formState();
  applyValues(Object.assign({}, page.defaults, body.values));
  keepFormSoon();
  await check();
  showDiagnostics(body.diagnostics, body.diagnostics_total);
  for (const r of body.refused) note(r.key, r.text, 'warn', whereOf(r));
  status(`${file.name} を読み込みました。`);
  decide(`${file.name} の設定をフォームに入れました。`, [
    ['読み込む前に戻す', () => { restoreForm(before); status(`${file.name} を読み込む前のフォームに戻しました。`); }],
    ['このままにする'],
  ]);
}

function refuseSettingsFile(file, body) {
  status(`${file.name} は設定ファイルではないため、読み込みませんでした (フォームはそのままです): ${body.looks_like}のようです。`, true);
  const choices = [['閉じる']];
  if (body.log_format) {
    choices.unshift(['育成ログとして読み込む', () => {
      $('#log-format').value = body.log_format;
      loadLog(file, file.name);
    }]);
  }
  decide(`${file.name} は${body.looks_like}のようです。`, choices);
}

// "ルシアン-Lv120-設定.cfg": the character and level of the form.
function formFileName(kind) {
  const level = $('[data-key="level"]').value.trim() || (page.defaults.level || [''])[0];
  return `${characterOf(Number($('#chara').value)).name}-Lv${level}-${kind}`;
}

function download(blob, name) {
  const link = element('a', { href: URL.createObjectURL(blob), download: name });
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

// A form planned from a log names the log: the command line reads it
// with its import key once the file is beside the log.
function saveSettings() {
  const unreadable = unreadableFields();
  if (unreadable.length) {
    clearNotes();
    noteUnreadable(unreadable);
    status('数として読めない欄があるため保存しませんでした。赤い欄を直してください。', true);
    return;
  }
  let text = '# Varnel for TalesWeaver の設定 (ページから保存)\n';
  if (page.log) {
    text += `# import_${page.log.format} ${page.log.name}\n`;
    text += `# (育成ログ ${page.log.name} から始める設定です。コマンドラインでは、ログをこのファイルと同じフォルダーに置き、上の行の # を消してください)\n`;
  }
  text += settingsLines();
  download(new Blob([text], { type: 'text/plain' }), formFileName('設定.cfg'));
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
  $('#history').textContent = `Lv 1〜${row.level} は ${page.log.name} の育成計画のとおりに育てた状態です (ステータスの小数は切り捨て)。`;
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
  status(`Lv ${last} の状態を初期状態に入れました。キャラクターレベルを決めて「探索開始」を押すと Lv ${last + 1} から計画します。`);
  formChanged();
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

// Start is pressed once: it stays disabled until the server has answered,
// and for as long as the search it started runs.
async function start() {
  if ($('#start').disabled) return;
  closeDecision();
  clearNotes();
  const unreadable = unreadableFields();
  if (unreadable.length) {
    noteUnreadable(unreadable);
    unreadable[0].focus();
    status('数として読めない欄があります。赤い欄を直してください。', true);
    return;
  }
  const mismatch = logMismatch();
  if (mismatch) {
    decide(`${mismatch} このまま始めますか?`, [
      ['ログを外して探索開始', () => { removeLog(); startSearch(); }],
      ['ログのキャラクターに戻す', chooseLogCharacter],
      ['ログのまま探索開始', startSearch],
      ['やめる'],
    ]);
    return;
  }
  await startSearch();
}

async function startSearch() {
  $('#start').disabled = true;
  status('探索を始めています…');
  keepForm(formState());
  const lines = settingsLines();
  const { status: code, body } = await post('/api/runs', settingsBody(lines));
  if (code !== 202) $('#start').disabled = false;
  if (code === 409 && body.running) {
    otherSearchRuns(body.running);
    return;
  }
  if (code === 422) {
    showDiagnostics(body.diagnostics, body.diagnostics_total);
    const shown = showRefusals(body);
    shown[0].scrollIntoView({ block: 'center', behavior: 'smooth' });
    const count = shown.length > 1 ? ` ${shown.length} つ` : '';
    status(`設定に受け付けられないものが${count}あります。赤い欄を直してください。`, true);
    return;
  }
  if (code !== 202) {
    status(body.error || `探索を始められませんでした (${code})`, true);
    return;
  }
  showDiagnostics(body.diagnostics, body.diagnostics_total);
  await follow(body.id);
  status(body.seed !== null ? `探索中です (乱数の種 ${body.seed})。` : '探索中です。');
}

// One search runs at a time.  A Start while another runs (from another
// tab, or before a reload) says which one it is and lets the player
// follow or stop it, rather than following it silently.
async function otherSearchRuns(id) {
  const { body } = await get(`/api/runs/${id}`);
  const what = body.character ? `${body.character} Lv${body.level} の探索` : '別の探索';
  status(`${what}が実行中のため、始めませんでした。探索は同時に 1 つだけです。`, true);
  decide(`${what}が実行中です (別のタブか、このページを読み込み直す前に始めたもの)。`, [
    ['その探索の様子を見る', () => followRunning(id)],
    ['その探索を止める', () => stopOther(id)],
    ['閉じる'],
  ]);
}

async function stopOther(id) {
  const { status: code, body } = await post(`/api/runs/${id}/stop`, '');
  if (code === 0) status(body.error, true);
  else status('実行中の探索を止めました。止まったら「探索開始」で始められます。');
}

// A search started elsewhere (another tab, or this one before a reload):
// its progress is shown and "停止" stops it.
async function followRunning(id) {
  await follow(id);
  status('実行中の探索があります (別のタブか、再読み込みの前に始めたもの)。その様子を表示しています。「停止」で止められます。');
  $('#progress').scrollIntoView({ block: 'start' });
}

async function follow(id) {
  if (page.events) page.events.close();
  page.run = id;
  page.points = [];
  page.lastProgress = null;
  $('#progress').hidden = false;
  $('#start').disabled = true;
  $('#stop').disabled = false;
  // The plan shown before stays, named for what it is, until this one ends.
  if ($('#result').dataset.run !== String(id)) $('#result h2').textContent = '前回の結果';
  showProgress(0);
  for (const figure of $$('.figures dd')) figure.textContent = '-';
  drawChart();
  page.events = new EventSource(`/api/runs/${id}/events`);
  page.events.addEventListener('progress', (e) => progress(JSON.parse(e.data)));
  page.events.addEventListener('polish', (e) => polish(JSON.parse(e.data)));
  page.events.addEventListener('done', (e) => done(JSON.parse(e.data)));
  page.events.addEventListener('failed', (e) => failed(JSON.parse(e.data)));
  page.events.onerror = () => connectionLost(page.events);
  page.showing = showSearch(id);
  await page.showing;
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

function showProgress(percent) {
  $('#bar').style.width = `${percent.toFixed(1)}%`;
  $('#meter').setAttribute('aria-valuenow', Math.round(percent));
}

function progress(p) {
  const done = p.trial * p.generations + p.generation + 1;
  const planned = p.trials * p.generations;
  showProgress(100 * done / planned);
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

async function done(summary) {
  page.events.close();
  page.events = null;
  $('#stop').disabled = true;
  $('#start').disabled = false;
  if (!summary.stopped_by) showProgress(100);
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
  if (!summary.searched) status('読み込んだ育成計画を評価しました。');
  else status(summary.stopped_by ? stoppedBy(summary) + '。それまでに見つかった最良の育成計画です。' : '探索が終わりました。');
  const id = page.run;
  await page.showing;
  await showSearch(id);
  await keepResult(id, page.shown, summary);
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
  const { status: code, body } = await get(`/api/runs/${id}`);
  if (code !== 200 || !body.summary) return;
  page.run = id;
  await showSearch(id, body);
  showResult(id, body.summary, false);
  keepResult(id, page.shown, body.summary);
  status('準備ができました。前回の探索の結果を下に表示しています。');
}

// ---- the search shown and the form ------------------------------------------

// The search the page shows, running or finished, with what made it: its
// lines, and the bytes of the log it started from.
async function showSearch(id, state) {
  if (!state) state = (await get(`/api/runs/${id}`)).body;
  if (!state || state.id !== id) return;
  const shown = { id, state, logBytes: null };
  if (state.log) {
    const response = await fetch(`/api/runs/${id}/log`).catch(() => null);
    if (response && response.ok) shown.logBytes = await bytesOf(await response.blob());
  }
  if (page.run !== id) return;
  page.shown = shown;
  showOrigin();
}

// The lines of a settings text as a sorted list, comments and blanks left
// out: the same settings in any order are the same.
function sortedLines(text) {
  return text.split('\n').map((l) => l.trim()).filter((l) => l && !l.startsWith('#')).sort();
}

// The settings the form and the search shown differ in, as the player
// names them; "育成ログ" when they start from different logs.
function differences(shown) {
  const form = valuesOfLines(settingsLines());
  const made = valuesOfLines(shown.state.lines);
  const keys = page.keys.map((k) => k.key).filter((k) => form[k].join('\n') !== made[k].join('\n'));
  const names = keys.map(labelOf);
  const logOf = (log, bytes) => (log ? `${log.name}\n${bytes}` : '');
  if (logOf(page.log, page.log && page.log.bytes) !== logOf(shown.state.log, shown.logBytes)) names.unshift('育成ログ');
  return names;
}

// Says plainly whether the search shown was made by the form's settings;
// when not, which settings differ and a button that puts the search's
// settings into the form.
function showOrigin() {
  const shown = page.shown;
  const box = $('#shown-origin');
  if (!shown || shown.id !== page.run) { box.hidden = true; return; }
  const what = `${shown.state.running ? '実行中' : '表示中'}の探索 (${shown.state.character} Lv${shown.state.level})`;
  const differ = differences(shown);
  box.hidden = false;
  box.classList.toggle('differs', differ.length > 0);
  $('#take-settings').hidden = differ.length === 0;
  const listed = differ.slice(0, 6).join('、') + (differ.length > 6 ? ` ほか ${differ.length - 6} 項目` : '');
  $('#shown-origin-text').textContent = differ.length === 0
    ? `${what}は、いまのフォームの設定で行ったものです。`
    : `${what}は、いまのフォームの設定で行ったものではありません。違う設定: ${listed}。`;
}

async function takeSettings() {
  const shown = page.shown;
  if (!shown) return;
  const before = formState();
  const log = shown.state.log && shown.logBytes !== null
    ? Object.assign({}, shown.state.log, { chosen: shown.state.log.format, bytes: shown.logBytes }) : null;
  if (log) Object.assign(log, await logIdentity(log));
  restoreForm({ lines: shown.state.lines, log });
  status('表示中の探索の設定をフォームに入れました。');
  decide('表示中の探索の設定をフォームに入れました。', [
    ['入れる前に戻す', () => { restoreForm(before); status('フォームを元に戻しました。'); }],
    ['このままにする'],
  ]);
}

// What the server reads of a log: its character, style, bands and the
// states it can be continued from.
async function logIdentity(log) {
  const form = new FormData();
  form.append('log', blobOf(log.bytes), log.name);
  form.append('format', log.format);
  const { status: code, body } = await post('/api/log/read', form);
  return code === 200
    ? { chara: body.values.chara[0], style: body.values.style[0], bands: body.bands, continuation: body.continuation } : {};
}

// The plan at a glance: its bands, its switches and the targets it
// misses.
function glanceText(summary) {
  const parts = [];
  if (summary.bands !== undefined) parts.push(`帯 ${summary.bands}`);
  if (summary.switches) {
    parts.push(`系統の切り替え ${summary.switches.skill_line} 回`, `ステータスの切り替え ${summary.switches.stat} 回`);
  }
  if (summary.missed) {
    parts.push(summary.missed.length
      ? `届かない目標値: ${summary.missed.map((m) => `${m.name} (あと ${m.shortfall})`).join('、')}`
      : '目標をすべて達成');
  }
  return parts.join('・');
}

function planGlance(summary) {
  return element('span', { class: 'glance', text: glanceText(summary) });
}

function showResult(id, summary, scroll = true) {
  const base = `/api/runs/${id}`;
  const parts = ['スコア ', element('strong', { text: summary.score.toLocaleString() })];
  if (summary.searched) {
    parts.push(` — ${summary.generations_run.toLocaleString()} 世代、${seconds(summary.elapsed_ms)}`);
    if (summary.stopped_by) parts.push(`、${stoppedBy(summary)}`);
  } else {
    parts.push(' — 読み込んだ育成計画をそのまま評価しました');
  }
  $('#result-summary').replaceChildren(...parts, element('br'), planGlance(summary));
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
  $('#result h2').textContent = '結果';
  $('#result').hidden = false;
  if (scroll) $('#result').scrollIntoView({ behavior: 'smooth', block: 'start' });
}

// ---- start-up -------------------------------------------------------------

// Enter in a field does not start a search: only the Start button does.
function keepEnterFromStarting(form) {
  form.addEventListener('submit', (e) => e.preventDefault());
  form.addEventListener('keydown', (e) => {
    if (e.key === 'Enter' && e.target.matches('input:not([type="checkbox"]):not([type="file"]), select')) e.preventDefault();
  });
}

function formChanged() {
  keepFormSoon();
  scheduleCheck();
}

function bind() {
  const form = $('#settings');
  keepEnterFromStarting(form);
  // A file chosen is read by its own handler, which checks the form once
  // the file is in it: a check started here would clear what the file's
  // reading told.
  form.addEventListener('input', (e) => { if (e.target.type !== 'file' && e.target.id !== 'log-format') formChanged(); });
  form.addEventListener('change', (e) => {
    if (e.target.type === 'file') return;
    if (e.target.id === 'log-format') { rereadLog(); return; }
    if (e.target.id === 'chara') { fillStyles(); fillSkillLines(); }
    if (e.target.id === 'init-use') showInitialState();
    if (e.target.id === 'quality') chooseQuality();
    if (['ga_islands', 'opt_polish_deep'].includes(e.target.dataset.key)) showQuality();
    if (e.target.matches('.boxes input')) e.target.closest('label').classList.toggle('checked', e.target.checked);
    formChanged();
  });
  $('#start').addEventListener('click', start);
  $('#stop').addEventListener('click', stop);
  $('#take-settings').addEventListener('click', takeSettings);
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
  // A reload right after a change keeps it too.
  window.addEventListener('pagehide', () => keepForm(formState()));
  // A file dropped beside the drop area would make the browser open it in
  // place of the page (and the form with it).
  document.addEventListener('dragover', (e) => e.preventDefault());
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    if (!e.dataTransfer.files.length) return;
    const where = '育成ログは「育成ログから始める」の枠にドロップしてください。設定ファイルは「設定ファイルを読み込む」からです。';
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
  bindPlans();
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
  const kept = keptForm();
  if (kept) {
    applyValues(valuesOfLines(kept.lines));
    page.log = kept.log;
    showLog();
  }
  bind();
  showPlans();
  await check();
  status(kept ? '準備ができました。前回のフォームの内容を戻しました。' : '準備ができました。');
  const { body } = await get('/api/runs');
  if (body.running) followRunning(body.running);
  else if (body.last) showLast(body.last);
}

main();
