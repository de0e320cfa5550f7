// The page around the browser build as portals, phones and odd browsers host it, in headless Chromium:
// node page_tests.js TEST WEB_DIR SOURCE_DIR
// TEST is frame, phone, failures, offline, two_pages or package. Each prints its figures and ends with
// "N passed, N failed".
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawn, execFileSync } = require('child_process');
const kv = require('./kv_web.js');

const [test, webDir, srcDir] = process.argv.slice(2);
// A directory to keep pictures of the page in (the portal's frame, the phone's two ways), for a look.
const keep = process.env.KV_WEB_PICTURES;
let passed = 0, failed = 0;
function check(ok, what) {
  if (ok) passed++; else failed++;
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
}

const MODE_STAGE = 0, MODE_TITLE = 1;
const rect = (e) => { const r = e.getBoundingClientRect(); return { x: r.x, y: r.y, w: r.width, h: r.height }; };
const show = (r) => `${r.w} x ${r.h} at (${r.x}, ${r.y})`;
const waitMode = (target, mode) => target.waitForFunction((m) => Module._kv_game_mode() === m, { timeout: 30000 }, mode);
// Game frames run, from the page's figures.
const framesRun = (page) => page.evaluate(() => Module.HEAPF64[(Module._kv_stats() >> 3) + 1]);
async function waitFrames(page, n) {
  await page.waitForFunction((want) => Module.HEAPF64[(Module._kv_stats() >> 3) + 1] >= want, { timeout: 20000 },
                             await framesRun(page) + n);
}
// A key held for three game frames: the game reads its keys once a frame.
async function pressKey(page, key) {
  await page.keyboard.down(key);
  await waitFrames(page, 3);
  await page.keyboard.up(key);
}
// The title takes its menu's keys once it has faded in (20 frames).
async function waitTitleMenu(page) {
  await waitMode(page, MODE_TITLE);
  await waitFrames(page, 30);
}
// The page's console, without the software GPU's notes on its own command buffer (SwiftShader, when many
// frames are stepped at once): those come from this machine's renderer, not from the page.
const ours = (page) => page.kvConsole.filter((l) => !/^warn\w*: \[\.WebGL-\w+\]GL Driver Message \([^)]*Performance/.test(l));
const quiet = (page) => page.kvErrors.length === 0 &&
  !ours(page).some((l) => /^(error|warn|warning):/.test(l) || /Cannot find preloaded|GL emulation|reading 'state'/.test(l));
const noise = (page) => [...page.kvErrors, ...ours(page)].join('; ');

// The picture the game drew last (RGBA, top row first), after `frames` more frames of the stepped page.
async function stepPicture(target, frames) {
  const data = await target.evaluate((n) => {
    Module._kv_step(n);
    const p = Module._kv_picture();
    const bytes = Module.HEAPU8.subarray(p, p + 320 * 240 * 4);
    let s = '';
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s);
  }, frames);
  return Buffer.from(data, 'base64');
}

// A screenshot of the canvas at `box` (CSS px, device scale 1) checked for whole `scale` x `scale` blocks:
// { broken: blocks whose pixels differ, sampled: one pixel a block, as a 320 x 240 picture }.
async function blocks(page, box, scale) {
  if (box.w !== 320 * scale || box.h !== 240 * scale) return { broken: 76800, sampled: Buffer.alloc(320 * 240 * 4) };
  const shot = kv.PNG.sync.read(await page.screenshot({ clip: { x: box.x, y: box.y, width: box.w, height: box.h } }));
  let broken = 0;
  const sampled = Buffer.alloc(320 * 240 * 4);
  for (let by = 0; by < 240; by++)
    for (let bx = 0; bx < 320; bx++) {
      const at = (x, y) => ((by * scale + y) * shot.width + bx * scale + x) * 4;
      const first = at(0, 0);
      let same = true;
      for (let y = 0; y < scale; y++)
        for (let x = 0; x < scale; x++)
          for (let c = 0; c < 3; c++) if (shot.data[at(x, y) + c] !== shot.data[first + c]) same = false;
      if (!same) broken++;
      shot.data.copy(sampled, (by * 320 + bx) * 4, first, first + 4);
    }
  return { broken, sampled };
}

