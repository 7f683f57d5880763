// The plans kept in the browser (kept.js), listed with the settings that
// made them: each can be renamed, deleted, its settings put into the
// form, and any two compared by the server's comparison (POST
// /api/compare, the engine of varnel --compare), shown as the comparison
// page.
'use strict';

const plans = {
  chosen: [],       // the ids of the plans to compare, A then B
  comparison: null, // the last comparison shown: {a, b, settings, body}
};

function planOf(id) {
  return keptPlans().find((p) => p.id === id);
}

function newPlanId() {
  return `${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 8)}`;
}

// A finished search (or a log evaluated) as a plan to keep: its report,
// which holds the whole plan and reads back as a log, and what made it.
async function keepResult(id, shown, summary) {
  if (!shown || shown.id !== id) return;
  const report = page.tables.log_formats.find((f) => f.native);
  const [text, settings] = await Promise.all([
    fetch(`/api/runs/${id}/${report.download}?encoding=utf8`).then((r) => (r.ok ? r.text() : null)),
    fetch(`/api/runs/${id}/settings`).then((r) => (r.ok ? r.text() : '')),
  ]).catch(() => [null, '']);
  if (text === null) return;
  const state = shown.state;
  const evaluated = !summary.searched;
  // A plan continued from a log keeps that log: its levels before the plan
  // are the road the comparison goes on from.
  const continued = summary.continued_from && state.log && shown.logBytes !== null;
  const road = continued ? ` (${state.log.name} の Lv ${summary.continued_from} から)` : '';
  const plan = {
    id: newPlanId(),
    name: `${state.character} Lv${state.level}${evaluated ? ` (${state.log ? state.log.name : 'ログ'} を評価)` : road}`,
    kind: evaluated ? 'evaluated' : 'search',
    at: Date.now(),
    character: state.character,
    level: state.level,
    score: summary.score,
    stopped: summary.stopped_by ? stoppedBy(summary) : '',
    glance: glanceText(summary),
    lines: state.lines,
    settings,
    from: state.log ? state.log.name : null,
    log: { format: report.name, text },
    history: continued ? { name: state.log.name, format: state.log.format, bytes: shown.logBytes } : null,
  };
  if (keepNewPlan(plan) === null) status('ブラウザーに保存する場所がないため、この育成計画は保存していません。', true);
  showPlans();
}

function when(time) {
  return new Date(time).toLocaleString('ja-JP', { month: 'numeric', day: 'numeric', hour: '2-digit', minute: '2-digit' });
}

function planButton(text, action, label) {
  const button = element('button', { type: 'button', class: 'small', text, 'aria-label': label });
  button.addEventListener('click', action);
  return button;
}

function planRow(plan) {
  const order = plans.chosen.indexOf(plan.id);
  const box = element('input', { type: 'checkbox', 'aria-label': `${plan.name} を比べる` });
  box.checked = order >= 0;
  box.addEventListener('change', () => choosePlan(plan.id, box.checked));
  const facts = [`スコア ${plan.score.toLocaleString()}`, plan.glance, plan.stopped, when(plan.at)].filter(Boolean).join('・');
  return element('li', { 'data-plan': plan.id, class: order >= 0 ? 'chosen' : '' }, [
    element('label', { class: 'tap pick' }, [box, element('span', { class: 'mark', text: order >= 0 ? 'AB'[order] : '' })]),
    element('div', { class: 'plan-text' }, [element('strong', { class: 'plan-name', text: plan.name }),
                                            element('small', { text: facts })]),
    element('div', { class: 'plan-buttons' }, [
      planButton('設定をフォームへ', () => planSettingsToForm(plan.id), `${plan.name} の設定をフォームへ`),
      planButton('名前を変える', () => renamePlan(plan.id), `${plan.name} の名前を変える`),
      planButton('削除', () => deletePlan(plan.id), `${plan.name} を削除`),
    ]),
  ]);
}

function showPlans() {
  const kept = keptPlans();
  plans.chosen = plans.chosen.filter((id) => kept.some((p) => p.id === id));
  $('#plan-list').replaceChildren(...kept.map(planRow));
  $('#plans-empty').hidden = kept.length > 0;
  showCompareBar();
}

function choosePlan(id, chosen) {
  plans.chosen = plans.chosen.filter((p) => p !== id);
  if (chosen) plans.chosen.push(id);
  // A third choice replaces the first: A and B are the last two chosen.
  if (plans.chosen.length > 2) plans.chosen = plans.chosen.slice(-2);
  showPlans();
}

