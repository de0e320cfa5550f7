// The browser build in headless Chromium: node web_tests.js TEST WEB_DIR SIM DATA_DIR SOURCE_DIR
// TEST is pictures, sound, save, speed, demo or pause. Each prints its figures and ends with "N passed, N failed".
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const kv = require('./kv_web.js');

const [test, webDir, sim, dataDir, srcDir] = process.argv.slice(2);
let passed = 0, failed = 0;
function check(ok, what) {
  if (ok) passed++; else failed++;
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
}
function sleep(ms) { return new Promise((r) => setTimeout(r, ms)); }

// The game's own beginning: the opening runs into the title by itself, Z starts a run on EASY, and the
// stage is played on (the script of the team's opening checks).
const OPENING_SCRIPT = '0 -\n200 J\n201 -\n400 J\n401 -\n500 D\n501 -\n520 J\n521 -\n700 R\n';

async function pictures(browser, server) {
  const openingScript = path.join(os.tmpdir(), 'kv-web-opening-' + process.pid + '.txt');
  fs.writeFileSync(openingScript, OPENING_SCRIPT);
  const cases = [
    { name: 'opening, title, stage 0 of EASY', query: 'step&seed=1', simArgs: ['--seed', '1'],
      script: openingScript, frames: [0, 30, 150, 250, 410, 600, 900] },
    { name: 'stage 1 of NORMAL', query: 'step&seed=1&start=stage&difficulty=1&stage-index=1',
      simArgs: ['--seed', '1', '--start', 'stage', '--difficulty', '1', '--stage-index', '1'],
      script: path.join(srcDir, 'tests/replays/stg_11.txt'), frames: [1, 200, 500, 900, 1300, 1700] },
  ];
  const keep = process.env.KV_WEB_PICTURES;  // a directory to keep the browser's pictures in, for a look
  for (const c of cases) {
    const last = Math.max(...c.frames) + 1;
    const run = kv.simulate(sim, dataDir, [...c.simArgs, '--input', c.script, '--frames', String(last)], c.frames);
    const page = await kv.openGame(browser, server, c.query);
    const shots = await kv.drive(page, kv.readScript(c.script), last, c.frames);
    for (const f of c.frames) {
      const r = kv.comparePictures(shots.get(f), run.picture(f));
      check(r.ok, `${c.name}, frame ${f}: ${r.pixels} pixels differ, ${r.beyond} beyond rounding (at most ${r.cell} in a 16 x 16 cell), by ${r.worst} at most`);
      if (keep) kv.writePicture(path.join(keep, `web-${c.query.replace(/[^a-z0-9]+/g, '_')}-${f}.png`), shots.get(f));
    }
    // The page itself shows that picture, each logical pixel a square of whole screen pixels.
    const f = c.frames[c.frames.length - 1];
    const box = await page.$eval('#canvas', (e) => { const r = e.getBoundingClientRect(); return [r.x, r.y, r.width, r.height]; });
    const scale = box[2] / 320;
    const shot = kv.PNG.sync.read(await page.screenshot({ clip: { x: box[0], y: box[1], width: box[2], height: box[3] } }));
    const sampled = Buffer.alloc(320 * 240 * 4);
    for (let y = 0; y < 240; y++)
      for (let x = 0; x < 320; x++)
        shot.data.copy(sampled, (y * 320 + x) * 4, ((y * scale + (scale >> 1)) * shot.width + x * scale + (scale >> 1)) * 4,
                       ((y * scale + (scale >> 1)) * shot.width + x * scale + (scale >> 1)) * 4 + 4);
    const onScreen = kv.comparePictures(sampled, run.picture(f));
    check(Number.isInteger(scale) && scale >= 1 && onScreen.ok,
          `${c.name}, frame ${f} as the page shows it at ${scale} x: ${onScreen.pixels} pixels differ, ${onScreen.beyond} beyond rounding, by ${onScreen.worst} at most`);
    check(page.kvErrors.length === 0, `${c.name}: no script errors (${page.kvErrors.join('; ')})`);
    await page.close();
    run.remove();
  }
  // The comparison catches a build that draws without its pictures: here the browser drops every
  // texture upload, and every compared frame must fail.
  const c = cases[0];
  const frames = [150, 410];
  const run = kv.simulate(sim, dataDir, [...c.simArgs, '--input', c.script, '--frames', '411'], frames);
  const page = await kv.openGame(browser, server, c.query, () => {
    for (const gl of [WebGLRenderingContext, window.WebGL2RenderingContext].filter(Boolean))
      gl.prototype.texImage2D = function () {};
  });
  const shots = await kv.drive(page, kv.readScript(c.script), 411, frames);
  for (const f of frames) {
    const r = kv.comparePictures(shots.get(f), run.picture(f));
    check(!r.ok, `without textures, frame ${f} is told apart: ${r.pixels} pixels differ, ${r.beyond} beyond rounding`);
  }
  await page.close();
  run.remove();
  fs.rmSync(openingScript, { force: true });
}