// ---- The canvas fills its frame -------------------------------------------------------------------

async function frame(browser, server) {
  // A portal's page with the game in a 640 x 480 frame: the canvas takes all of it, at 2 x with whole
  // 2 x 2 blocks that are the game's own picture.
  server.pages['/portal.html'] = '<!doctype html><link rel="icon" href="data:,"><body style="margin:0;background:#246">' +
    '<iframe id="game" src="index.html?step&seed=1&start=title" width="640" height="480" ' +
    'style="border:0;display:block"></iframe></body>';
  const page = await kv.newPage(browser);
  await page.goto(server.url + 'portal.html');
  const game = await (await page.$('#game')).contentFrame();
  await kv.waitStarted(game);
  const box = await game.$eval('#canvas', rect);
  check(box.x === 0 && box.y === 0 && box.w === 640 && box.h === 480, `in a 640 x 480 frame the canvas is ${show(box)}`);
  const picture = await stepPicture(game, 60);
  // The "?" button and the sound note lie over the canvas; the blocks are looked at without them.
  await game.addStyleTag({ content: '#help-button, #sound-note, #notice { visibility: hidden !important; }' });
  const b = await blocks(page, box, 2);
  const same = kv.comparePictures(b.sampled, picture);
  check(b.broken === 0 && same.ok, `the frame shows whole 2 x 2 blocks (${b.broken} of 76800 are not) and they are the ` +
        `game's picture (${same.pixels} pixels differ, ${same.beyond} beyond rounding)`);
  // The controls are behind "?" in the frame's corner; it opens them over the game and they close again.
  const state = () => game.evaluate(() => ({ head: getComputedStyle(document.getElementById('head')).display,
    help: getComputedStyle(document.getElementById('help')).display,
    button: (({ x, y, width, height }) => ({ x, y, w: width, h: height }))(document.getElementById('help-button').getBoundingClientRect()) }));
  await game.addStyleTag({ content: '#help-button { visibility: visible !important; }' });
  let s = await state();
  check(s.head === 'none' && s.help === 'none' && s.button.x >= 0 && s.button.x + s.button.w <= 640 && s.button.y >= 0 &&
        s.button.w <= 32, `no heading or controls text cost game pixels, a "?" of ${s.button.w} px sits in the frame's corner`);
  await game.click('#help-button');
  s = await state();
  const opened = s.help !== 'none';
  await game.click('#help-close');
  s = await state();
  check(opened && s.help === 'none', `"?" shows the controls over the game (${opened}) and the button closes them (${s.help})`);
  check(quiet(page), `no script errors or warnings (${noise(page)})`);
  if (keep) {
    await game.evaluate(() => Module._kv_step(240));
    await page.screenshot({ path: path.join(keep, 'web-portal-frame.png'), clip: { x: 0, y: 0, width: 640, height: 480 } });
  }
  await page.close();

  // Bare page for portals, narrow windows: the layouts by the window's size.
  const cases = [
    { name: '?embed in an 800 x 720 window', query: 'embed&step&seed=1&start=title', w: 800, h: 720,
      want: (r) => r.box.w === 640 && r.box.h === 480 && r.head === 'none' && r.help === 'none' },
    { name: 'an 800 x 720 window', query: 'step&seed=1&start=title', w: 800, h: 720,
      want: (r) => r.box.w === 640 && r.head !== 'none' && r.help !== 'none' && r.helpTop >= r.box.y + r.box.h },
    { name: 'a 300 x 500 window (under 1 x)', query: 'step&seed=1&start=title', w: 300, h: 500,
      want: (r) => r.box.x >= 0 && r.box.x + r.box.w <= 300 && r.box.w >= 280 && r.smooth },
    { name: 'a 500 x 300 window (1 x, no room below)', query: 'step&seed=1&start=title', w: 500, h: 300,
      want: (r) => r.box.w === 320 && r.box.y + r.box.h <= 300 && r.help === 'none' && !r.smooth },
  ];
  for (const c of cases) {
    const p = await kv.openGame(browser, server, c.query, null, (pg) => pg.setViewport({ width: c.w, height: c.h }));
    const r = await p.evaluate(() => {
      const c = document.getElementById('canvas').getBoundingClientRect();
      const help = document.getElementById('help');
      return { box: { x: c.x, y: c.y, w: c.width, h: c.height }, head: getComputedStyle(document.getElementById('head')).display,
               help: getComputedStyle(help).display, helpTop: help.getBoundingClientRect().y,
               smooth: getComputedStyle(document.getElementById('canvas')).imageRendering === 'auto' };
    });
    check(c.want(r), `${c.name}: the canvas is ${show(r.box)}${r.smooth ? ', smoothed' : ''}, heading ${r.head}, controls ${r.help}`);
    await p.close();
  }
}