function showCompareBar() {
  const [a, b] = plans.chosen.map(planOf);
  $('#compare-bar').hidden = !a;
  if (!a) return;
  $('#compare-choice').textContent = b ? `A: ${a.name} ／ B: ${b.name}` : `A: ${a.name} ／ B: もう 1 つ選んでください`;
  $('#compare').disabled = !b;
  $('#compare-swap').disabled = !b;
}

// A name the player gives, in place of the row's name.
function renamePlan(id) {
  const plan = planOf(id);
  const row = $(`li[data-plan="${CSS.escape(id)}"]`);
  if (!plan || !row) return;
  const input = element('input', { type: 'text', value: plan.name, maxlength: 80, 'aria-label': '育成計画の新しい名前' });
  const save = () => {
    const name = input.value.trim();
    if (name && !changePlan(id, { name })) status('ブラウザーに保存できませんでした。', true);
    showPlans();
  };
  input.addEventListener('keydown', (e) => {
    if (e.key === 'Enter') { e.preventDefault(); save(); }
    if (e.key === 'Escape') showPlans();
  });
  input.addEventListener('blur', save);
  $('.plan-name', row).replaceWith(input);
  input.focus();
  input.select();
}

function deletePlan(id) {
  const plan = planOf(id);
  if (!plan) return;
  dropPlan(id);
  showPlans();
  status(`${plan.name} を削除しました。`);
  decide(`保存した育成計画 ${plan.name} を削除しました。`, [
    ['削除を取り消す', () => { keepPlan(plan); showPlans(); status(`${plan.name} を戻しました。`); }],
    ['閉じる'],
  ]);
}

async function planSettingsToForm(id) {
  const plan = planOf(id);
  if (!plan) return;
  const before = formState();
  restoreForm({ lines: plan.lines, log: null });
  const from = plan.from ? ` (この探索は育成ログ ${plan.from} から始めたものです。ログはもう一度読み込んでください)` : '';
  status(`${plan.name} の設定をフォームに入れました。${from}`);
  decide(`${plan.name} の設定をフォームに入れました。`, [
    ['入れる前に戻す', () => { restoreForm(before); status('フォームを元に戻しました。'); }],
    ['このままにする'],
  ]);
}

// ---- comparing two plans -----------------------------------------------------

// The settings each plan is scored under: one plan's for both (as
// varnel --compare scores both under the settings given), each its own,
// or the form's.
function comparisonSettings(a, b) {
  switch ($('#compare-settings').value) {
  case 'b': return { settings: b.lines };
  case 'own': return { settings: a.lines, settings_b: b.lines };
  case 'form': return { settings: settingsLines() };
  default: return { settings: a.lines };
  }
}

// A plan as the comparison reads it: the log, named as the player named
// the plan.
function planFile(plan) {
  return new File([plan.log.text], `${plan.name.replace(/[\\/:*?"<>|]/g, '_')}.txt`, { type: 'text/plain' });
}

function historyFile(history) {
  return new File([blobOf(history.bytes)], history.name, { type: 'text/plain' });
}

// The log a continued plan goes on from, as --history gives it on the
// command line: the one both continue, or each its own (history_b) when
// they continue different logs.
function historyParts(a, b) {
  const [ofA, ofB] = [historyOf(a), historyOf(b)];
  const first = ofA || ofB;
  if (!first) return {};
  const parts = { history: historyFile(first), format_history: first.format };
  if (ofA && ofB && (ofA.bytes !== ofB.bytes || ofA.format !== ofB.format)) {
    Object.assign(parts, { history_b: historyFile(ofB), format_history_b: ofB.format });
  }
  return parts;
}

function comparisonParts(a, b) {
  return Object.assign({ log_a: planFile(a), format_a: a.log.format, log_b: planFile(b), format_b: b.log.format },
                       comparisonSettings(a, b), historyParts(a, b));
}

function comparisonForm(parts) {
  const form = new FormData();
  for (const [name, value] of Object.entries(parts)) form.append(name, value);
  return form;
}

