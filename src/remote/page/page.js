'use strict';
// The phone page: it shows the state the program sends over the socket and sends edits back.
// Each slider sends at most once every 200 ms while it moves ("drag": true) and once when it is
// let go; the program makes each drag one step of its edit history.

const SEND_INTERVAL_MS = 200;
const el = (id) => document.getElementById(id);
let socket = null;
let state = null;
// Sliders the user is moving: the state the program sends does not pull them back meanwhile.
const holding = new Set();

function send(message) {
  if (socket && socket.readyState === WebSocket.OPEN) socket.send(JSON.stringify(message));
}

function setStatus(text, kind) {
  const s = el('status');
  s.textContent = text;
  s.className = 'status ' + (kind || '');
}

// Wires a slider: `message(value, drag)` builds what it sends.
function throttledSlider(input, message) {
  let last = -Infinity;
  let timer = null;
  let pending = null;
  const flush = () => {
    timer = null;
    if (!pending) return;
    last = performance.now();
    send(message(pending.value, pending.drag));
    pending = null;
  };
  const queue = (drag) => {
    // A release replaces a move not yet sent, and stays a release.
    pending = { value: Number(input.value), drag: drag && !(pending && !pending.drag) };
    if (timer) return;
    // The page's monotonic clock: the wall clock can be set back or forward while a slider moves.
    const wait = last + SEND_INTERVAL_MS - performance.now();
    if (wait <= 0) flush(); else timer = setTimeout(flush, wait);
  };
  input.addEventListener('input', () => { holding.add(input); queue(true); });
  input.addEventListener('change', () => {
    queue(false);
    setTimeout(() => holding.delete(input), SEND_INTERVAL_MS * 2);
  });
}

function setSlider(input, value, limits) {
  if (limits) { input.min = limits[0]; input.max = limits[1]; }
  if (!holding.has(input)) input.value = value;
}

function setToggle(button, on) {
  button.classList.toggle('on', on);
  button.setAttribute('aria-pressed', on ? 'true' : 'false');
}

function formatDb(v) { return (v > 0 ? '+' : '') + v.toFixed(1) + ' dB'; }

function formatHz(f) { return f >= 1000 ? (f / 1000).toFixed(f % 1000 ? 1 : 0) + ' kHz' : f + ' Hz'; }

function fillSelect(select, labels, chosen) {
  if (select.options.length !== labels.length) {
    select.textContent = '';
    labels.forEach((label, i) => select.appendChild(new Option(label, String(i))));
  }
  labels.forEach((label, i) => { select.options[i].textContent = label; });
  if (document.activeElement !== select && chosen >= 0) select.value = String(chosen);
}

function drawCurve(points) {
  const svg = el('curve');
  const W = 360, H = 160, TOP = 15, BOTTOM = -24;
  const x = (f) => (Math.log10(f / 20) / Math.log10(1000)) * W;
  const y = (db) => ((TOP - Math.max(BOTTOM, Math.min(TOP, db))) / (TOP - BOTTOM)) * H;
  const ns = 'http://www.w3.org/2000/svg';
  svg.textContent = '';
  const line = (x1, y1, x2, y2, cls) => {
    const l = document.createElementNS(ns, 'line');
    l.setAttribute('x1', x1); l.setAttribute('y1', y1); l.setAttribute('x2', x2); l.setAttribute('y2', y2);
    l.setAttribute('class', cls);
    svg.appendChild(l);
  };
  const label = (tx, ty, text) => {
    const t = document.createElementNS(ns, 'text');
    t.setAttribute('x', tx); t.setAttribute('y', ty); t.textContent = text;
    svg.appendChild(t);
  };
  for (const f of [100, 1000, 10000]) { line(x(f), 0, x(f), H, 'grid'); label(x(f) + 2, H - 3, formatHz(f)); }
  for (const db of [12, -12]) { line(0, y(db), W, y(db), 'grid'); label(2, y(db) - 2, (db > 0 ? '+' : '') + db); }
  line(0, y(0), W, y(0), 'zero');
  if (!points.length) return;
  const path = document.createElementNS(ns, 'path');
  path.setAttribute('class', 'line');
  path.setAttribute('d', points.map(([f, db], i) => (i ? 'L' : 'M') + x(f).toFixed(1) + ' ' + y(db).toFixed(1)).join(''));
  svg.appendChild(path);
}