// ---- Phones -----------------------------------------------------------------------------------------

// Sound waits for the end of a touch or a click: every context starts suspended, and resume() works only
// while the page handles a touchend or a click, as phone browsers have it.
function autoplayRule() {
  const Native = window.AudioContext;
  window.AudioContext = class extends Native {
    constructor(...a) { super(...a); super.suspend(); }
    resume() {
      const e = window.event;
      if (!e || (e.type !== 'touchend' && e.type !== 'click'))
        return Promise.reject(new DOMException('resume() outside a touchend or click', 'NotAllowedError'));
      return super.resume();
    }
  };
}

const PHONE = { deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const PHONE_AGENT = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0 Mobile Safari/537.36';

// Touches through the browser's own input: fingers by id, at the centres of buttons. A tap holds its
// button for three game frames, as a finger does for longer: the game reads its keys once a frame.
async function fingers(page) {
  const cdp = await page.createCDPSession();
  const down = new Map();
  const centre = async (key) => page.$eval(`.pad button[data-key="${key}"]`, (b) => {
    const r = b.getBoundingClientRect();
    return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
  });
  const send = async (type) => cdp.send('Input.dispatchTouchEvent',
    { type, touchPoints: type === 'touchEnd' ? [] : [...down.entries()].map(([id, p]) => ({ x: p.x, y: p.y, id })) });
  let next = 1;
  return {
    async press(key) { const id = next++; down.set(id, await centre(key)); await send('touchStart'); return id; },
    async lift(id) { down.delete(id); await send(down.size ? 'touchMove' : 'touchEnd'); },
    async tap(key) {
      const id = await this.press(key);
      await waitFrames(page, 3);
      await this.lift(id);
    },
  };
}

const player = (page) => page.evaluate(() => {
  const p = Module._kv_player();
  const s = Array.from(Module.HEAP32.subarray(p >> 2, (p >> 2) + 6));
  return { control: s[0], air: s[1], power: s[2], gauge: s[3], blasts: s[4], x: s[5] };
});

async function phone(browser, server) {
  for (const o of [{ name: 'portrait 390 x 844', w: 390, h: 844 }, { name: 'landscape 844 x 390', w: 844, h: 390 }]) {
    const setup = async (pg) => { await pg.setUserAgent(PHONE_AGENT); await pg.setViewport({ width: o.w, height: o.h, ...PHONE }); };
    const page = await kv.openGame(browser, server, 'seed=1&start=stage&difficulty=0&stage-index=0&powered', null, setup);
    const r = await page.evaluate(() => {
      const box = (e) => { const r = e.getBoundingClientRect(); return { x: r.x, y: r.y, w: r.width, h: r.height }; };
      const buttons = Array.from(document.querySelectorAll('.pad button, #help-button'))
        .filter((b) => getComputedStyle(b).visibility === 'visible' && b.offsetParent !== null)
        .map((b) => ({ key: b.getAttribute('data-key') || 'help', ...box(b) }));
      return { canvas: box(document.getElementById('canvas')), buttons };
    });
    const c = r.canvas, scale = c.w / 320;
    if (o.w > o.h) check(scale >= 1.5, `${o.name}: the canvas is ${show(c)}, ${scale.toFixed(3)} x`);
    else check(c.y === 0 && r.buttons.every((b) => b.y >= c.y + c.h), `${o.name}: the canvas (${show(c)}) is on top, the buttons below it`);
    const inside = (b) => b.x >= 0 && b.y >= 0 && b.x + b.w <= o.w && b.y + b.h <= o.h;
    const apart = (b) => b.x + b.w <= c.x || b.x >= c.x + c.w || b.y + b.h <= c.y || b.y >= c.y + c.h;
    const bad = r.buttons.filter((b) => !inside(b) || !apart(b));
    const keys = r.buttons.map((b) => b.key).sort().join(' ');
    check(bad.length === 0 && ['left', 'right', 'down', 'jump', 'shot'].every((k) => keys.includes(k)),
          `${o.name}: every button (${keys}) is inside the screen and off the canvas` +
          (bad.length ? `; not: ${bad.map((b) => b.key + ' ' + show(b)).join(', ')}` : ''));

    // Touch only: run right, jump while running (two fingers), then Down + SHOT sets off the blast.
    const f = await fingers(page);
    await page.waitForFunction(() => Module._kv_player && Module.HEAP32[(Module._kv_player() >> 2)] === 1, { timeout: 20000 });
    const start = await player(page);
    const right = await f.press('right');
    await page.waitForFunction((x0) => Module.HEAP32[(Module._kv_player() >> 2) + 5] > x0 + 8, { timeout: 10000 }, start.x)
      .catch(() => {});
    await f.tap('jump');
    const jumped = await page.waitForFunction(() => Module.HEAP32[(Module._kv_player() >> 2) + 1] === 1, { timeout: 10000 })
      .then(() => true, () => false);
    const running = await player(page);
    await f.lift(right);
    check(running.x > start.x + 8 && jumped, `${o.name}: running by touch (x ${start.x} to ${running.x}), jumping while running: ${jumped}`);
    await page.waitForFunction(() => Module.HEAP32[(Module._kv_player() >> 2) + 1] === 0, { timeout: 10000 }).catch(() => {});
    const before = await player(page);
    const down = await f.press('down');
    await f.tap('shot');
    const blast = await page.waitForFunction(() => Module.HEAP32[(Module._kv_player() >> 2) + 4] > 0, { timeout: 10000 })
      .then(() => true, () => false);
    await f.lift(down);
    check(before.power === 1 && blast, `${o.name}: powered (level ${before.power}, gauge ${before.gauge}), Down + SHOT sets off a blast: ${blast}`);
    check(quiet(page), `${o.name}: no script errors or warnings (${noise(page)})`);
    if (keep) {
      // At one device pixel per CSS pixel, to keep the picture small.
      await page.setViewport({ width: o.w, height: o.h, ...PHONE, deviceScaleFactor: 1 });
      await page.waitForFunction(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(true)))));
      await page.screenshot({ path: path.join(keep, `web-phone-${o.w > o.h ? 'landscape' : 'portrait'}.png`) });
    }
    await page.close();
  }

  // The title by touch, under the phone's sound rule: the first tap starts the sound and the run.
  const setup = async (pg) => { await pg.setUserAgent(PHONE_AGENT); await pg.setViewport({ width: 390, height: 844, ...PHONE }); };
  const page = await kv.openGame(browser, server, 'seed=1&start=title', autoplayRule, setup);
  await waitTitleMenu(page);
  const before = await page.evaluate(() => Module.kvAudioContext.state);
  const f = await fingers(page);
  await f.tap('jump');
  const sound = await page.waitForFunction(() => Module.kvAudioContext.state === 'running', { timeout: 5000 })
    .then(() => 'running', () => page.evaluate(() => Module.kvAudioContext.state));
  const run = await waitMode(page, MODE_STAGE).then(() => true, () => false);
  check(before === 'suspended' && sound === 'running', `the first tap starts the sound (${before}, then ${sound})`);
  check(run, `the first tap on JUMP starts a run from the title: ${run}`);
  check(quiet(page), `no script errors or warnings (${noise(page)})`);
  await page.close();
}