// Taps on the page's audio output: what the synthesizer's buffers (sources played straight out) and
// the effects (sources through a panner) send to the speakers, peak sample values and counts. The
// peaks are taken on the audio thread (an AudioWorklet sees every sample), so a busy page misses none.
function tapAudio() {
  // Sound waits for a key or a click, as a browser that a person uses makes it (headless Chromium
  // would let it start at once): every context starts suspended, and only the page's own listeners
  // and the game's resume it.
  const PEAK = `registerProcessor('kv-peak', class extends AudioWorkletProcessor {
    constructor() { super(); this.peak = 0; }
    process(inputs, outputs) {
      let peak = this.peak;
      inputs[0].forEach((samples, c) => {
        if (outputs[0][c]) outputs[0][c].set(samples);
        for (const v of samples) peak = Math.max(peak, Math.abs(v));
      });
      if (peak > this.peak) { this.peak = peak; this.port.postMessage(peak); }
      return true;
    }
  });`;
  const module = URL.createObjectURL(new Blob([PEAK], { type: 'application/javascript' }));
  const tap = { musicPeak: 0, effectPeak: 0, effects: 0, musicBuffers: 0, ready: 0 };
  window.kvTap = tap;
  const Native = window.AudioContext;
  const connect = AudioNode.prototype.connect;
  // Per context and kind, a gain that everything of that kind goes through; once the worklet is
  // loaded it leads through the peak meter to the speakers.
  window.AudioContext = class extends Native {
    constructor(...a) {
      super(...a);
      this.suspend();
      this.kvHubs = {};
      for (const kind of ['music', 'effect']) {
        this.kvHubs[kind] = this.createGain();
        connect.call(this.kvHubs[kind], this.destination);
      }
      this.audioWorklet.addModule(module).then(() => {
        for (const kind of ['music', 'effect']) {
          const meter = new AudioWorkletNode(this, 'kv-peak', { outputChannelCount: [2] });
          meter.port.onmessage = (e) => {
            if (kind === 'music') tap.musicPeak = Math.max(tap.musicPeak, e.data);
            else tap.effectPeak = Math.max(tap.effectPeak, e.data);
          };
          this.kvHubs[kind].disconnect();
          connect.call(this.kvHubs[kind], meter);
          connect.call(meter, this.destination);
        }
        tap.ready++;
      });
    }
  };
  AudioNode.prototype.connect = function (target, ...rest) {
    if (target instanceof AudioDestinationNode && this.context.kvHubs) {
      const music = this instanceof AudioBufferSourceNode;
      if (music) tap.musicBuffers++;
      return connect.call(this, this.context.kvHubs[music ? 'music' : 'effect'], ...rest);
    }
    if (this instanceof AudioBufferSourceNode && target instanceof PannerNode) tap.effects++;
    return connect.call(this, target, ...rest);
  };
  window.kvPlaced = [];
  Object.defineProperty(window, 'Module', {
    configurable: true,
    set(m) { m.kvOnEffect = (channel, left, right) => window.kvPlaced.push([channel, left, right]);
             Object.defineProperty(window, 'Module', { value: m, writable: true, configurable: true }); },
  });
}