function buildBands(count) {
  const box = el('bands');
  if (box.children.length === count) return;
  box.textContent = '';
  for (let b = 0; b < count; ++b) {
    const row = document.createElement('div');
    row.className = 'band';
    row.innerHTML = '<div class="row"><span class="freq"></span><span class="value"></span></div>' +
                    '<input type="range" step="0.1">';
    const input = row.querySelector('input');
    input.id = 'band_gain_' + b;
    input.setAttribute('aria-label', 'Band ' + (b + 1) + ' gain');
    throttledSlider(input, (value, drag) => ({ op: 'band_gain', output: state.output, band: b, value, drag }));
    box.appendChild(row);
  }
}

function show(s) {
  state = s;
  setStatus(s.amplifier ? 'Connected' : 'No amplifier', s.amplifier ? 'ok' : 'bad');
  const L = s.limits;
  setSlider(el('main_volume'), s.main_volume, [0, L.main_volume_max]);
  el('main_volume_text').textContent = s.main_volume_text;
  setToggle(el('main_mute'), s.main_mute);
  fillSelect(el('scene'), s.scene_names.map((n, i) => (i + 1) + '  ' + (n || '—')), s.scene - 1);
  el('scene_current').textContent = s.scene > 0 ? 'Scene ' + s.scene : '';
  el('ab_swap').hidden = !s.ab_available;
  el('ab_swap').textContent = 'A/B swap' + (s.ab_playing ? ' (playing ' + s.ab_playing + ')' : '');
  fillSelect(el('output'), Array.from({ length: 10 }, (_, i) => 'CH' + (i + 1)), s.output);
  setSlider(el('output_gain'), s.output_gain, [L.output_gain_min, L.output_gain_max]);
  el('output_gain_text').textContent = formatDb(s.output_gain);
  setToggle(el('output_mute'), s.output_mute);
  setToggle(el('output_phase'), s.output_phase);
  buildBands(s.bands.length);
  s.bands.forEach((band, b) => {
    const row = el('bands').children[b];
    row.querySelector('.freq').textContent = (b + 1) + ' · ' + formatHz(band.freq);
    row.querySelector('.value').textContent = formatDb(band.gain);
    const input = row.querySelector('input');
    input.disabled = !band.editable;
    setSlider(input, band.gain, [L.band_gain_min, L.band_gain_max]);
  });
  drawCurve(s.curve);
  for (const id of ['main_volume', 'main_mute', 'scene', 'scene_load', 'ab_swap', 'output', 'output_gain',
                    'output_mute', 'output_phase']) {
    el(id).disabled = !s.amplifier;
  }
}

function showError(text) {
  const e = el('error');
  e.textContent = text;
  e.hidden = false;
  clearTimeout(showError.timer);
  showError.timer = setTimeout(() => { e.hidden = true; }, 4000);
}

function connect() {
  setStatus('Connecting…');
  socket = new WebSocket('ws://' + location.host + '/ws');
  socket.onmessage = (event) => {
    let m;
    try { m = JSON.parse(event.data); } catch (err) { return; }
    if (m.type === 'state') show(m);
    else if (m.type === 'error') showError(m.message);
  };
  socket.onclose = (event) => {
    socket = null;
    // 1008: no valid pairing (revoked, or the program restarted): only a new code helps.
    if (event.code === 1008) { setStatus('Not paired: reload to pair', 'bad'); return; }
    setStatus('Disconnected: retrying…', 'bad');
    setTimeout(connect, 2000);
  };
}

throttledSlider(el('main_volume'), (value, drag) => ({ op: 'main_volume', value, drag }));
throttledSlider(el('output_gain'), (value, drag) => ({ op: 'output_gain', output: state.output, value, drag }));
el('main_mute').addEventListener('click', () => send({ op: 'main_mute', on: !state.main_mute }));
el('output_mute').addEventListener('click', () => send({ op: 'output_mute', output: state.output, on: !state.output_mute }));
el('output_phase').addEventListener('click', () => send({ op: 'output_phase', output: state.output, on: !state.output_phase }));
el('scene_load').addEventListener('click', () => send({ op: 'scene_load', scene: Number(el('scene').value) + 1 }));
el('ab_swap').addEventListener('click', () => send({ op: 'ab_swap' }));
el('output').addEventListener('change', () => send({ op: 'focus', output: Number(el('output').value) }));
connect();
