// Shared pieces of the browser tests: a static server for the build on the loopback address, headless
// Chromium (software WebGL) driven by puppeteer-core, input scripts turned into real key presses, the
// simulator's pictures and the picture comparison.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const http = require('http');
const { execFileSync } = require('child_process');
const puppeteer = require('puppeteer-core');
const { PNG } = require('pngjs');

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.css': 'text/css',
                '.png': 'image/png', '.webmanifest': 'application/manifest+json' };

// Serves dir on 127.0.0.1 at a free port under the path base (default /); resolves to { url, origin,
// close, pages }. Pages put into `pages` (path from the origin to HTML) are served beside the build.
function serve(dir, base) {
  base = base || '/';
  const pages = {};
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(req.url.split('?')[0]);
    if (pages[name]) {
      res.writeHead(200, { 'Content-Type': 'text/html', 'Cache-Control': 'no-store' });
      res.end(pages[name]);
      return;
    }
    if (!name.startsWith(base)) { res.writeHead(404); res.end(); return; }
    const rest = name.slice(base.length);
    const file = path.join(dir, rest === '' ? 'index.html' : path.normalize(rest));
    if (!file.startsWith(dir)) { res.writeHead(403); res.end(); return; }
    fs.readFile(file, (err, body) => {
      if (err) { res.writeHead(404); res.end(); return; }
      res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
                           'Cache-Control': 'no-store' });
      res.end(body);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    origin: 'http://127.0.0.1:' + server.address().port,
    url: 'http://127.0.0.1:' + server.address().port + base,
    pages,
    // Closes the server and every open connection: the network is gone.
    close: () => new Promise((r) => { server.close(r); server.closeAllConnections(); }),
  })));
}

// Headless Chromium from Debian with SwiftShader's WebGL, a fresh profile and no network of its own.
// Sound waits for a key or a click, as in a browser a person uses. Chromium refuses to run as root
// inside its sandbox, so only then is the sandbox left out.
async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kv-chromium-'));
  const args = ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--autoplay-policy=user-gesture-required', '--window-size=800,720',
                '--user-data-dir=' + profile];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: process.env.KV_CHROMIUM || '/usr/bin/chromium',
                                           headless: false, args, defaultViewport: { width: 800, height: 720 } });
  const close = browser.close.bind(browser);
  browser.close = async () => { await close(); fs.rmSync(profile, { recursive: true, force: true }); };
  return browser;
}

// Opens the page with the given address options and waits for the game's start-up.
// page.kvErrors collects the page's uncaught errors and rejections, page.kvConsole its console lines.
async function openGame(browser, server, query, before, setup) {
  const page = await newPage(browser);
  if (setup) await setup(page);
  if (before) await page.evaluateOnNewDocument(before);
  await page.goto(server.url + (query ? '?' + query : ''));
  await waitStarted(page);
  return page;
}

async function newPage(browser) {
  const page = await browser.newPage();
  page.kvErrors = [];
  page.kvConsole = [];
  page.on('pageerror', (e) => page.kvErrors.push(e.message));
  page.on('console', (m) => page.kvConsole.push(m.type() + ': ' + m.text()));
  return page;
}

async function waitStarted(page) {
  await page.waitForFunction(() => window.Module && Module.kvAudioContext !== undefined, { timeout: 120000 });
}