// The game runs frame by frame (step), so a key is seen by exactly the frames it is held in however
// slowly the page runs, and every wait below is for the thing checked, not for a time.
async function sound(browser, server) {
  const page = await kv.openGame(browser, server, 'step&seed=1', tapAudio);
  const state = () => page.evaluate(() => ({ ctx: Module.kvAudioContext ? Module.kvAudioContext.state : 'none',
    note: !document.getElementById('sound-note').classList.contains('off'), tap: { ...window.kvTap },
    placed: window.kvPlaced, mode: Module._kv_game_mode() }));
  const step = (n) => page.evaluate((n) => Module._kv_step(n), n);
  // Waits until `ok` holds in the page (the time limit only ends a wait that never would), then
  // the state to check.
  const until = async (ok) => {
    await page.waitForFunction(ok, { polling: 20, timeout: 120000 }).catch(() => {});
    return state();
  };
  await until(() => window.kvTap.ready >= 1);
  // The opening runs into the title (108 frames) without a key: no sound may start.
  await step(150);
  let s = await state();
  check(s.ctx === 'suspended' && s.note && s.tap.musicPeak === 0,
        `before any key: audio ${s.ctx}, the note shown: ${s.note}, music peak ${s.tap.musicPeak}`);
  check(s.mode === 1, `the title came up by itself (mode ${s.mode})`);
  // Down and Up move the title's cursor (one effect each, unplaced); the key lets sound start.
  const press = async (key) => { await page.keyboard.down(key); await step(1); await page.keyboard.up(key); await step(1); };
  await press('ArrowDown');
  await press('ArrowUp');
  s = await until(() => Module.kvAudioContext.state === 'running' &&
                        document.getElementById('sound-note').classList.contains('off'));
  check(s.ctx === 'running' && !s.note, `after a key: audio ${s.ctx}, the note shown: ${s.note}`);
  s = await until(() => window.kvTap.musicBuffers > 10 && window.kvTap.musicPeak > 0.02);
  check(s.tap.musicBuffers > 10 && s.tap.musicPeak > 0.02,
        `the title tune reaches the output: ${s.tap.musicBuffers} buffers, peak ${s.tap.musicPeak.toFixed(3)}`);
  s = await until(() => window.kvTap.effects >= 2 && window.kvTap.effectPeak > 0.02);
  check(s.tap.effects === 2 && s.tap.effectPeak > 0.02,
        `the two cursor moves reach the output: ${s.tap.effects} effects, peak ${s.tap.effectPeak.toFixed(3)}`);
  check(s.placed.length === 2 && s.placed.every((p) => p[1] === 255 && p[2] === 255 && p[0] >= 24),
        `unplaced effects at full volume on both sides, on the last eight channels: ${JSON.stringify(s.placed)}`);
  // The panner and gain give each side exactly the game's volume: rendered offline, a one-channel
  // sample placed as the page places it comes out at left / 255 and right / 255.
  const sides = await page.evaluate(async () => {
    const out = [];
    for (const [left, right] of [[255, 255], [175, 255], [0, 211], [211, 0], [40, 90]]) {
      const ctx = new OfflineAudioContext(2, 256, 22050);
      const buffer = ctx.createBuffer(1, 256, 22050);
      buffer.getChannelData(0).fill(0.5);
      const src = ctx.createBufferSource();
      src.buffer = buffer;
      const panner = ctx.createPanner();
      panner.panningModel = 'equalpower';
      const gain = ctx.createGain();
      src.connect(panner); panner.connect(gain); gain.connect(ctx.destination);
      // As kv_place_channel does.
      const l = left / 255, r = right / 255, az = Math.atan2(r, l) * 2 - Math.PI / 2;
      panner.setPosition(0.5 * Math.sin(az), 0, -0.5 * Math.cos(az));
      gain.gain.value = Math.sqrt(l * l + r * r);
      src.start();
      const result = await ctx.startRendering();
      out.push([left, right, result.getChannelData(0)[200] / 0.5 * 255, result.getChannelData(1)[200] / 0.5 * 255]);
    }
    return out;
  });
  for (const [left, right, gotL, gotR] of sides)
    check(Math.abs(gotL - left) < 1 && Math.abs(gotR - right) < 1,
          `volumes (${left}, ${right}) come out as (${gotL.toFixed(2)}, ${gotR.toFixed(2)})`);
  // A hidden tab stops the sound with the game.
  await page.evaluate(() => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  const hidden = (await until(() => Module.kvAudioContext.state === 'suspended')).ctx;
  check(hidden === 'suspended', `a hidden tab suspends the sound (${hidden})`);
  check(page.kvErrors.length === 0, `no script errors (${page.kvErrors.join('; ')})`);
  await page.close();
}

// Title, key swap chosen, back to EASY, run started: the title's entry and the run's start write the save.
const SAVE_SCRIPT = '0 -\n150 D\n151 -\n170 J\n171 -\n190 U\n191 -\n210 J\n211 -\n';

async function save(browser, server) {
  const script = path.join(os.tmpdir(), 'kv-web-save-' + process.pid + '.txt');
  fs.writeFileSync(script, SAVE_SCRIPT);
  const run = kv.simulate(sim, dataDir, ['--seed', '1', '--input', script, '--frames', '300'], [299]);
  const simSave = fs.readFileSync(path.join(run.dir, 'save'));
  run.remove();
  const page = await kv.openGame(browser, server, 'step&seed=1');
  await kv.drive(page, kv.readScript(script), 300, []);
  await page.waitForFunction(() => (Module.kvSavesStored || 0) >= 2, { timeout: 120000 }).catch(() => {});
  const stored = await page.evaluate(() => Module.kvSavesStored || 0);
  check(stored >= 2, `the title's entry and the run's start stored the save in IndexedDB (${stored} times)`);
  await page.reload();
  await kv.waitStarted(page);
  const back = await page.evaluate(() => ({ swap: Module._kv_key_swap(),
    bytes: Array.from(Module.FS.readFile('/kestavim/save')) }));
  check(back.swap === 1, `after a reload the key swap is kept (key_swap ${back.swap})`);
  check(Buffer.from(back.bytes).equals(simSave), `after a reload the save is the simulator's, byte for byte (${back.bytes.length} bytes)`);
  // The title after the reload shows the swapped keys, as the simulator does with that save.
  const title = kv.simulate(sim, dataDir, ['--seed', '1', '--frames', '150'], [149], simSave);
  const shots = await kv.drive(page, [], 150, [149]);
  const r = kv.comparePictures(shots.get(149), title.picture(149));
  check(r.ok, `the title after the reload is the simulator's with that save: ${r.pixels} pixels differ, ${r.beyond} beyond rounding`);
  title.remove();
  await page.close();
  fs.rmSync(script, { force: true });
}

// Real time: figures over a few seconds of the page's own animation-frame loop.
async function measure(page, seconds) {
  const read = () => page.evaluate(() => Array.from(new Float64Array(Module.HEAPF64.buffer, Module._kv_stats(), 8)));
  const a = await read();
  const t0 = Date.now();
  await sleep(seconds * 1000);
  const b = await read();
  const s = (Date.now() - t0) / 1000;
  const d = b.map((v, i) => v - a[i]);
  return { fps: d[1] / s, drawn: d[2] / s, late: d[3], drops: d[4], callbacks: d[0] / s,
           scriptMs: d[5] / Math.max(1, d[0]), scriptMax: b[6] };
}

async function speed(browser, server) {
  for (const c of [{ name: 'the title', query: 'seed=1&start=title' },
                   { name: 'stage 0 of EASY, running right', query: 'seed=1&start=stage&difficulty=0&stage-index=0', hold: 'ArrowRight' }]) {
    const page = await kv.openGame(browser, server, c.query);
    // The page copies itself for offline play once the game runs; the measure begins when that is done.
    await page.waitForFunction(() => Module.kvOffline === 'ready' || Module.kvOffline === 'refused', { timeout: 60000 });
    if (c.hold) await page.keyboard.down(c.hold);
    await sleep(1000);
    const m = await measure(page, 4);
    if (c.hold) await page.keyboard.up(c.hold);
    console.log(`${c.name}: ${m.fps.toFixed(1)} frames a second run, ${m.drawn.toFixed(1)} drawn, ${m.late} run without drawing,` +
                ` ${m.drops} pauses; ${m.callbacks.toFixed(1)} animation frames a second, script ${m.scriptMs.toFixed(2)} ms` +
                ` a frame on average, ${m.scriptMax.toFixed(2)} ms at most`);
    check(m.fps > 59 && m.fps < 61 && m.drawn > 57, `${c.name} holds 60 frames a second (${m.fps.toFixed(1)} run, ${m.drawn.toFixed(1)} drawn)`);
    check(page.kvErrors.length === 0, `${c.name}: no script errors (${page.kvErrors.join('; ')})`);
    await page.close();
  }
}

// A demo recorded on the desktop, as its closing line says the play ended: the replay of stage 0 of
// EASY under a demo header, closed 30 frames after the clear with the state the simulator (which a
// desktop recording replays to, byte for byte) ends in, written as the game writes it.
function desktopDemo(dir) {
  const replay = path.join(srcDir, 'tests/replays/stg_00.txt');
  const clear = Number(/# clear at frame (\d+)/.exec(fs.readFileSync(replay, 'utf8'))[1]);
  const frames = clear + 31;
  const demo = path.join(dir, 'stg_00.demo');
  fs.writeFileSync(demo, '# kestavim demo 1\n# start stage difficulty 0 index 0 lives 3\n# seed 1\n# save none\n' +
                   fs.readFileSync(replay, 'utf8'));
  const run = kv.simulate(sim, dataDir, ['--input', demo, '--frames', String(frames), '--trace', 'trace.jsonl'], [0]);
  const lines = fs.readFileSync(path.join(run.dir, 'trace.jsonl'), 'utf8').trim().split('\n');
  run.remove();
  const end = endLine(lines[lines.length - 1], frames);
  fs.appendFileSync(demo, end + '\n');
  return { demo, frames, end, text: fs.readFileSync(demo, 'utf8') };
}

// The closing line for a trace line (the numbers as the trace prints them, which is how the game
// prints them).
function endLine(traceLine, frames) {
  const top = (key) => new RegExp('^\\{.*?"' + key + '":([-0-9.e]+)').exec(traceLine)[1];
  const cat = (key) => new RegExp('"p":\\{.*?"' + key + '":([-0-9.e]+)').exec(traceLine)[1];
  return `# end ${frames} mode ${top('mode')} difficulty ${top('diff')} stage ${top('stage')} score ${top('score')}` +
         ` lives ${cat('lives')} time ${top('time')} x ${cat('x')} y ${cat('y')}`;
}

// Steps a page until its demo has ended (at most `limit` frames); the frames played and the line the
// game would close a recording with now.
async function playOut(page, limit) {
  return page.evaluate((limit) => {
    for (let f = 0; f < limit && !Module._kv_demo_ended(); f += 100) Module._kv_step(100);
    return { ended: Module._kv_demo_ended(), frames: Module._kv_frames_played(),
             end: Module.UTF8ToString(Module._kv_end_line()) };
  }, limit);
}

async function demo(browser, server) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kv-web-demo-'));
  const d = desktopDemo(dir);
  // Named in the address: a file beside the page.
  const served = path.join(path.resolve(webDir), 'kv-test-' + process.pid + '.demo');
  fs.copyFileSync(d.demo, served);
  let page = await kv.openGame(browser, server, 'step&play=' + path.basename(served));
  let r = await playOut(page, d.frames + 1000);
  check(r.ended && r.frames === d.frames, `the demo named in the address ends by itself after ${r.frames} frames (its closing line says ${d.frames})`);
  check(r.end === d.end, `it ends in the state of the desktop's closing line:\n       ${r.end}\n  want ${d.end}`);
  check(page.kvErrors.length === 0, `no script errors (${page.kvErrors.join('; ')})`);
  await page.close();
  fs.rmSync(served, { force: true });
  // Chosen on the page: the file input takes it, the page starts again playing it.
  page = await kv.openGame(browser, server, 'step&seed=5');
  const input = await page.$('#demo-file');
  check(input !== null, 'the page has a file input to choose a demo with');
  if (input) {
    const started = page.waitForNavigation();
    await input.uploadFile(d.demo);
    await started;
    await kv.waitStarted(page);
    r = await playOut(page, d.frames + 1000);
    check(r.ended && r.frames === d.frames && r.end === d.end,
          `the demo chosen on the page plays to the same end (${r.frames} frames): ${r.end}`);
  }
  await page.close();
  // Recorded in the browser: the page's recording replays in the simulator to its own closing line.
  page = await kv.openGame(browser, server, 'step&record&seed=7&start=stage&difficulty=0&stage-index=0');
  check(await page.$('#demo-download') !== null, 'a recording page has its download button');
  const script = kv.readScript(path.join(srcDir, 'tests/replays/stg_00.txt'));
  await kv.drive(page, script, 600, []);
  const text = await page.evaluate(() => Module.kvDemoText());
  const recorded = path.join(dir, 'web.demo');
  fs.writeFileSync(recorded, text || '');
  const closing = /^# end (\d+) .*$/m.exec(text || '');
  check(text && text.startsWith('# kestavim demo 1\n# start stage difficulty 0 index 0 lives 3\n# seed 7\n') && closing && closing[1] === '600',
        `the page's recording has the header and closes after its 600 frames: ${closing ? closing[0] : text && text.slice(0, 80)}`);
  if (closing) {
    const run = kv.simulate(sim, dataDir, ['--input', recorded, '--frames', '600', '--trace', 'trace.jsonl'], [0]);
    const lines = fs.readFileSync(path.join(run.dir, 'trace.jsonl'), 'utf8').trim().split('\n');
    run.remove();
    const want = endLine(lines[lines.length - 1], 600);
    check(want === closing[0], `the simulator replays the page's recording to its closing line:\n       ${want}\n  want ${closing[0]}`);
  }
  await page.close();
  fs.rmSync(dir, { recursive: true, force: true });
}

// P pauses a stage, Return resumes it: while paused no frame of play runs and the picture, dimmed,
// stands still.
async function pause(browser, server) {
  const page = await kv.openGame(browser, server, 'step&seed=1&start=stage&difficulty=0&stage-index=0');
  // n steps, then the picture they left (read within the same task: the drawing buffer is not kept).
  const stepShot = (n) => page.evaluate((n) => {
    Module._kv_step(n);
    const p = Module._kv_picture();
    let sum = 0;
    const bytes = Module.HEAPU8.subarray(p, p + 320 * 240 * 4);
    for (let i = 0; i < bytes.length; i += 4) sum += bytes[i] + bytes[i + 1] + bytes[i + 2];
    return { sum };
  }, n);
  const state = () => page.evaluate(() => ({ paused: Module._kv_paused(), frames: Module._kv_frames_played() }));
  const step = (n) => page.evaluate((n) => Module._kv_step(n), n);
  const key = async (k) => { await page.keyboard.down(k); await page.keyboard.up(k); };
  await page.keyboard.down('ArrowRight');
  await step(90);
  await page.keyboard.up('ArrowRight');
  const playing = await stepShot(1);
  const before = await state();
  // What the page shows: a paused game draws its picture once, and the canvas keeps it.
  const shown = async () => {
    const box = await page.$eval('#canvas', (e) => { const r = e.getBoundingClientRect(); return { x: r.x, y: r.y, width: r.width, height: r.height }; });
    return (await page.screenshot({ clip: box })).toString('base64');
  };
  await key('p');
  const pausedA = await stepShot(1);
  const a = await state();
  const shownA = await shown();
  await page.keyboard.down('ArrowLeft');
  await step(60);
  await page.keyboard.up('ArrowLeft');
  const b = await state();
  const still = (await shown()) === shownA;
  check(a.paused === 1 && a.frames === before.frames && b.frames === before.frames,
        `P pauses: ${before.frames} frames played before, ${a.frames} and ${b.frames} after 1 and 61 paused steps`);
  check(still, 'the paused picture stands still on the page (Left held meanwhile moves nothing)');
  check(pausedA.sum * 10 < playing.sum * 7, `the paused picture is dimmed (brightness ${pausedA.sum} against ${playing.sum})`);
  await key('Enter');
  await step(5);
  const c = await state();
  check(c.paused === 0 && c.frames === before.frames + 5, `Return resumes: ${c.frames} frames played after 5 more steps`);
  // Away from a stage a pause key does nothing.
  const title = await kv.openGame(browser, server, 'step&seed=1&start=title');
  await title.evaluate(() => Module._kv_step(5));
  await title.keyboard.down('p');
  await title.keyboard.up('p');
  const t = await title.evaluate(() => { Module._kv_step(5); return { paused: Module._kv_paused(), frames: Module._kv_frames_played() }; });
  check(t.paused === 0 && t.frames === 10, `on the title P pauses nothing (${t.frames} frames played)`);
  check(page.kvErrors.length === 0 && title.kvErrors.length === 0, `no script errors (${page.kvErrors.concat(title.kvErrors).join('; ')})`);
  await page.close();
  await title.close();
}

const TESTS = { pictures, sound, save, speed, demo, pause };

(async () => {
  if (!TESTS[test] || !webDir || !sim || !dataDir || !srcDir) {
    console.error('usage: web_tests.js pictures|sound|save|speed|demo|pause WEB_DIR SIM DATA_DIR SOURCE_DIR');
    process.exit(2);
  }
  const server = await kv.serve(path.resolve(webDir));
  const browser = await kv.launch();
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