// ---- Loading and failure ----------------------------------------------------------------------------

// A copy of the build (links to its files) without some of them, served on a server of its own.
function partialBuild(missing) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kv-web-part-'));
  const from = path.resolve(webDir);
  for (const f of fs.readdirSync(from))
    if (!missing.includes(f) && fs.statSync(path.join(from, f)).isFile()) fs.symlinkSync(path.join(from, f), path.join(dir, f));
  return dir;
}

// What the page shows in words (its loading box where it has one).
const loadMessage = (page) => page.evaluate(() => {
  const l = document.getElementById('loading');
  return l ? (getComputedStyle(l).display !== 'none' ? l.textContent.trim() : '') : document.body.innerText.trim();
});

async function loadingBar(browser) {
  const http = require('http');
  const dir = path.resolve(webDir);
  let release;
  const held = new Promise((r) => { release = r; });
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(req.url.split('?')[0]).slice(1) || 'index.html';
    if (name.includes('/') || !fs.existsSync(path.join(dir, name))) { res.writeHead(404); res.end(); return; }
    const body = fs.readFileSync(path.join(dir, name));
    res.writeHead(200, { 'Content-Type': { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' }[path.extname(name)] ||
                                         'application/octet-stream', 'Content-Length': body.length, 'Cache-Control': 'no-store' });
    if (name !== 'kestavim.data') { res.end(body); return; }
    res.write(body.subarray(0, body.length >> 1));
    held.then(() => res.end(body.subarray(body.length >> 1)));
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const page = await kv.newPage(browser);
  await page.goto('http://127.0.0.1:' + server.address().port + '/?seed=1');
  const bar = () => page.evaluate(() => {
    const box = (e) => { const r = e.getBoundingClientRect(); return { x: r.x, y: r.y, w: r.width, h: r.height }; };
    const fill = document.getElementById('bar-fill');
    return { width: fill.getBoundingClientRect().width / document.getElementById('bar').clientWidth,
             shown: getComputedStyle(document.getElementById('loading')).display !== 'none',
             over: box(document.getElementById('loading')), canvas: box(document.getElementById('canvas')) };
  });
  // Half the data and all of the wasm are in: over a third of the bytes, not all.
  await page.waitForFunction(() => {
    const f = document.getElementById('bar-fill');
    return f && f.getBoundingClientRect().width > document.getElementById('bar').clientWidth * 0.3;
  }, { timeout: 20000 }).catch(() => {});
  const during = await bar();
  release();
  await kv.waitStarted(page);
  const after = await bar();
  const sameBox = (a, b) => a.x === b.x && a.y === b.y && a.w === b.w && a.h === b.h;
  check(during.shown && sameBox(during.over, during.canvas) && during.width > 0.3 && during.width < 0.9 && !after.shown,
        `loading: a bar over the canvas (${show(during.over)}) shows ${(100 * during.width).toFixed(0)} % while half the data ` +
        `is in, and goes when the game starts (${!after.shown})`);
  await page.close();
  await new Promise((r) => { server.close(r); server.closeAllConnections(); });
}

async function failures(browser, normal) {
  // A normal load and some play: nothing on the console but what the game prints, no errors. The sound
  // rule refuses resume() on a key, as a browser may, and the page must take the refusal quietly.
  let server = normal;
  let page = await kv.openGame(browser, server, 'seed=1', autoplayRule);
  await waitTitleMenu(page);
  await pressKey(page, 'ArrowDown');
  await pressKey(page, 'ArrowUp');
  await page.click('#canvas');
  await page.waitForFunction(() => Module.kvAudioContext.state === 'running', { timeout: 5000 }).catch(() => {});
  await pressKey(page, 'z');
  await waitMode(page, MODE_STAGE);
  check(quiet(page) && ours(page).length === 0, `a normal load and a run's start: nothing on the console (${noise(page)})`);
  await page.close();

  // On a slow link: the server sends half of kestavim.data and holds the rest until the test lets it go.
  // Meanwhile a bar over the canvas shows the part that has come; then the game starts and the bar goes.
  await loadingBar(browser);

  // Missing files and a browser without WebAssembly: a message on the page says what is wrong.
  const cases = [
    { name: 'kestavim.data missing (404)', missing: ['kestavim.data'], want: /kestavim\.data.*missing.*404/ },
    { name: 'kestavim.wasm missing (404)', missing: ['kestavim.wasm'], want: /kestavim\.wasm.*missing.*404/ },
    { name: 'kestavim.js missing (404)', missing: ['kestavim.js'], want: /kestavim\.js.*missing/ },
    { name: 'no WebAssembly', missing: [], before: () => { delete window.WebAssembly; }, want: /WebAssembly/ },
  ];
  for (const c of cases) {
    const dir = partialBuild(c.missing);
    server = await kv.serve(dir);
    page = await kv.newPage(browser);
    if (c.before) await page.evaluateOnNewDocument(c.before);
    await page.goto(server.url);
    const text = await page.waitForFunction((re) => {
      const l = document.getElementById('loading');
      return l && l.classList.contains('failed') && new RegExp(re).test(document.getElementById('status').textContent);
    }, { timeout: 20000 }, c.want.source).then(() => loadMessage(page), () => loadMessage(page));
    check(c.want.test(text), `${c.name}: the page says "${text}"`);
    await page.close();
    await server.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }

  // No storage, no sound: the game reaches the title and plays on, and says so once.
  server = normal;
  const without = [
    { name: 'without indexedDB', before: () => { Object.defineProperty(window, 'indexedDB', { value: undefined, configurable: true }); },
      want: /without saving/ },
    { name: 'with AudioContext throwing', before: () => {
        window.AudioContext = function () { throw new DOMException('no audio device', 'NotSupportedError'); };
      }, want: /silently/ },
  ];
  for (const c of without) {
    page = await kv.openGame(browser, server, 'seed=1', c.before);
    const title = await waitTitleMenu(page).then(() => true, () => false);
    const said = await page.evaluate(() => document.getElementById('notice').classList.contains('off') ? '' :
                                             document.getElementById('notice').textContent);
    await pressKey(page, 'z');
    const run = await waitMode(page, MODE_STAGE).then(() => true, () => false);
    await pressKey(page, 'ArrowRight');
    check(title && run && c.want.test(said), `${c.name}: the title came up (${title}), a run started (${run}), the page says "${said}"`);
    check(page.kvErrors.length === 0, `${c.name}: no script errors (${page.kvErrors.join('; ')})`);
    await page.close();
  }
}

// ---- Offline and installable ------------------------------------------------------------------------

async function offline(browser) {
  // Load once, cut the network, reload: the title comes up from the worker's cache.
  let server = await kv.serve(path.resolve(webDir));
  let page = await kv.openGame(browser, server, 'seed=1');
  await page.waitForFunction(() => Module.kvOffline === 'ready', { timeout: 30000 }).catch(() => {});
  const manifest = await page.evaluate(async () => {
    const link = document.querySelector('link[rel=manifest]');
    const m = await (await fetch(link.href)).json();
    const icons = await Promise.all(m.icons.map(async (i) => {
      const img = new Image();
      img.src = new URL(i.src, link.href).href;
      await img.decode();
      return `${i.sizes}:${img.naturalWidth}x${img.naturalHeight}`;
    }));
    return { name: m.name, display: m.display, start: m.start_url, icons };
  });
  check(manifest.icons.includes('192x192:192x192') && manifest.icons.includes('512x512:512x512') && manifest.start === './',
        `the manifest names the game (${manifest.name}, ${manifest.display}, start ${manifest.start}) with icons ${manifest.icons.join(', ')}`);
  await server.close();
  await page.goto(server.url + '?seed=1&start=title');
  const title = await kv.waitStarted(page).then(() => waitMode(page, MODE_TITLE)).then(() => true, (e) => String(e).slice(0, 80));
  check(title === true, `offline, a reload brings up the title: ${title}`);
  check(page.kvErrors.length === 0, `offline: no script errors (${page.kvErrors.join('; ')})`);
  await page.close();

  // A new build (here: one changed file, and the worker with another hash, as the build writes it) fills a
  // cache of its own; when the old build's last page is gone it takes over and deletes the old cache, and
  // the next visit gets the new files. The game is served from /game/, so that a page beside it can watch
  // the caches without being one of the worker's pages.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kv-web-build-'));
  for (const f of fs.readdirSync(webDir)) if (fs.statSync(path.join(webDir, f)).isFile()) fs.copyFileSync(path.join(webDir, f), path.join(dir, f));
  server = await kv.serve(dir, '/game/');
  server.pages['/watch.html'] = '<!doctype html><title>watch</title>';
  page = await kv.openGame(browser, server, 'seed=1');
  await page.waitForFunction(() => Module.kvOffline === 'ready', { timeout: 30000 });
  const first = await page.evaluate(() => caches.keys());
  const old = /var VERSION = '([0-9a-f]+)'/.exec(fs.readFileSync(path.join(dir, 'sw.js'), 'utf8'))[1];
  fs.appendFileSync(path.join(dir, 'page.css'), '/* the next build */\n');
  fs.writeFileSync(path.join(dir, 'sw.js'), fs.readFileSync(path.join(dir, 'sw.js'), 'utf8').replace(old, 'next' + old));
  await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
  await page.waitForFunction(() => navigator.serviceWorker.getRegistration().then((r) => !!r.waiting), { timeout: 30000 });
  const during = await page.evaluate(async () => (await (await fetch('page.css')).text()).includes('the next build'));
  const watch = await kv.newPage(browser);
  await watch.goto(server.origin + '/watch.html');
  await page.close();
  await watch.waitForFunction((v) => caches.keys().then((k) => k.length === 1 && k[0] === 'kestavim-next' + v), { timeout: 30000 }, old)
    .catch(() => {});
  const after = await watch.evaluate(() => caches.keys());
  await watch.close();
  page = await kv.openGame(browser, server, 'seed=1');
  const css = await page.evaluate(async () => (await (await fetch('page.css')).text()).includes('the next build'));
  check(first.length === 1 && first[0] === 'kestavim-' + old && !during && after.length === 1 && after[0] === 'kestavim-next' + old && css,
        `a new build replaces the cache: ${first.join(',')} then ${after.join(',')}; the old page kept the old files ` +
        `(${!during}), the next visit has the new ones (${css})`);
  await page.close();
  await server.close();
  fs.rmSync(dir, { recursive: true, force: true });
}

// ---- Two pages, one save ----------------------------------------------------------------------------

const word = (bytes, offset) => Buffer.from(bytes).readInt32LE(offset);

async function twoPages(browser, server) {
  // Page B is opened first and left on the title.
  const b = await kv.openGame(browser, server, 'step&seed=1');
  await b.evaluate(() => Module._kv_step(200));
  check(await b.evaluate(() => Module._kv_game_mode()) === MODE_TITLE, 'page B waits on the title');
  // Page A plays a whole run of EASY to its ending: the save records it completed, with its score.
  const replay = path.join(srcDir, 'tests/replays/run_0.txt');
  const last = Number(/ending left at frame (\d+), score (\d+)/.exec(fs.readFileSync(replay, 'utf8'))[1]);
  const score = Number(/ending left at frame (\d+), score (\d+)/.exec(fs.readFileSync(replay, 'utf8'))[2]);
  const a = await kv.openGame(browser, server, 'step&seed=1&start=stage&difficulty=0&stage-index=0');
  const readsBefore = await b.evaluate(() => Module.kvSavesRead || 0);
  await kv.drive(a, kv.readScript(replay), last + 1, []);
  await a.waitForFunction(() => (Module.kvSavesStored || 0) >= 1, { timeout: 20000 });
  const stored = await a.evaluate(() => Array.from(Module.FS.readFile('/kestavim/save')));
  check(word(stored, 20) === 1 && word(stored, 32) === score, `page A's run stored EASY completed (${word(stored, 20)}) with its score (${word(stored, 32)})`);
  // Page B learns of the stored save, then starts a run (the title fades out first): its write must keep
  // page A's progress.
  // Page B stays a tab in the background, where no animation frames come: its waits look every 50 ms.
  const read = await b.waitForFunction((n) => (Module.kvSavesRead || 0) > n, { timeout: 20000, polling: 50 }, readsBefore)
    .then(() => true, () => false);
  const storedB = await b.evaluate(() => Module.kvSavesStored || 0);
  await kv.drive(b, kv.readScript(null, '0 J\n1 -\n'), 60, []);
  const wrote = await b.waitForFunction((n) => (Module.kvSavesStored || 0) > n, { timeout: 20000, polling: 50 }, storedB)
    .then(() => true, () => false);
  const modeB = await b.evaluate(() => Module._kv_game_mode());
  check(read && modeB === MODE_STAGE && wrote, `page B read the stored save again (${read}), started a run (mode ${modeB}) ` +
        `and stored its save (${wrote})`);
  const c = await kv.openGame(browser, server, 'step&seed=1');
  const after = await c.evaluate(() => Array.from(Module.FS.readFile('/kestavim/save')));
  check(word(after, 20) === 1 && word(after, 32) === score,
        `after page B's run start the stored save still has EASY completed (${word(after, 20)}) and the score ${score} (${word(after, 32)})`);
  check(a.kvErrors.length + b.kvErrors.length === 0, `no script errors (${[...a.kvErrors, ...b.kvErrors].join('; ')})`);
  for (const p of [a, b, c]) await p.close();
}

// ---- Ready to upload --------------------------------------------------------------------------------

// A plain static server (Python's) for ROOT on a free port; resolves to { url, stop }.
function pythonServer(root) {
  return new Promise((resolve, reject) => {
    const child = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', root],
                        { stdio: ['ignore', 'pipe', 'ignore'] });
    let out = '';
    child.on('error', reject);
    child.stdout.on('data', (d) => {
      out += d;
      const m = /port (\d+)/.exec(out);
      if (m) resolve({ url: 'http://127.0.0.1:' + m[1] + '/', stop: () => new Promise((r) => { child.on('exit', r); child.kill(); }) });
    });
  });
}