// Input scripts as the simulator reads them: FRAME HELD lines, '#' comments; from a file, or from text.
function readScript(file, text) {
  const steps = [];
  (text !== undefined ? text : fs.readFileSync(file, 'utf8')).split('\n').forEach((line, i) => {
    const text = line.replace(/#.*/, '').trim();
    if (!text) return;
    const m = /^(\d+)\s+([LRUDJS]+|-)$/.exec(text);
    if (!m) throw new Error(file + ':' + (i + 1) + ': not FRAME HELD');
    steps.push({ frame: Number(m[1]), held: m[2] === '-' ? '' : m[2] });
  });
  return steps;
}

const ARROWS = { L: 'ArrowLeft', R: 'ArrowRight', U: 'ArrowUp', D: 'ArrowDown' };

// The keys that hold the letters now: jump and shot follow the game's key swap, as a player's fingers would.
function keysFor(held, swapped) {
  const keys = new Set();
  for (const c of held) {
    if (ARROWS[c]) keys.add(ARROWS[c]);
    else if (c === 'J') keys.add(swapped ? 'x' : 'z');
    else if (c === 'S') keys.add(swapped ? 'z' : 'x');
  }
  return keys;
}

// Runs `frames` frames of the stepped page (one game frame a step) with the script's keys pressed and
// released at its frames; returns the pictures of the listed frames (Buffer of RGBA, top row first).
async function drive(page, script, frames, pictureFrames) {
  const wanted = new Set(pictureFrames);
  const pictures = new Map();
  const down = new Set();
  let next = 0, held = '';
  for (let f = 0; f < frames;) {
    while (next < script.length && script[next].frame <= f) held = script[next++].held;
    const swapped = await page.evaluate(() => Module._kv_key_swap() !== 0);
    const keys = keysFor(held, swapped);
    for (const k of [...down]) if (!keys.has(k)) { await page.keyboard.up(k); down.delete(k); }
    for (const k of keys) if (!down.has(k)) { await page.keyboard.down(k); down.add(k); }
    // Up to the next change of keys or the next picture, whichever comes first.
    let end = frames;
    if (next < script.length) end = Math.min(end, script[next].frame);
    for (const p of wanted) if (p >= f && p + 1 < end) end = p + 1;
    const n = end - f;
    const picture = wanted.has(end - 1);
    const data = await page.evaluate((n, picture) => {
      Module._kv_step(n);
      if (!picture) return null;
      const p = Module._kv_picture();
      const bytes = Module.HEAPU8.subarray(p, p + 320 * 240 * 4);
      let s = '';
      for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      return btoa(s);
    }, n, picture);
    if (data) pictures.set(end - 1, Buffer.from(data, 'base64'));
    f = end;
  }
  for (const k of down) await page.keyboard.up(k);
  return pictures;
}

// The simulator's run of the same frames in a scratch directory (its own data/, no save unless given);
// returns { dir, picture(frame) }.
function simulate(sim, data, simArgs, pictureFrames, save) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kv-sim-'));
  fs.symlinkSync(data, path.join(dir, 'data'));
  if (save) fs.writeFileSync(path.join(dir, 'save'), save);
  execFileSync(sim, [...simArgs, '--png', 'png', '--png-frames', pictureFrames.join(',')], { cwd: dir, stdio: ['ignore', 'ignore', 'inherit'] });
  return {
    dir,
    picture: (f) => PNG.sync.read(fs.readFileSync(path.join(dir, 'png', String(f).padStart(6, '0') + '.png'))).data,
    remove: () => fs.rmSync(dir, { recursive: true, force: true }),
  };
}

// Two software renderers round blending differently by a step or two of 255. Beyond that, the edges of
// rotated sprites (sparks, stars, smoke) pick their texels a little differently: nearest sampling at a
// texel boundary falls on one side in the browser's rasterizer and the other in the simulator's, so a
// screen full of spinning stars differs in a scatter of single pixels. Those are allowed as long as no
// 16 x 16 cell of the picture holds more than STRAY_PER_CELL of them (under a tenth of a cell) and the
// whole picture no more than STRAY_PIXELS: a sprite missing or out of place, a wrong blend or a missing
// texture fills whole cells and still fails.
const BLEND_ROUNDING = 2;
const STRAY_PER_CELL = 24;
const STRAY_PIXELS = 768;  // 1 % of the 320 x 240 picture
const PICTURE_WIDTH = 320;

// { pixels: pixels that differ at all, beyond: those beyond rounding, cell: the most of those in one
//   16 x 16 cell, worst: largest channel difference, ok }
function comparePictures(a, b) {
  let pixels = 0, beyond = 0, worst = 0;
  const cells = new Map();
  for (let i = 0; i < a.length; i += 4) {
    let d = 0;
    for (let c = 0; c < 3; c++) d = Math.max(d, Math.abs(a[i + c] - b[i + c]));
    if (d) pixels++;
    if (d > BLEND_ROUNDING) {
      beyond++;
      const p = i / 4, key = Math.floor(p / PICTURE_WIDTH / 16) * 1000 + Math.floor((p % PICTURE_WIDTH) / 16);
      cells.set(key, (cells.get(key) || 0) + 1);
    }
    worst = Math.max(worst, d);
  }
  const cell = Math.max(0, ...cells.values());
  return { pixels, beyond, cell, worst,
           ok: a.length === b.length && beyond <= STRAY_PIXELS && cell <= STRAY_PER_CELL };
}

function writePicture(file, rgba) {
  const png = new PNG({ width: 320, height: 240 });
  png.data = Buffer.from(rgba);
  fs.writeFileSync(file, PNG.sync.write(png));
}

module.exports = { serve, launch, openGame, newPage, waitStarted, readScript, drive, simulate, comparePictures, writePicture,
                   PNG };
