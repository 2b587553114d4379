// The report page: reads the run data embedded in the page and draws it. Everything drawn from
// the data goes through esc() or textContent, never as markup. Scene headers render at once; a
// scene's heavy parts (timeline, log, diagrams, variables) render when it is open and near the
// viewport. Long lists (log lines, timeline lanes) render only the rows in view.
(function () {
  'use strict';

  const LEVELS = ['info', 'warning', 'error', 'exception'];
  const GROUP = {'failed': 0, 'bad input': 1, 'passed': 2, 'skipped': 3};
  const BADGE = {'failed': 'FAIL', 'bad input': 'ERROR', 'passed': 'PASS', 'skipped': 'SKIP'};
  const MANY_SCENES = 20;        // past this, passed and skipped scenes start closed
  const MACHINE_PAGE = 25;       // machine details shown per "show more"
  const LOG_ROW = 20, LANE_ROW = 22, LABEL_W = 220;
  const PRINT_ROWS = 2000;       // rows of a long list that a printout holds
  const PRINT_TRACK = 420;       // px of a timeline's track on a printed page

  const api = window.korvexReport = {data: null, lastRender: 0, readyAt: 0};
  const scenes = [];             // per scene, by run index: its data and what has been drawn of it
  const order = [];              // the same, in page order
  const NEAR = 300;              // px beyond the viewport within which a scene counts as near
  const $ = (id) => document.getElementById(id);
  const mark = () => { api.lastRender = performance.now(); };

  function esc(s) {
    return String(s).replace(/[&<>"']/g, (c) => ({'&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;'})[c]);
  }
  function plural(n, one, many) { return n + ' ' + (n === 1 ? one : (many || one + 's')); }
  function show(v) {
    if (v === undefined || v === null) return '—';
    return typeof v === 'string' ? v : JSON.stringify(v);
  }
  function secs(s) { return typeof s === 'number' ? s.toFixed(3) + ' s' : ''; }
  function arr(v) { return Array.isArray(v) ? v : []; }

  // Rich-text tags of log lines are dropped; <b> and <i> keep their meaning as bold and italic.
  const TAGS = /(<\/?(?:b|i|u|s|color|size)(?:=[^<>]*)?>)/i;
  function richText(text) {
    const parts = String(text).replace(/\r?\n/g, ' \u23ce ').split(TAGS);
    let out = '', bold = 0, ital = 0;
    for (let k = 0; k < parts.length; ++k) {
      const p = parts[k];
      if (k % 2) {
        const t = p.toLowerCase(), close = t[1] === '/';
        if (/^<\/?b>$/.test(t)) bold = Math.max(0, bold + (close ? -1 : 1));
        else if (/^<\/?i>$/.test(t)) ital = Math.max(0, ital + (close ? -1 : 1));
      } else if (p) {
        let h = esc(p);
        if (bold) h = '<b>' + h + '</b>';
        if (ital) h = '<i>' + h + '</i>';
        out += h;
      }
    }
    return out;
  }
  function plainText(text) {
    return String(text).split(TAGS).filter((p, k) => !(k % 2)).join('');
  }

  // A stable colour per state name, the same in the diagrams and the timeline.
  function stateColour(name) {
    let h = 2166136261;
    for (let k = 0; k < name.length; ++k) h = Math.imul(h ^ name.charCodeAt(k), 16777619);
    h >>>= 0;
    return 'hsl(' + (h % 360) + ',' + (55 + (h >>> 9) % 25) + '%,' + (68 + (h >>> 17) % 12) + '%)';
  }

  const measureCtx = document.createElement('canvas').getContext('2d');
  const widths = new Map();
  function textWidth(s, font) {
    const key = font + '|' + s;
    let w = widths.get(key);
    if (w === undefined) {
      measureCtx.font = font;
      w = measureCtx.measureText(s).width;
      if (widths.size < 50000) widths.set(key, w);
    }
    return w;
  }
  const FONT = 'system-ui, sans-serif';
  function clip(s, n) { return s.length > n ? s.slice(0, n - 1) + '\u2026' : s; }
  function machineLabel(m) { return m.path + '/' + m.name; }

  // ---- virtual list: a scroll box that holds only the rows in view ----
  function virtualList(box, rowHeight, renderRows) {
    const spacer = document.createElement('div'), win = document.createElement('div');
    spacer.className = 'spacer';
    win.className = 'window';
    spacer.appendChild(win);
    box.appendChild(spacer);
    const list = {count: 0, from: -1, to: -1, printing: false, spacer: spacer};
    let queued = false;
    // Rows [from, to) are drawn; a draw that finds the rows in view among them changes nothing.
    list.draw = function (force) {
      let from = 0, to = list.count;
      if (list.printing) to = Math.min(list.count, PRINT_ROWS);
      else if (list.from < 0 && force) {
        // The first draw forces no layout to measure the box; a frame later the box is measured.
        to = Math.min(list.count, 60);
        requestAnimationFrame(() => list.draw());
      } else {
        const top = box.scrollTop, view = box.clientHeight || 30 * rowHeight;
        const needFrom = Math.floor(top / rowHeight), needTo = Math.min(list.count, Math.ceil((top + view) / rowHeight));
        if (!force && list.from >= 0 && needFrom >= list.from && needTo <= list.to) return;
        from = Math.max(0, needFrom - 10);
        to = Math.min(list.count, needTo + 30);
      }
      list.from = from;
      list.to = to;
      spacer.style.height = ((list.printing ? to : list.count) * rowHeight) + 'px';
      win.style.top = (from * rowHeight) + 'px';
      win.innerHTML = renderRows(from, to);
      mark();
    };
    list.reset = function (count) {
      list.count = count;
      if (list.from >= 0) box.scrollTop = 0;
      list.draw(true);
    };
    list.scrollTo = function (row) { box.scrollTop = Math.max(0, row * rowHeight - rowHeight * 2); list.draw(); };
    box.addEventListener('scroll', () => {
      if (queued) return;
      queued = true;
      requestAnimationFrame(() => { queued = false; list.draw(); });
    });
    return list;
  }

  // ---- the page's first pass: summary and every scene's header ----
  function start() {
    let data;
    try {
      data = JSON.parse($('korvex-data').textContent);
    } catch (e) {
      $('summary').textContent = 'This page holds no report data (' + e.message + ').';
      finish();
      return;
    }
    api.data = data;
    const title = (data.title || 'korvex report') + (data.korvex ? ' \u00b7 korvex ' + data.korvex : '');
    document.title = title;
    $('title').textContent = title;
    const s = data.summary || {};
    $('summary').textContent = (s.passed || 0) + ' passed, ' + (s.failed || 0) + ' failed' +
      (s.bad_input ? ' (' + s.bad_input + ' bad input)' : '') + ', ' + (s.skipped || 0) + ' skipped; ' +
      secs(s.seconds || 0);

    const list = arr(data.scenes).map((sc, i) => ({sc: sc, i: i}));
    list.sort((a, b) => (GROUP[a.sc.outcome] ?? 4) - (GROUP[b.sc.outcome] ?? 4) || a.i - b.i);
    let html = '';
    for (const {sc, i} of list) {
      const open = GROUP[sc.outcome] <= 1 || list.length <= MANY_SCENES;
      scenes[i] = {sc: sc, i: i, open: open, rendered: false};
      html += sceneHeader(sc, i, open);
    }
    $('scenes').innerHTML = html || '<p class="empty">No scenes.</p>';

    // A scene coming near the viewport asks for a render pass; the pass renders open scenes in
    // page order while they are near, so a tall first body keeps the rest waiting.
    const observer = new IntersectionObserver((entries) => {
      if (entries.some((e) => e.isIntersecting)) renderSoon();
    }, {rootMargin: NEAR + 'px 0px'});
    for (const {i} of list) {
      const st = scenes[i];
      st.el = $('s' + i);
      st.body = st.el.querySelector('.body');
      order.push(st);
      observer.observe(st.el);
    }
    wireControls();
    applyFilter();
    // The first scene is at the top when the page opens: drawn now, it shares the first layout.
    if (order.length && order[0].open) renderBody(order[0]);
    if (s.live) startLive();
    finish();
  }
  function finish() {
    mark();
    api.readyAt = api.lastRender;
    document.documentElement.dataset.ready = '1';
  }

  function sceneHeader(sc, i, open) {
    const machines = arr(sc.machines), fails = arr(sc.failures);
    const exps = arr(sc.expectations), failed = exps.filter((e) => !e.passed).length;
    let facts = secs(sc.seconds);
    if (sc.frames !== null && sc.frames !== undefined) facts += ' \u00b7 ' + plural(sc.frames, 'frame');
    if (exps.length) facts += ' \u00b7 ' + exps.length + ' expectations' + (failed ? ', ' + failed + ' failed' : '');
    let h = '<section class="scene' + (open ? ' open' : '') + '" id="s' + i + '" data-index="' + i +
      '" data-scene="' + esc(sc.scene) + '" data-outcome="' + esc(sc.outcome) + '">' +
      '<header class="head"><button type="button" class="toggle" aria-expanded="' + open + '" title="open or close">' +
      '<span class="badge o-' + esc(String(sc.outcome).replace(' ', '-')) + '">' + esc(BADGE[sc.outcome] || sc.outcome) +
      '</span> <span class="path">' + esc(sc.scene) + '</span></button> <span class="facts">' + esc(facts) + '</span>';
    if (sc.note) h += '<p class="note">' + esc(sc.note) + '</p>';
    if (fails.length) h += '<ul class="failures">' + fails.map((f) => '<li>' + esc(f) + '</li>').join('') + '</ul>';
    if (machines.length) {
      h += '<div class="mlist"><span class="lbl">' + plural(machines.length, 'machine') + ':</span> ' +
        machines.map((m, k) => '<a class="m" href="#s' + i + '-m' + k + '" data-m="' + k + '" data-machine="' +
          esc(machineLabel(m)) + '">' + esc(machineLabel(m)) + '</a>').join(' ');
      if (sc.machines_omitted) h += ' <span class="omitted">and ' + plural(sc.machines_omitted, 'more machine') + ' not recorded</span>';
      h += '</div>';
    }
    return h + '</header><div class="body"></div></section>';
  }

  // ---- the top controls ----
  function applyFilter() {
    const q = $('scene-filter').value.trim().toLowerCase(), only = $('only-failures').checked;
    let shown = 0;
    for (const st of scenes) {
      const hit = (!q || String(st.sc.scene).toLowerCase().includes(q)) && (!only || GROUP[st.sc.outcome] <= 1);
      st.el.hidden = !hit;
      shown += hit;
    }
    $('shown').textContent = shown === scenes.length ? '' : 'showing ' + shown + ' of ' + scenes.length;
  }
  function setOpen(st, open) {
    st.open = open;
    st.el.classList.toggle('open', open);
    st.el.querySelector('.toggle').setAttribute('aria-expanded', open);
    if (open && !st.rendered) renderBody(st);
  }
  function sceneOf(node) {
    const el = node.closest('section.scene');
    return el ? scenes[+el.dataset.index] : null;
  }
  function wireControls() {
    $('scene-filter').addEventListener('input', applyFilter);
    $('only-failures').addEventListener('change', applyFilter);
    $('open-all').addEventListener('click', () => {
      // Opening everything renders only what comes near the viewport; the rest waits for scrolling.
      for (const st of scenes) {
        st.open = true;
        st.el.classList.add('open');
        st.el.querySelector('.toggle').setAttribute('aria-expanded', true);
      }
      renderSoon();
    });
    $('close-all').addEventListener('click', () => scenes.forEach((st) => setOpen(st, false)));
    document.addEventListener('click', onClick);
    document.addEventListener('mouseover', onHover);
    document.addEventListener('mouseout', (e) => { if (e.target.closest('.mark')) $('tip').hidden = true; });
    window.addEventListener('scroll', renderSoon, {passive: true});
    let resizeTimer = 0;
    window.addEventListener('resize', () => {
      clearTimeout(resizeTimer);
      resizeTimer = setTimeout(() => {
        trackWidth = 0;
        scenes.forEach((st) => st.timeline && drawTimelineFrame(st));
      }, 150);
    });
    window.addEventListener('beforeprint', () => printing(true));
    window.addEventListener('afterprint', () => printing(false));
  }
  let renderQueued = false;
  function renderSoon() {
    if (renderQueued) return;
    renderQueued = true;
    requestAnimationFrame(() => { renderQueued = false; renderNearby(); });
  }
  function renderNearby() {
    const limit = window.innerHeight + NEAR;
    for (const st of order) {
      if (!st.open || st.rendered || st.el.hidden) continue;
      const r = st.el.getBoundingClientRect();
      if (r.top >= limit) break;
      if (r.bottom > -NEAR) renderBody(st);
    }
  }
  // A printout holds every shown scene open, long lists up to PRINT_ROWS rows, and timelines as
  // wide as a portrait page leaves them; the screen's widths come back after printing.
  function printing(on) {
    trackWidth = on ? PRINT_TRACK : 0;
    for (const st of scenes) {
      if (on && !st.el.hidden) setOpen(st, true);
      for (const l of [st.log && st.log.list, st.timeline && st.timeline.list]) if (l) l.printing = on;
      if (st.log) st.log.list.draw(true);
      if (st.timeline) drawTimelineFrame(st);
    }
  }

  function onClick(e) {
    const t = e.target;
    const toggle = t.closest('.toggle');
    if (toggle) { const st = sceneOf(toggle); setOpen(st, !st.open); return; }
    const frameLink = t.closest('[data-frame]');
    if (frameLink) {
      e.preventDefault();
      const st = sceneOf(frameLink);
      setOpen(st, true);
      setCursor(st, +frameLink.dataset.frame, false);
      if (st.timeline) jumpTo(st.timeline.el);
      return;
    }
    const chip = t.closest('a.m, a.lane-label');
    if (chip) {
      e.preventDefault();
      const st = sceneOf(chip);
      setOpen(st, true);
      const el = showMachine(st, +chip.dataset.m);
      if (el) jumpTo(el);
      return;
    }
    const more = t.closest('.more-machines');
    if (more) { const st = sceneOf(more); drawMachinePage(st, st.machinesShown + MACHINE_PAGE); return; }
    const lanes = t.closest('.tl-track');
    if (lanes) {
      const st = sceneOf(lanes), tl = st.timeline;
      const x = e.clientX - lanes.getBoundingClientRect().left;
      setCursor(st, Math.max(0, Math.min(st.sc.frames - 1, Math.floor(x / tl.scale))), true);
    }
  }
  // Scenes that come near on the way draw and may push the target down: aim again once they have.
  function jumpTo(el) {
    el.scrollIntoView({block: 'start'});
    requestAnimationFrame(() => requestAnimationFrame(() => el.scrollIntoView({block: 'start'})));
  }
  function onHover(e) {
    const m = e.target.closest && e.target.closest('.mark');
    if (!m) return;
    const st = sceneOf(m), machine = st.sc.machines[+m.dataset.lane];
    const first = +m.dataset.e, n = +m.dataset.n, evs = machine.events;
    const lines = [];
    for (let k = first; k < first + Math.min(n, 8); ++k) {
      const ev = evs[k];
      lines.push(ev[1] + ' \u2014 ' + ev[2] + '\nfrom ' + (ev[3] || 'the runner') + '\nframe ' + ev[0]);
    }
    if (n > 8) lines.push('\u2026 and ' + (n - 8) + ' more events');
    const tip = $('tip');
    tip.textContent = machineLabel(machine) + '\n' + lines.join('\n\n');
    tip.hidden = false;
    const x = Math.min(e.clientX + 14, window.innerWidth - tip.offsetWidth - 8);
    const y = e.clientY + 14 + tip.offsetHeight > window.innerHeight ? e.clientY - tip.offsetHeight - 10 : e.clientY + 14;
    tip.style.left = Math.max(4, x) + 'px';
    tip.style.top = Math.max(4, y) + 'px';
  }

  // ---- a scene's heavy parts ----
  function renderBody(st) {
    st.rendered = true;
    const sc = st.sc, b = st.body;
    const exps = arr(sc.expectations).slice().sort((a, c) => (a.passed ? 1 : 0) - (c.passed ? 1 : 0));
    const hasFrames = typeof sc.frames === 'number' && sc.frames > 0;
    let h = '';
    if (exps.length) {
      h += '<h3>Expectations</h3><table class="exps"><thead><tr><th></th><th>expects</th><th>expected</th><th>got</th>' +
        '<th>frame</th><th>line</th></tr></thead><tbody>';
      for (const x of exps) {
        const fr = x.frame === null || x.frame === undefined ? '—'
          : hasFrames ? '<a href="#tl-s' + st.i + '" data-frame="' + esc(x.frame) + '">' + esc(x.frame) + '</a>' : esc(x.frame);
        h += '<tr class="expectation ' + (x.passed ? 'ok' : 'bad') + '" data-passed="' + !!x.passed + '"><td>' +
          (x.passed ? '\u2713' : '\u2717') + '</td><td>' + esc(x.expects || x.path || '') + '</td><td>' + esc(show(x.expected)) +
          '</td><td>' + esc(show(x.got)) + '</td><td>' + fr + '</td><td>' + esc(sc.scene + ':' + (x.line ?? '')) + '</td></tr>';
      }
      h += '</tbody></table>';
    }
    b.innerHTML = h;
    const machines = arr(sc.machines);
    if (hasFrames && machines.length) drawTimeline(st);
    if (arr(sc.log).length || sc.log_omitted) drawLog(st);
    if (machines.length) {
      const sec = document.createElement('div');
      sec.className = 'machines';
      sec.innerHTML = '<h3>Machines</h3>' + (machines.length > MACHINE_PAGE
        ? '<label class="mfilter">machine <input type="search" placeholder="filter by name"></label>' : '') +
        '<div class="mpage"></div>';
      b.appendChild(sec);
      st.machinesEl = sec.querySelector('.mpage');
      st.machineFilter = '';
      const f = sec.querySelector('.mfilter input');
      if (f) f.addEventListener('input', () => { st.machineFilter = f.value.trim().toLowerCase(); drawMachinePage(st, MACHINE_PAGE); });
      drawMachinePage(st, MACHINE_PAGE);
    }
    if (arr(sc.snapshots).length) drawSnapshots(st);
    if (sc.output) {
      const d = document.createElement('details');
      d.className = 'output';
      d.innerHTML = '<summary>standard error (' + plural(sc.output.split('\n').filter(Boolean).length, 'line') + ')</summary><pre></pre>';
      d.addEventListener('toggle', () => { const p = d.querySelector('pre'); if (d.open && !p.textContent) p.textContent = sc.output; });
      b.appendChild(d);
    }
    if (!b.firstChild) b.innerHTML = '<p class="empty">Nothing recorded for this scene.</p>';
    mark();
  }

  // ---- timeline: one lane per machine, coloured by state, events as marks ----
  function drawTimeline(st) {
    const sc = st.sc, machines = sc.machines;
    const el = document.createElement('div');
    el.className = 'timeline';
    el.id = 'tl-s' + st.i;
    const legend = new Set();
    for (const m of machines) for (const s of arr(m.states)) if (s.visits > 0) legend.add(String(s.name));
    const named = [...legend].slice(0, 40);
    el.innerHTML = '<h3>Timeline <span class="cursor-label">click the timeline to set the frame cursor</span></h3>' +
      '<div class="legend">' + named.map((n) => '<span><i style="background:' + stateColour(n) + '"></i>' +
        esc(n) + '</span>').join('') + (legend.size > named.length ? '<span>and ' + (legend.size - named.length) +
        ' more states</span>' : '') + '<span class="marks-key"><i class="o-taken"></i>taken <i class="o-superseded"></i>' +
      'superseded <i class="o-ignored"></i>ignored</span></div>' +
      '<div class="tl-axis"><div class="tl-corner">frame</div><div class="tl-track axis"></div></div>' +
      '<div class="vbox lanes"></div>';
    st.body.appendChild(el);
    const box = el.querySelector('.lanes');
    const tl = st.timeline = {el: el, box: box, axis: el.querySelector('.axis'), scale: 1, width: 0};
    tl.list = virtualList(box, LANE_ROW, (from, to) => {
      let h = '';
      for (let k = from; k < to; ++k) h += laneRow(st, k);
      return h;
    });
    tl.cursor = document.createElement('div');
    tl.cursor.className = 'cursor';
    tl.cursor.hidden = true;
    tl.list.spacer.appendChild(tl.cursor);
    tl.list.count = machines.length;
    drawTimelineFrame(st);
  }
  // Every timeline has the same width; it is measured once (a forced layout), again after a resize.
  let trackWidth = 0;
  function drawTimelineFrame(st) {
    const tl = st.timeline, frames = st.sc.frames;
    if (!trackWidth) trackWidth = tl.box.clientWidth && Math.max(200, tl.box.clientWidth - LABEL_W - 6);
    tl.width = trackWidth || 800;
    tl.scale = tl.width / frames;
    tl.axis.innerHTML = axisSvg(frames, tl.width);
    tl.list.draw(true);
    placeCursor(st);
  }
  function axisSvg(frames, w) {
    let step = 1;
    const want = frames / Math.max(1, Math.floor(w / 70));
    for (const k of [1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000, 100000]) {
      step = k;
      if (k >= want) break;
    }
    let h = '<svg width="' + w + '" height="18" class="axis-svg">';
    for (let f = 0; f <= frames; f += step) {
      const x = (f / frames * w).toFixed(1);
      h += '<line x1="' + x + '" x2="' + x + '" y1="12" y2="18"></line>' +
        '<text x="' + x + '" y="10" text-anchor="' + (f === 0 ? 'start' : f + step > frames ? 'end' : 'middle') + '">' + f + '</text>';
    }
    return h + '</svg>';
  }
  function laneRow(st, k) {
    const m = st.sc.machines[k], tl = st.timeline, frames = st.sc.frames, s = tl.scale;
    const states = arr(m.states), entries = arr(m.entries), events = arr(m.events);
    let svg = '';
    // Segments from one entry to the next, merged where the pixels coincide.
    let runState = -1, runX0 = 0, runX1 = 0;
    const flush = () => {
      if (runState < 0 || runX1 <= runX0) return;
      const name = states[runState] ? states[runState].name : '?';
      svg += '<rect x="' + runX0 + '" y="2" width="' + (runX1 - runX0) + '" height="18" fill="' + stateColour(name) +
        '"><title>' + esc(name) + '</title></rect>';
      if (runX1 - runX0 > textWidth(name, '11px ' + FONT) + 8) {
        svg += '<text x="' + (runX0 + 4) + '" y="15">' + esc(name) + '</text>';
      }
    };
    const end = m.entries_omitted ? (entries.length ? entries[entries.length - 1][0] + 1 : 0) : frames;
    for (let e = 0; e < entries.length; ++e) {
      const x0 = Math.round(entries[e][0] * s);
      const x1 = Math.round((e + 1 < entries.length ? entries[e + 1][0] : end) * s);
      if (x1 <= x0) continue;
      if (entries[e][1] === runState && x0 === runX1) { runX1 = x1; continue; }
      flush();
      runState = entries[e][1];
      runX0 = x0;
      runX1 = x1;
    }
    flush();
    if (m.entries_omitted) {
      const x0 = Math.round(end * s);
      svg += '<rect class="unrecorded" x="' + x0 + '" y="2" width="' + Math.max(0, tl.width - x0) +
        '" height="18"><title>' + esc(m.entries_omitted) + ' later state entries not recorded</title></rect>';
    }
    if (!entries.length && !m.entries_omitted) svg += '<text class="idle" x="4" y="15">never started</text>';
    // Event marks, one per pixel column, holding the events that fall into it.
    for (let e = 0; e < events.length;) {
      const px = Math.round((events[e][0] + 0.5) * s);
      let n = 0, worst = 0;
      while (e + n < events.length && Math.round((events[e + n][0] + 0.5) * s) === px) {
        worst = Math.max(worst, {ignored: 1, superseded: 2, taken: 3}[events[e + n][2]] || 0);
        ++n;
      }
      svg += '<g class="mark o-' + ['ignored', 'ignored', 'superseded', 'taken'][worst] + '" data-lane="' + k + '" data-e="' + e +
        '" data-n="' + n + '"><rect class="hit" x="' + (px - 3) + '" y="0" width="7" height="22"></rect><rect x="' + (px - 1) +
        '" y="0" width="3" height="9"></rect></g>';
      e += n;
    }
    const label = machineLabel(m) + (m.gone ? ' (gone)' : '');
    return '<div class="lane"><a class="lane-label" href="#s' + st.i + '-m' + k + '" data-m="' + k + '" title="' +
      esc(label) + '">' + esc(label) + '</a><svg class="tl-track" width="' + tl.width + '" height="' + LANE_ROW + '">' +
      svg + '</svg></div>';
  }
  function setCursor(st, frame, fromTimeline) {
    // An expectation may name a frame the run never reached; the cursor stays on the last one.
    st.cursor = Math.max(0, Math.min(frame, (st.sc.frames || 1) - 1));
    placeCursor(st);
    // Live, a frame chosen on the timeline is the one "run to" and "back to" take (the state after
    // that frame has played).
    if (fromTimeline && live.token) $('lv-frame').value = st.cursor + 1;
    if (st.log) {
      st.log.list.draw(true);
      if (fromTimeline) {
        // Scroll the log to the first shown line at or after the cursor's frame.
        const shown = st.log.shown, log = st.sc.log;
        let lo = 0, hi = shown.length;
        while (lo < hi) { const mid = (lo + hi) >> 1; if (log[shown[mid]][0] < frame) lo = mid + 1; else hi = mid; }
        st.log.list.scrollTo(lo);
      }
    }
  }
  function placeCursor(st) {
    const tl = st.timeline;
    if (!tl || st.cursor === undefined) return;
    tl.cursor.hidden = false;
    tl.cursor.style.left = (LABEL_W + (st.cursor + 0.5) * tl.scale - 1) + 'px';
    tl.el.dataset.cursor = st.cursor;
    const dt = st.sc.dt;
    tl.el.querySelector('.cursor-label').textContent = 'frame ' + st.cursor +
      (typeof dt === 'number' ? ' (' + (st.cursor * dt).toFixed(3) + ' s)' : '');
  }

  // ---- the log: level checkboxes, a sender filter, rows rendered as they scroll into view ----
  function drawLog(st) {
    const sc = st.sc, log = arr(sc.log);
    const counts = {info: 0, warning: 0, error: 0, exception: 0}, senders = new Map();
    for (const r of log) {
      counts[LEVELS.includes(r[1]) ? r[1] : 'info'] += 1;
      if (senders.size < 1000) senders.set(r[3] || '', true);
    }
    const el = document.createElement('div');
    el.className = 'log';
    const listId = 'snd-s' + st.i;
    el.innerHTML = '<h3>Log</h3><div class="log-controls">' + LEVELS.map((l) => '<label class="lv-' + l +
      '"><input type="checkbox" checked data-level="' + l + '"> ' + l + ' (' + counts[l] + ')</label>').join(' ') +
      ' <label>object <input type="search" class="sender" list="' + listId + '" placeholder="sender" autocomplete="off"></label>' +
      '<datalist id="' + listId + '">' + [...senders.keys()].filter(Boolean).sort().map((s) => '<option value="' + esc(s) +
        '">').join('') + '</datalist> <span class="count"></span></div><div class="vbox rows"></div>' +
      (sc.log_omitted ? '<p class="omitted">' + plural(sc.log_omitted, 'later line') + ' not recorded.</p>' : '');
    st.body.appendChild(el);
    const lg = st.log = {el: el, shown: []};
    const link = typeof sc.frames === 'number' && sc.frames > 0 && arr(sc.machines).length > 0;
    lg.list = virtualList(el.querySelector('.rows'), LOG_ROW, (from, to) => {
      let h = '';
      for (let k = from; k < to; ++k) {
        const r = log[lg.shown[k]], level = LEVELS.includes(r[1]) ? r[1] : 'info', text = String(r[2]);
        h += '<div class="row lv-' + level + (r[0] === st.cursor ? ' at-cursor' : '') + '" data-level="' + level + '">' +
          (link ? '<a class="fr" href="#tl-s' + st.i + '" data-frame="' + esc(r[0]) + '">' + esc(r[0]) + '</a>'
            : '<span class="fr">' + esc(r[0]) + '</span>') +
          '<span class="lv">' + level + '</span><span class="snd" title="' + esc(r[3] || '') + '">' + esc(r[3] || '\u2014') +
          '</span><span class="txt" title="' + esc(plainText(text)) + '">' + richText(text) + '</span></div>';
      }
      return h;
    });
    const filter = () => {
      const on = new Set(), q = el.querySelector('.sender').value.trim().toLowerCase();
      el.querySelectorAll('input[data-level]').forEach((c) => { if (c.checked) on.add(c.dataset.level); });
      const exact = senders.has(el.querySelector('.sender').value.trim());
      lg.shown = [];
      for (let k = 0; k < log.length; ++k) {
        const r = log[k], snd = r[3] || '';
        if (!on.has(LEVELS.includes(r[1]) ? r[1] : 'info')) continue;
        if (q && (exact ? snd.toLowerCase() !== q : !snd.toLowerCase().includes(q))) continue;
        lg.shown.push(k);
      }
      el.querySelector('.count').textContent = lg.shown.length === log.length ? plural(log.length, 'line')
        : lg.shown.length + ' of ' + plural(log.length, 'line');
      lg.list.reset(lg.shown.length);
    };
    el.querySelector('.log-controls').addEventListener('input', filter);
    filter();
  }

  // ---- machines: state diagram, final variables and their plots ----
  function drawMachinePage(st, count) {
    const machines = st.sc.machines, q = st.machineFilter;
    const picked = [];
    for (let k = 0; k < machines.length && picked.length < count; ++k) {
      if (!q || machineLabel(machines[k]).toLowerCase().includes(q)) picked.push(k);
    }
    st.machinesShown = count;
    let total = 0;
    if (q) for (const m of machines) total += machineLabel(m).toLowerCase().includes(q);
    else total = machines.length;
    st.machinesEl.innerHTML = picked.map((k) => machineHtml(st, k)).join('') + (total > picked.length
      ? '<button type="button" class="more-machines">show ' + Math.min(MACHINE_PAGE, total - picked.length) +
        ' more (' + picked.length + ' of ' + total + ' shown)</button>' : '');
    watchDrawn();
    mark();
  }
  function showMachine(st, k) {
    let el = $('s' + st.i + '-m' + k);
    if (!el && st.machinesEl) {
      const div = document.createElement('div');
      div.innerHTML = machineHtml(st, k);
      el = div.firstChild;
      st.machinesEl.insertBefore(el, st.machinesEl.firstChild);
      watchDrawn();
      mark();
    }
    return el;
  }
  function machineHtml(st, k) {
    const m = st.sc.machines[k], states = arr(m.states);
    const fin = m.final !== null && m.final !== undefined && states[m.final] ? states[m.final].name : null;
    let facts = 'final state: ' + (fin === null ? 'none' : fin) + ' \u00b7 ' + plural(arr(m.entries).length, 'entry', 'entries') +
      (m.entries_omitted ? ' (+' + m.entries_omitted + ' not recorded)' : '') + ' \u00b7 ' + plural(arr(m.events).length, 'event') +
      (m.events_omitted ? ' (+' + m.events_omitted + ' not recorded)' : '') + (m.gone ? ' \u00b7 its object was destroyed' : '');
    let h = '<div class="machine" id="s' + st.i + '-m' + k + '" data-label="' + esc(machineLabel(m)) + '"><h4>' + esc(machineLabel(m)) + '</h4><p class="facts">' +
      esc(facts) + '</p><div class="diagram">' + diagramSvg(m) + '</div>';
    const vars = arr(m.variables);
    if (vars.length) {
      h += '<table class="vars"><thead><tr><th>variable</th><th>type</th><th>final value</th><th>over frames</th></tr></thead><tbody>';
      for (const v of vars) {
        h += '<tr><td>' + esc(v.name) + '</td><td>' + esc(v.type) + '</td><td class="val">' + esc(show(v.value)) + '</td><td>' +
          (Array.isArray(v.series) && v.series.length ? sparkline(v.series, st.sc.frames, v.series_omitted) : '') + '</td></tr>';
      }
      h += '</tbody></table>';
    }
    return h + '</div>';
  }

  // A step function over frames 0..frames: [0, v] is the start value, [f, v] holds from the end of f.
  function sparkline(series, frames, omitted) {
    const W = 160, H = 28, span = Math.max(1, frames || 0, ...series.map((p) => p[0] + 1));
    let lo = Infinity, hi = -Infinity;
    for (const p of series) if (typeof p[1] === 'number') { lo = Math.min(lo, p[1]); hi = Math.max(hi, p[1]); }
    if (lo === Infinity) return '<span class="idle">not finite</span>';
    const y = (v) => (hi === lo ? H / 2 : 3 + (hi - v) / (hi - lo) * (H - 6)).toFixed(1);
    let d = '', prev = null;
    for (let k = 0; k < series.length; ++k) {
      const x = (k === 0 ? 0 : (series[k][0] + 1) / span * W).toFixed(1), v = series[k][1];
      if (prev !== null) d += 'H' + x;
      if (typeof v === 'number') { d += (prev === null ? 'M' + x + ' ' : 'V') + y(v); prev = v; } else prev = null;
    }
    if (prev !== null) d += 'H' + W;
    return '<svg class="spark" width="' + W + '" height="' + H + '" viewBox="0 0 ' + W + ' ' + H + '"><title>' +
      esc('min ' + lo + ', max ' + hi + ', ' + plural(series.length - 1, 'change') +
        (omitted ? ', ' + omitted + ' later changes not recorded' : '')) + '</title><path d="' + d + '"></path></svg>' +
      '<span class="range">' + esc(lo === hi ? String(lo) : lo + '\u2026' + hi) + '</span>';
  }

  // Layered layout: layers by distance from the start state, order within layers by barycenter.
  function diagramSvg(m) {
    const states = arr(m.states), n = states.length;
    if (!n) return '<p class="idle">no states</p>';
    const globals = arr(m.globals), ANY = n, N = n + (globals.length ? 1 : 0);
    const edges = [], byPair = new Map(), out = Array.from({length: N}, () => []);
    const addEdge = (from, to, event, taken, global) => {
      if (!(to >= 0 && to < n) || !(from >= 0 && from < N)) return;
      const key = from + ',' + to;
      let e = byPair.get(key);
      if (!e) {
        e = {from: from, to: to, labels: [], global: global};
        byPair.set(key, e);
        edges.push(e);
        out[from].push(to);
      }
      e.labels.push({event: String(event), taken: taken || 0});
    };
    for (const t of arr(m.transitions)) addEdge(t.from, t.to, t.event, t.taken, false);
    for (const g of globals) addEdge(ANY, g.to, g.event, g.taken, true);

    const layer = new Array(N).fill(-1), layers = [];
    const bfs = (src, l0) => {
      const queue = [src];
      layer[src] = l0;
      for (let q = 0; q < queue.length; ++q) {
        const u = queue[q];
        (layers[layer[u]] = layers[layer[u]] || []).push(u);
        for (const v of out[u]) if (layer[v] < 0) { layer[v] = layer[u] + 1; queue.push(v); }
      }
    };
    const startIdx = m.start >= 0 && m.start < n ? m.start : null;
    if (startIdx !== null) bfs(startIdx, 0);
    if (N > n) bfs(ANY, 0);
    // A state the start cannot reach sits one layer above the highest state it leads to, so that
    // its edges stay short; states that lead nowhere placed start from the top.
    for (let changed = true; changed;) {
      changed = false;
      for (let v = 0; v < n; ++v) {
        if (layer[v] >= 0) continue;
        const placed = out[v].filter((t) => layer[t] >= 0).map((t) => layer[t]);
        if (placed.length) { bfs(v, Math.max(0, Math.min(...placed) - 1)); changed = true; }
      }
    }
    for (let v = 0; v < n; ++v) if (layer[v] < 0) bfs(v, 0);

    const nbr = Array.from({length: N}, () => []);
    for (const e of edges) if (e.from !== e.to) { nbr[e.from].push(e.to); nbr[e.to].push(e.from); }
    const pos = new Array(N);
    const number = (l) => layers[l].forEach((v, k) => { pos[v] = k; });
    layers.forEach((_, l) => number(l));
    const sweep = (l, ref) => {
      const bc = new Map();
      for (const v of layers[l]) {
        const ps = nbr[v].filter((u) => layer[u] === ref).map((u) => pos[u]);
        bc.set(v, ps.length ? ps.reduce((a, b) => a + b, 0) / ps.length : pos[v]);
      }
      layers[l].sort((a, b) => bc.get(a) - bc.get(b) || pos[a] - pos[b]);
      number(l);
    };
    for (let it = 0; it < 4; ++it) {
      if (it % 2 === 0) for (let l = 1; l < layers.length; ++l) sweep(l, l - 1);
      else for (let l = layers.length - 2; l >= 0; --l) sweep(l, l + 1);
    }

    // Node boxes: the name, and "×N" or "not entered" below it.
    const box = new Array(N), NODE_H = 36, GAP_X = 40;
    for (let v = 0; v < N; ++v) {
      const name = v === ANY ? 'any state' : clip(String(states[v].name), 40);
      const sub = v === ANY ? '' : states[v].visits > 0 ? '\u00d7' + states[v].visits : 'not entered';
      const w = Math.max(textWidth(name, 'bold 12px ' + FONT), textWidth(sub, '11px ' + FONT)) + 20;
      box[v] = {name: name, sub: sub, w: Math.max(60, Math.ceil(w)), h: v === ANY ? 24 : NODE_H, x: 0, y: 0};
    }
    const gapBelow = layers.map(() => 56);
    for (const e of edges) {
      const l = layer[e.from];
      if (layer[e.to] === l + 1) gapBelow[l] = Math.max(gapBelow[l], 30 + 14 * e.labels.length);
    }
    // Neighbours joined by a straight edge keep room for its label between them.
    const gapAfter = new Map();
    for (const e of edges) {
      if (layer[e.to] !== layer[e.from] || Math.abs(pos[e.to] - pos[e.from]) !== 1) continue;
      const left = pos[e.from] < pos[e.to] ? e.from : e.to;
      const w = Math.max(...e.labels.map((lb) => textWidth(lb.event + (lb.taken ? ' (' + lb.taken + '\u00d7)' : ''), '11px ' + FONT)));
      gapAfter.set(left, Math.max(gapAfter.get(left) || GAP_X, Math.ceil(w) + 24));
    }
    let widest = 0, y = 40;
    const rowWidth = layers.map((vs) => vs.reduce((a, v, k) => a + box[v].w + (k ? gapAfter.get(vs[k - 1]) || GAP_X : 0), 0));
    rowWidth.forEach((w) => { widest = Math.max(widest, w); });
    layers.forEach((vs, l) => {
      let x = (widest - rowWidth[l]) / 2;
      vs.forEach((v, k) => {
        if (k) x += gapAfter.get(vs[k - 1]) || GAP_X;
        box[v].x = x;
        box[v].y = y + (NODE_H - box[v].h) / 2;
        x += box[v].w;
      });
      y += NODE_H + gapBelow[l];
    });

    let minX = 0, minY = 0, maxX = widest, maxY = y - gapBelow[gapBelow.length - 1];
    const grow = (x, yy) => { minX = Math.min(minX, x); maxX = Math.max(maxX, x); minY = Math.min(minY, yy); maxY = Math.max(maxY, yy); };
    const f1 = (v) => v.toFixed(1);
    const arrow = (x, yy, dx, dy) => {
      const len = Math.hypot(dx, dy) || 1, ux = dx / len, uy = dy / len;
      return '<path class="head" d="M' + f1(x) + ' ' + f1(yy) + 'L' + f1(x - 8 * ux + 4 * uy) + ' ' + f1(yy - 8 * uy - 4 * ux) +
        'L' + f1(x - 8 * ux - 4 * uy) + ' ' + f1(yy - 8 * uy + 4 * ux) + 'Z"></path>';
    };
    // Edge labels move up or down a little when they would cover a node or an earlier label.
    const taken = [];
    for (let v = 0; v < N; ++v) taken.push([box[v].x, box[v].y, box[v].x + box[v].w, box[v].y + box[v].h]);
    const label = (e, x, yy, anchor) => {
      const texts = e.labels.map((lb) => clip(lb.event, 40) + (lb.taken ? ' (' + lb.taken + '\u00d7)' : ''));
      const w = Math.max(...texts.map((t) => textWidth(t, '11px ' + FONT))), hgt = 14 * texts.length;
      const x0 = anchor === 'end' ? x - w : anchor === 'start' ? x : x - w / 2;
      let top = yy - hgt / 2;
      for (const dy of [0, 10, -10, 20, -20, 30, -30]) {
        const t = yy - hgt / 2 + dy;
        if (!taken.some((r) => x0 < r[2] && x0 + w > r[0] && t < r[3] && t + hgt > r[1])) { top = t; break; }
      }
      taken.push([x0, top, x0 + w, top + hgt]);
      grow(x0, top);
      grow(x0 + w, top + hgt);
      let h = '<text class="elabel" x="' + f1(x) + '" y="' + f1(top + 11) + '" text-anchor="' + anchor + '">';
      texts.forEach((t, k) => {
        h += '<tspan x="' + f1(x) + '"' + (k ? ' dy="14"' : '') + (e.labels[k].taken ? ' class="taken"' : '') + '>' + esc(t) + '</tspan>';
      });
      return h + '</text>';
    };

    let body = '', backs = 0;
    const outPorts = new Map(), inPorts = new Map();
    for (const e of edges) { if (layer[e.to] > layer[e.from]) { outPorts.set(e.from, (outPorts.get(e.from) || 0) + 1); inPorts.set(e.to, (inPorts.get(e.to) || 0) + 1); } }
    const used = new Map();
    const port = (v, map, tag) => {
      const total = map.get(v) || 1, k = used.get(tag + v) || 0;
      used.set(tag + v, k + 1);
      return box[v].x + box[v].w * (k + 1) / (total + 1);
    };
    const ordered = edges.slice().sort((a, b) => pos[a.to] - pos[b.to]);
    for (const e of ordered) {
      const a = box[e.from], b = box[e.to], taken = e.labels.some((lb) => lb.taken > 0);
      const cls = 'edge' + (taken ? ' taken' : '') + (e.global ? ' global' : '');
      let d, lx, ly, anchor = 'middle', head;
      if (e.from === e.to) {
        const x = a.x, cy = a.y + a.h / 2;
        d = 'M' + f1(x) + ' ' + f1(cy - 8) + 'C' + f1(x - 44) + ' ' + f1(cy - 30) + ' ' + f1(x - 44) + ' ' + f1(cy + 30) + ' ' + f1(x) + ' ' + f1(cy + 8);
        head = arrow(x, cy + 8, 12, -6);
        lx = x - 38; ly = cy; anchor = 'end';
        grow(x - 44, cy - 30);
      } else if (layer[e.to] > layer[e.from]) {
        const x1 = port(e.from, outPorts, 'o'), y1 = a.y + a.h, x2 = port(e.to, inPorts, 'i'), y2 = b.y;
        const c = (y2 - y1) / 2;
        d = 'M' + f1(x1) + ' ' + f1(y1) + 'C' + f1(x1) + ' ' + f1(y1 + c) + ' ' + f1(x2) + ' ' + f1(y2 - c) + ' ' + f1(x2) + ' ' + f1(y2);
        head = arrow(x2, y2, 0, 1);
        lx = (x1 + x2) / 2; ly = (y1 + y2) / 2;
      } else if (layer[e.to] === layer[e.from] && Math.abs(pos[e.to] - pos[e.from]) === 1) {
        // Neighbours in a layer: a straight line between facing sides, one per direction.
        const right = a.x < b.x, yy = a.y + a.h / 2 + (right ? -5 : 5);
        const x1 = right ? a.x + a.w : a.x, x2 = right ? b.x : b.x + b.w;
        d = 'M' + f1(x1) + ' ' + f1(yy) + 'H' + f1(x2);
        head = arrow(x2, yy, x2 - x1, 0);
        lx = (x1 + x2) / 2; ly = right ? yy - 4 - e.labels.length * 7 : yy + 4 + e.labels.length * 7;
      } else if (layer[e.to] === layer[e.from]) {
        const right = a.x < b.x, x1 = a.x + a.w / 2, x2 = b.x + b.w / 2;
        const y1 = right ? a.y : a.y + a.h, bend = right ? -34 : 34;
        d = 'M' + f1(x1) + ' ' + f1(y1) + 'C' + f1(x1) + ' ' + f1(y1 + bend) + ' ' + f1(x2) + ' ' + f1(y1 + bend) + ' ' + f1(x2) + ' ' + f1(y1);
        head = arrow(x2, y1, 0, -bend);
        lx = (x1 + x2) / 2; ly = y1 + bend * 0.75 + (right ? -4 : 8);
        grow(lx, y1 + bend);
      } else {
        // Back edges run outside the pair, on the side of the layers their states are nearer to,
        // each a little further out.
        const left = pos[e.from] + pos[e.to] < (layers[layer[e.from]].length + layers[layer[e.to]].length - 2) / 2;
        const off = (46 + 16 * (backs++ % 6)) * (left ? -1 : 1), y1 = a.y + a.h / 2, y2 = b.y + b.h / 2;
        const x1 = left ? a.x : a.x + a.w, x2 = left ? b.x : b.x + b.w;
        const cx = (left ? Math.min(x1, x2) : Math.max(x1, x2)) + off;
        d = 'M' + f1(x1) + ' ' + f1(y1) + 'C' + f1(cx) + ' ' + f1(y1) + ' ' + f1(cx) + ' ' + f1(y2) + ' ' + f1(x2) + ' ' + f1(y2);
        head = arrow(x2, y2, x2 - cx, 0);
        lx = (x1 + x2) / 8 + cx * 0.75 + (left ? -4 : 4); ly = (y1 + y2) / 2; anchor = left ? 'end' : 'start';
        grow(cx, y1);
      }
      body += '<g class="' + cls + '"><path class="line" d="' + d + '"></path>' + head + label(e, lx, ly, anchor) + '</g>';
    }

    let nodes = '';
    for (let v = 0; v < N; ++v) {
      const bx = box[v];
      if (v === ANY) {
        nodes += '<g class="node any"><rect x="' + f1(bx.x) + '" y="' + f1(bx.y) + '" width="' + bx.w + '" height="' + bx.h +
          '" rx="12"></rect><text x="' + f1(bx.x + bx.w / 2) + '" y="' + f1(bx.y + 16) + '">any state</text></g>';
        continue;
      }
      const s = states[v], on = s.visits > 0;
      nodes += '<g class="node ' + (on ? 'on' : 'off') + (v === m.final ? ' final' : '') + '" data-state="' + esc(s.name) + '"><title>' +
        esc(s.name + (arr(s.actions).length ? ': ' + s.actions.join(', ') : '') + (v === m.final ? ' (final state)' : '')) +
        '</title><rect x="' + f1(bx.x) + '" y="' + f1(bx.y) + '" width="' + bx.w + '" height="' + bx.h + '" rx="6"' +
        (on ? ' style="fill:' + stateColour(String(s.name)) + '"' : '') + '></rect><text class="name" x="' + f1(bx.x + bx.w / 2) +
        '" y="' + f1(bx.y + 15) + '">' + esc(bx.name) + '</text><text class="sub" x="' + f1(bx.x + bx.w / 2) + '" y="' +
        f1(bx.y + 29) + '">' + esc(bx.sub) + '</text></g>';
    }
    if (startIdx !== null) {
      const b = box[startIdx], x = b.x + b.w / 2;
      nodes += '<g class="start"><circle cx="' + f1(x) + '" cy="' + f1(b.y - 28) + '" r="5"></circle><path class="line" d="M' +
        f1(x) + ' ' + f1(b.y - 23) + 'V' + f1(b.y) + '"></path>' + arrow(x, b.y, 0, 1) + '</g>';
      grow(x, b.y - 34);
    }
    const pad = 8, vx = minX - pad, vy = minY - pad, vw = maxX - minX + 2 * pad, vh = maxY - minY + 2 * pad;
    return '<svg class="states" width="' + Math.ceil(vw) + '" height="' + Math.ceil(vh) + '" viewBox="' + f1(vx) + ' ' + f1(vy) +
      ' ' + Math.ceil(vw) + ' ' + Math.ceil(vh) + '">' + body + nodes + '</svg>';
  }

  function drawSnapshots(st) {
    const el = document.createElement('div');
    el.className = 'snapshots';
    el.innerHTML = '<h3>Snapshots</h3>';
    for (const s of st.sc.snapshots) {
      const fig = document.createElement('figure'), cap = document.createElement('figcaption');
      if (typeof s.png === 'string' && /^[A-Za-z0-9+/=\s]*$/.test(s.png)) {
        const img = document.createElement('img');
        img.alt = 'snapshot at frame ' + s.frame;
        img.width = s.width;
        img.height = s.height;
        img.src = 'data:image/png;base64,' + s.png.replace(/\s/g, '');
        fig.appendChild(img);
      } else {
        const p = document.createElement('p');
        p.className = 'idle';
        p.textContent = 'no picture: ' + (s.error || 'not a PNG');
        fig.appendChild(p);
      }
      cap.textContent = 'frame ' + s.frame + ' \u00b7 ' + (s.camera || '') + ' \u00b7 ' + s.width + '\u00d7' + s.height;
      fig.appendChild(cap);
      el.appendChild(fig);
    }
    st.body.appendChild(el);
  }

  // ---- live mode: the page as `korvex debug` serves it, with its controls and updates ----
  // The state arrives as Server-Sent Events; the run's data (timeline, log, variables) is fetched
  // again when it changed, at most once a second while the run plays. Controls are POSTs, and
  // every address carries the token the page was opened with.
  const live = {token: '', state: null, dataVersion: -1, fetching: false, fetchedAt: 0, timer: 0, buttons: '', object: '', cameraFrame: null, cameraFetching: false, watched: ''};
  function withToken(path) { return path + '?token=' + encodeURIComponent(live.token); }
  function liveError(text) { const el = $('lv-error'); el.textContent = text; el.hidden = !text; }
  function post(message) {
    return fetch(withToken('/control'), {method: 'POST', headers: {'Content-Type': 'application/json'}, body: JSON.stringify(message)})
      .then((r) => r.json().then((j) => {
        if (!r.ok) throw new Error(j.error || 'HTTP ' + r.status);
        return j;
      }))
      .then((j) => { liveError(''); if (j && typeof j.frame === 'number') applyState(j); return j; },
        (e) => { liveError(e.message); throw e; });
  }
  function field(id) { return $(id).value.trim(); }
  function startLive() {
    live.token = new URLSearchParams(location.search).get('token') || '';
    $('summary').textContent = 'connecting\u2026';
    const panel = document.createElement('div');
    panel.className = 'live';
    panel.id = 'live';
    panel.innerHTML =
      '<div class="live-row"><button type="button" id="lv-run">run</button><button type="button" id="lv-pause">pause</button>' +
      '<button type="button" id="lv-step">step</button><label>frame <input type="number" id="lv-frame" min="0" value="0"></label>' +
      '<button type="button" id="lv-run-to">run to</button><button type="button" id="lv-back">back to</button>' +
      '<label>speed <select id="lv-speed"><option value="0.25">\u00d70.25</option><option value="1" selected>real time</option>' +
      '<option value="4">\u00d74</option><option value="10">\u00d710</option><option value="max">as fast as it can</option></select></label>' +
      '<button type="button" id="lv-picture">picture</button><label><input type="checkbox" id="lv-camera-on"> camera view</label>' +
      '</div><figure id="lv-camera" class="lv-camera" hidden><img alt="the camera view" width="240" height="135">' +
      '<figcaption></figcaption></figure>' +
      '<div class="live-row"><label>break on <select id="bp-kind"><option value="state">state entered</option>' +
      '<option value="event">event sent</option><option value="log">log line</option><option value="variable">variable condition</option>' +
      '</select></label><input id="bp-what" placeholder="state, event, pattern, or score >= 10" size="24">' +
      '<input id="bp-object" placeholder="object (any)" size="12"><select id="bp-level">' +
      LEVELS.map((l) => '<option>' + l + '</option>').join('') + '</select><button type="button" id="bp-add">add</button>' +
      '<span id="bp-list" class="bp-list"></span></div>' +
      '<div class="live-row"><span id="lv-buttons"></span><label>mouse <input type="number" id="ms-x" value="0" size="5">' +
      '<input type="number" id="ms-y" value="0" size="5"></label><button type="button" id="ms-move">move</button>' +
      '<label>set <input id="set-object" placeholder="object" size="10"><input id="set-var" placeholder="variable" size="10">' +
      '<input id="set-value" placeholder="value as JSON" size="10"></label><button type="button" id="set-go">set</button>' +
      '<label>save as test <input id="ex-file" value="saved_test.json" size="16"></label><button type="button" id="ex-go">save</button>' +
      '<span id="ex-result" class="ex-result"></span></div>' +
      '<div class="live-row"><label>object <input id="ob-name" placeholder="name or path" size="16"></label>' +
      '<button type="button" id="ob-show">show its fields</button></div>' +
      '<p id="lv-hits" class="lv-hits" hidden></p><p id="lv-error" class="lv-error" role="alert" hidden></p>';
    document.querySelector('.top').appendChild(panel);
    const view = document.createElement('section');
    view.id = 'lv-object';
    view.className = 'lv-object';
    view.hidden = true;
    $('scenes').parentNode.insertBefore(view, $('scenes'));
    const frameField = () => Math.max(0, Math.floor(Number($('lv-frame').value) || 0));
    const act = (id, f) => $(id).addEventListener('click', () => { f(); });
    const quiet = (p) => p.catch(() => {});
    act('lv-run', () => quiet(post({command: 'run'})));
    act('lv-pause', () => quiet(post({command: 'pause'})));
    act('lv-step', () => quiet(post({command: 'step'})));
    act('lv-run-to', () => quiet(post({command: 'run_to', frame: frameField()})));
    act('lv-back', () => quiet(post({command: 'back_to', frame: frameField()})));
    act('lv-picture', () => quiet(post({command: 'snapshot'})));
    $('lv-camera-on').addEventListener('change', () => {
      const on = $('lv-camera-on').checked;
      $('lv-camera').hidden = !on;
      quiet(post({command: 'camera', size: on ? '240x135' : null}));
    });
    $('lv-speed').addEventListener('change', () => {
      const v = $('lv-speed').value;
      quiet(post({command: 'speed', speed: v === 'max' ? 'max' : Number(v)}));
    });
    act('bp-add', () => {
      const kind = $('bp-kind').value, what = field('bp-what'), bp = {kind: kind};
      if (field('bp-object')) bp.object = field('bp-object');
      if (kind === 'state') bp.state = what;
      else if (kind === 'event') bp.event = what;
      else if (kind === 'variable') bp.condition = what;
      else { bp.level = $('bp-level').value; if (what) bp.pattern = what; }
      quiet(post({command: 'break', breakpoint: bp}));
    });
    act('ms-move', () => quiet(post({command: 'mouse', position: [Number($('ms-x').value) || 0, Number($('ms-y').value) || 0]})));
    act('set-go', () => {
      let value;
      try { value = JSON.parse(field('set-value')); } catch (e) { value = field('set-value'); }
      quiet(post({command: 'set', object: field('set-object'), variable: field('set-var'), value: value}));
    });
    act('ob-show', () => { live.object = field('ob-name'); showObject(); });
    act('ex-go', () => {
      $('ex-result').textContent = '';
      post({command: 'export', file: field('ex-file')}).then((r) => {
        $('ex-result').textContent = 'saved ' + r.file + ' (' + plural(r.expectations, 'expectation') + ', ' + plural(r.frames, 'frame') + ')';
      }, () => {});
    });
    document.addEventListener('click', (e) => {
      const b = e.target.closest('button[data-press], button[data-release], button[data-unbreak]');
      if (!b) return;
      if (b.dataset.unbreak) quiet(post({command: 'unbreak', id: Number(b.dataset.unbreak)}));
      else if (b.dataset.press) quiet(post({command: 'press', button: b.dataset.press}));
      else quiet(post({command: 'release', button: b.dataset.release}));
    });
    // EventSource connects again by itself after a drop, and the server starts it from the
    // state as it is then.
    const events = new EventSource(withToken('/events'));
    events.addEventListener('state', (e) => applyState(JSON.parse(e.data)));
    events.addEventListener('error', () => { $('summary').textContent = 'connection lost; trying again\u2026'; });
  }
  function applyState(s) {
    if (live.state && s.data < live.state.data) return;  // an answer overtaken by a newer event
    live.state = s;
    // On the root under names of their own: the page's clicks look for [data-frame] links.
    const root = document.documentElement.dataset;
    root.liveFrame = s.frame;
    root.liveRunning = s.running ? '1' : '0';
    $('summary').textContent = 'frame ' + s.frame + ' (' + Number(s.time).toFixed(3) + ' s) \u00b7 ' +
      (s.running ? 'running' + (s.target !== null ? ' to frame ' + s.target : '') : 'paused') +
      (s.message ? ' \u00b7 ' + s.message : '');
    const hits = arr(s.hits);
    $('lv-hits').hidden = !hits.length;
    $('lv-hits').innerHTML = hits.map((h) => '<span class="hit" data-id="' + esc(h.id) + '">breakpoint ' + esc(h.id) + ' hit in frame ' +
      esc(h.frame) + ': ' + esc(h.what) + '</span>').join(' ');
    $('bp-list').innerHTML = arr(s.breakpoints).map((b) => '<span class="bp">' + esc(b.id) + ': ' + esc(b.kind) + ' ' +
      esc(b.state || b.event || b.condition || ((b.level || 'info') + (b.pattern ? ' /' + b.pattern + '/' : ''))) +
      (b.object ? ' on ' + esc(b.object) : '') + ' <button type="button" data-unbreak="' + esc(b.id) + '" title="remove">\u00d7</button></span>').join(' ');
    const buttons = JSON.stringify(arr(s.buttons));
    if (buttons !== live.buttons) {
      live.buttons = buttons;
      $('lv-buttons').innerHTML = arr(s.buttons).map((b) => '<button type="button" data-press="' + esc(b) + '">press ' + esc(b) +
        '</button><button type="button" data-release="' + esc(b) + '">release ' + esc(b) + '</button>').join('');
    }
    lightActive();
    showVariables(s.variables || {});
    if (s.camera !== null && s.camera !== undefined && s.camera !== live.cameraFrame && !live.cameraFetching) showCamera(s.camera);
    if (s.data !== live.dataVersion) {
      const wait = s.running ? Math.max(0, 1000 - (performance.now() - live.fetchedAt)) : 0;
      clearTimeout(live.timer);
      live.timer = setTimeout(fetchData, wait);
    }
  }
  // The chosen object's components with their declared fields and run state, as the dump has them.
  function showObject() {
    if (!live.object) return;
    post({command: 'object', object: live.object}).then((o) => {
      const view = $('lv-object');
      let h = '<h3>' + esc(o.path) + ' <span class="facts">' + (o.active ? 'active' : 'inactive') + ' \u00b7 position ' +
        esc(show(o.world && o.world.position)) + '</span></h3>';
      for (const c of arr(o.components)) {
        h += '<table class="vars fields" data-class="' + esc(c.class) + '"><thead><tr><th colspan="2">' + esc(c.class) +
          (c.enabled === false ? ' (disabled)' : '') + '</th></tr></thead><tbody>';
        for (const part of [c.fields, c.state]) {
          if (!part || typeof part !== 'object') continue;
          for (const k of Object.keys(part)) {
            h += '<tr data-field="' + esc(k) + '"><td>' + esc(k) + '</td><td class="val">' + esc(show(part[k])) + '</td></tr>';
          }
        }
        h += '</tbody></table>';
      }
      view.innerHTML = h;
      view.hidden = false;
    }, () => { $('lv-object').hidden = true; });
  }
  // The camera view, fetched when a newer picture is announced; one fetch at a time.
  function showCamera(frame) {
    live.cameraFetching = true;
    fetch(withToken('/camera')).then((r) => r.json()).then((c) => {
      live.cameraFetching = false;
      live.cameraFrame = frame;
      if (!c || $('lv-camera').hidden) return;
      const img = $('lv-camera').querySelector('img'), cap = $('lv-camera').querySelector('figcaption');
      if (typeof c.png === 'string' && /^[A-Za-z0-9+/=]*$/.test(c.png)) {
        img.src = 'data:image/png;base64,' + c.png;
        img.width = c.width;
        img.height = c.height;
        cap.textContent = c.camera + ' \u00b7 frame ' + c.frame;
      } else {
        cap.textContent = 'no picture: ' + (c.error || 'not a PNG');
      }
      if (live.state && live.state.camera !== frame) showCamera(live.state.camera);
    }, () => { live.cameraFetching = false; });
  }
  // The variables of the drawn machines, from each state; the page tells the server which those are.
  function showVariables(values) {
    document.querySelectorAll('.machine[data-label]').forEach((el) => {
      const mine = values[el.dataset.label];
      if (!mine) return;
      el.querySelectorAll('table.vars tbody tr').forEach((r) => {
        const name = r.cells[0].textContent;
        if (Object.prototype.hasOwnProperty.call(mine, name)) r.querySelector('td.val').textContent = show(mine[name]);
      });
    });
  }
  function watchDrawn() {
    if (!live.token) return;
    const labels = [...document.querySelectorAll('.machine[data-label]')].map((el) => el.dataset.label).slice(0, 200);
    const key = JSON.stringify(labels);
    if (key === live.watched) return;
    live.watched = key;
    post({command: 'watch', machines: labels}).catch(() => {});
  }
  // The active state of each drawn machine, from the latest state.
  function lightActive() {
    const active = live.state ? live.state.active || {} : {};
    document.querySelectorAll('.machine[data-label]').forEach((el) => {
      const name = active[el.dataset.label];
      el.querySelectorAll('g.node[data-state]').forEach((g) => g.classList.toggle('active', g.dataset.state === name));
    });
  }
  function fetchData() {
    if (live.fetching) { live.timer = setTimeout(fetchData, 100); return; }
    if (live.state.data === live.dataVersion) return;  // fetched meanwhile
    live.fetching = true;
    const version = live.state.data;
    fetch(withToken('/data')).then((r) => r.ok ? r.json() : Promise.reject(new Error('HTTP ' + r.status))).then((sc) => {
      live.fetching = false;
      live.fetchedAt = performance.now();
      live.dataVersion = version;
      const st = scenes[0];
      if (!st) return;
      st.sc = sc;
      api.data.scenes[0] = sc;
      const badge = st.el.querySelector('.badge');
      badge.className = 'badge o-' + (sc.outcome === 'running' ? 'running' : 'paused');
      badge.textContent = String(sc.outcome).toUpperCase();
      st.el.querySelector('.facts').textContent = plural(sc.frames, 'frame');
      if (st.open) {
        const y = window.scrollY;
        st.body.innerHTML = '';
        st.timeline = null;
        st.log = null;
        renderBody(st);
        if (st.timeline && sc.frames > 0) setCursor(st, sc.frames - 1);
        window.scrollTo(0, y);
      } else {
        st.rendered = false;
      }
      lightActive();
      watchDrawn();
      showObject();
      document.documentElement.dataset.liveDataFrame = sc.frames;
    }, (e) => { live.fetching = false; liveError('the run data could not be fetched: ' + e.message); });
  }

  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
  else start();
})();