async function compare() {
  const [a, b] = plans.chosen.map(planOf);
  if (!a || !b) return;
  // One character's settings would score the other's plan as a plan of
  // the first character, and a log's settings its continuation as a plan
  // from level 1: plans of two characters, and a plan with a continuation
  // of a log, keep their own.
  const another = a.character !== b.character;
  const continuation = !historyOf(a) !== !historyOf(b);
  const own = (another || continuation) && $('#compare-settings').value !== 'own';
  if (own) $('#compare-settings').value = 'own';
  const parts = comparisonParts(a, b);
  $('#compare').disabled = true;
  status('比べています…');
  const { status: code, body } = await post('/api/compare', comparisonForm(parts));
  $('#compare').disabled = false;
  if (code !== 200) {
    const plan = body.plan ? `${body.plan} (${body.plan === 'A' ? a.name : b.name}): ` : '';
    status(`比べられませんでした。${plan}${body.refusal ? refusalText(body.refusal) : body.error || code}`, true);
    return;
  }
  plans.comparison = { a, b, parts, body };
  showComparison();
  const why = another ? 'キャラクターが違うため' : '一方がログの続きのため';
  status(`${a.name} と ${b.name} を比べました。${own ? `${why}、それぞれを作った設定でスコアを出しました。` : ''}`);
}

function signed(n) {
  return `${n > 0 ? '+' : n < 0 ? '−' : '±'}${Math.abs(n).toLocaleString()}`;
}

function choiceText(choice) {
  return choice ? `${choice.xien.name} ${choice.stat.name}` : 'なし';
}

function comparisonSummary({ a, b, body }) {
  const c = body.comparison;
  const score = c.score;
  const lines = [`A ${a.name}: スコア ${score.a.total.toLocaleString()} ／ B ${b.name}: スコア ${score.b.total.toLocaleString()} ` +
                 `(B − A: ${signed(score.difference.total)})`];
  for (const entry of c.plans) {
    if (entry.continues) lines.push(`${entry.label} ${entry.label === 'A' ? a.name : b.name} は ${entry.continues.text}。`);
  }
  const first = c.first_difference;
  lines.push(first ? `最初に違うのは Lv${first.level} (A: ${choiceText(first.a)}、B: ${choiceText(first.b)})。`
                   : '2 つの育成計画はどのレベルでも同じ系統とステータスを選んでいます。');
  if (c.settings_differences.length) {
    lines.push(`スコアを出した設定が違います: ${c.settings_differences.map((d) => `${d.name} (A ${d.a}、B ${d.b})`).join('、')}。`);
  }
  return lines;
}

function comparisonName(kind) {
  const plan = plans.comparison.body.comparison.plans[0].plan;
  return `${plan.character.name}-Lv${plan.level}-${kind}`;
}

// The comparison page is what the server answers the comparison's form
// with: the page shows it in its frame as the server sends it (with the
// server's own content policy), and saves it from the same answer.
function showComparison() {
  const lines = comparisonSummary(plans.comparison);
  $('#comparison-summary').replaceChildren(...lines.flatMap((l, k) => (k ? [element('br'), l] : [l])));
  const html = element('button', { type: 'button', class: 'small', text: '比較のページ (HTML) を保存' });
  html.addEventListener('click', saveComparisonPage);
  const json = element('button', { type: 'button', class: 'small', text: '比較の JSON を保存' });
  json.addEventListener('click', () => download(
    new Blob([JSON.stringify(plans.comparison.body.comparison, null, 2)], { type: 'application/json' }),
    comparisonName('比較.json')));
  $('#comparison-downloads').replaceChildren(html, json);
  const form = $('#comparison-form');
  form.action = '/api/compare?view=page';
  form.replaceChildren(...Object.entries(plans.comparison.parts).map(([name, value]) => formField(name, value)));
  const frame = $('#comparison-frame');
  frame.onload = () => {
    const doc = frame.contentDocument;
    if (doc && doc.documentElement) frame.style.height = `${doc.documentElement.scrollHeight + 20}px`;
    frame.dataset.shown = plans.comparison.a.id + plans.comparison.b.id;
  };
  $('#comparison').hidden = false;
  form.submit();
  $('#comparison').scrollIntoView({ behavior: 'smooth', block: 'start' });
}

// A part of the comparison's form: a text, or a file set as a file
// input's choice.
function formField(name, value) {
  if (!(value instanceof File)) return element('input', { type: 'hidden', name, value });
  const input = element('input', { type: 'file', name });
  const files = new DataTransfer();
  files.items.add(value);
  input.files = files.files;
  return input;
}

async function saveComparisonPage() {
  const response = await fetch('/api/compare?view=page&download=1',
                               { method: 'POST', body: comparisonForm(plans.comparison.parts) }).catch(() => null);
  if (!response || !response.ok) {
    status('比較のページを保存できませんでした。', true);
    return;
  }
  download(await response.blob(), comparisonName('比較.html'));
}

function bindPlans() {
  $('#compare').addEventListener('click', compare);
  $('#compare-swap').addEventListener('click', () => { plans.chosen.reverse(); showPlans(); });
  watchPlans(showPlans);
}