async function packageTest(browser) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'kv-web-zip-'));
  const zip = path.join(work, 'kestavim-web.zip');
  execFileSync('sh', [path.join(srcDir, 'scripts/package-web.sh'), '--web', path.resolve(webDir), '--out', zip], { stdio: ['ignore', 'inherit', 'inherit'] });
  const names = execFileSync('unzip', ['-Z1', zip], { encoding: 'utf8' }).trim().split('\n');
  check(names.includes('index.html') && names.every((n) => !n.includes('/')),
        `the zip holds index.html at its root with ${names.length} files, no directories (${names.join(' ')})`);
  const root = path.join(work, 'site'), dir = path.join(root, 'games', 'kestavim');
  fs.mkdirSync(dir, { recursive: true });
  execFileSync('unzip', ['-q', zip, '-d', dir]);
  // Only relative addresses: no file names an absolute path or another site.
  const absolute = names.filter((n) => /\.(html|js|css|webmanifest)$/.test(n) && !n.endsWith('.gz'))
    .filter((n) => /(src|href)\s*=\s*["']\/|url\(\s*["']?\//.test(fs.readFileSync(path.join(dir, n), 'utf8')));
  check(absolute.length === 0, `the page's files use relative addresses only (${absolute.join(' ') || 'none absolute'})`);
  const gz = names.filter((n) => n.endsWith('.gz'));
  const zlib = require('zlib');
  const same = gz.filter((n) => zlib.gunzipSync(fs.readFileSync(path.join(dir, n))).equals(fs.readFileSync(path.join(dir, n.slice(0, -3)))));
  check(['kestavim.wasm.gz', 'kestavim.data.gz', 'kestavim.js.gz'].every((n) => same.includes(n)),
        `precompressed copies beside the files for servers that use them: ${gz.map((n) => n + ' ' + fs.statSync(path.join(dir, n)).size).join(', ')}`);
  // Served as they are under /games/kestavim/ by a plain static server, the game plays.
  const server = await pythonServer(root);
  const page = await kv.newPage(browser);
  await page.goto(server.url + 'games/kestavim/?seed=1');
  await kv.waitStarted(page);
  const title = await waitTitleMenu(page).then(() => true, () => false);
  await pressKey(page, 'z');
  const run = await waitMode(page, MODE_STAGE).then(() => true, () => false);
  check(title && run, `unpacked under /games/kestavim/ on Python's static server: the title (${title}), a run (${run})`);
  check(quiet(page), `no script errors or warnings (${noise(page)})`);
  await page.close();
  await server.stop();
  fs.rmSync(work, { recursive: true, force: true });
}

const TESTS = { frame, phone, failures, offline, two_pages: twoPages, package: packageTest };

(async () => {
  if (!TESTS[test] || !webDir || !srcDir) {
    console.error('usage: page_tests.js ' + Object.keys(TESTS).join('|') + ' WEB_DIR SOURCE_DIR');
    process.exit(2);
  }
  const browser = await kv.launch();
  const server = await kv.serve(path.resolve(webDir));
  try {
    await TESTS[test](browser, server);
  } catch (e) {
    check(false, 'the test ran to its end: ' + (e && e.stack || e));
  } finally {
    await browser.close();
    await server.close();
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
})();
