// What the page keeps in the browser (localStorage), so that a reload, a
// new tab or a closed browser loses none of the player's work: the form as
// it was left (with the log it starts from), and every plan a search found
// or a log evaluated, with the settings that made it.  Nothing leaves the
// machine: the page's server never sees this store.
'use strict';

const KEPT_FORM = 'varnel.form.v1';
const KEPT_PLANS = 'varnel.plans.v1';
const KEPT_SEEN = 'varnel.seen.v1';
// The plans kept once are remembered (by a fingerprint, the newest this
// many), so that a plan deleted is not kept again when the page shows the
// server's last result once more.
const SEEN_KEPT = 200;
// The plans kept: the newest first, at most this many and this many
// characters of text in all (a plan of 255 levels is about 10,000); the
// oldest go first.  localStorage holds some 5 million characters for the
// page's address.
const PLANS_KEPT = 30;
const PLANS_CHARACTERS = 1500000;

// A stored value, or `fallback` when there is none or it cannot be read
// (storage turned off, a value written by something else).
function readKept(key, fallback) {
  try {
    const text = localStorage.getItem(key);
    const value = text === null ? null : JSON.parse(text);
    return value === null || typeof value !== 'object' ? fallback : value;
  } catch {
    return fallback;
  }
}

// False when the browser refuses (storage full or turned off).
function writeKept(key, value) {
  try {
    localStorage.setItem(key, JSON.stringify(value));
    return true;
  } catch {
    return false;
  }
}

// A log's bytes as a string of one character per byte, which JSON keeps
// whatever the log's encoding (Shift_JIS, UTF-16), and back.
async function bytesOf(blob) {
  const bytes = new Uint8Array(await blob.arrayBuffer());
  let text = '';
  for (let at = 0; at < bytes.length; at += 8192) text += String.fromCharCode(...bytes.subarray(at, at + 8192));
  return text;
}

function blobOf(byteText) {
  return new Blob([Uint8Array.from(byteText, (c) => c.charCodeAt(0))]);
}

// ---- the form -------------------------------------------------------------

// {lines, log: {name, format, chosen, chara, style, bytes} or null}.
function keptForm() {
  const form = readKept(KEPT_FORM, null);
  return form && typeof form.lines === 'string' ? form : null;
}

function keepForm(form) {
  return writeKept(KEPT_FORM, form);
}

// ---- the plans --------------------------------------------------------------

function keptPlans() {
  const kept = readKept(KEPT_PLANS, { plans: [] });
  return Array.isArray(kept.plans) ? kept.plans.filter((p) => p && p.id && p.log && typeof p.log.text === 'string') : [];
}

// The log a continued plan goes on from, {name, format, bytes}; null for
// a plan that stands on its own (or a history that cannot be read).
function historyOf(plan) {
  const h = plan.history;
  return h && typeof h.bytes === 'string' && typeof h.name === 'string' && typeof h.format === 'string' ? h : null;
}

function planCharacters(plan) {
  const history = historyOf(plan);
  return plan.log.text.length + (plan.lines || '').length + (plan.settings || '').length +
         (history ? history.bytes.length : 0) + 400;
}

// The newest plans that fit both bounds.
function boundedPlans(plans) {
  const kept = [];
  let characters = 0;
  for (const plan of plans) {
    characters += planCharacters(plan);
    if (kept.length === PLANS_KEPT || characters > PLANS_CHARACTERS) break;
    kept.push(plan);
  }
  return kept;
}

// Writes the plans, dropping the oldest while the browser has no room;
// the plans as kept (null when not even the newest fits).
function writePlans(plans) {
  let kept = boundedPlans(plans);
  while (kept.length > 0 && !writeKept(KEPT_PLANS, { plans: kept })) kept = kept.slice(0, -1);
  return kept.length > 0 || plans.length === 0 ? kept : null;
}

// The same plan under the same settings is kept once (two tabs that
// follow one search both see its end).
function samePlan(a, b) {
  const road = (plan) => (historyOf(plan) ? historyOf(plan).bytes : '');
  return a.log.text === b.log.text && a.lines === b.lines && a.kind === b.kind && road(a) === road(b);
}

// Keeps a plan as the newest; what is kept then, or null when it could not
// be (the browser's storage is full or turned off).
function keepPlan(plan) {
  const others = keptPlans().filter((p) => !samePlan(p, plan));
  return writePlans([plan, ...others]);
}

// FNV-1a of what makes a plan the same plan, in 32 bits.
function fingerprint(plan) {
  let hash = 0x811c9dc5;
  for (const c of `${plan.kind}\n${plan.lines}\n${plan.log.text}`) hash = Math.imul(hash ^ c.charCodeAt(0), 0x01000193) >>> 0;
  return hash.toString(36);
}

// Keeps a plan found or evaluated, unless it was kept before (and maybe
// deleted since): true when it is kept now, false when it was seen, null
// when the browser has no room.
function keepNewPlan(plan) {
  const seen = readKept(KEPT_SEEN, { seen: [] });
  const list = Array.isArray(seen.seen) ? seen.seen : [];
  const print = fingerprint(plan);
  if (list.includes(print)) return false;
  if (!keepPlan(plan)) return null;
  writeKept(KEPT_SEEN, { seen: [print, ...list].slice(0, SEEN_KEPT) });
  return true;
}

function changePlan(id, change) {
  return writePlans(keptPlans().map((p) => (p.id === id ? Object.assign({}, p, change) : p)));
}

function dropPlan(id) {
  return writePlans(keptPlans().filter((p) => p.id !== id));
}

// Another tab kept, renamed or deleted a plan.  (Each tab edits its own
// form; the form kept is the one edited last, for the next page opened.)
function watchPlans(onChange) {
  window.addEventListener('storage', (e) => {
    if (e.key === KEPT_PLANS) onChange();
  });
}
