// The browser's press to sound, measured (tools/web_sound_latency.sh runs
// it; docs/performance.md keeps the figures): Space sent to the game and
// to the bare page (tests/web/bare_sound.html), in turn, through the
// browser's own protocol (CDP's Input.dispatchKeyEvent in Chromium,
// WebDriver BiDi in Firefox), the time of each press on CLOCK_MONOTONIC;
// the time each shot's and each burst's first samples were rendered on
// the audio thread (a recorder worklet fed beside the game's own); the
// contexts' own latency figures; then 60 s of held fire on a dense text
// with the music, the player's underruns counted (the music's stream come
// into a part the game had not refilled). The sound goes to the
// PulseAudio server the environment names; the sink's side is found in
// its recording. It prints figures and fails nothing.
//
//   node tests/web/sound_latency.mjs run chromium|firefox SITE_DIR OUT.json PRESSES HOLD_SECONDS
//   node tests/web/sound_latency.mjs onsets RAW_FILE      frames where a sound starts after silence
//   node tests/web/sound_latency.mjs gaps RAW_FILE        frames where a gap in a sound starts, and its frames
//   node tests/web/sound_latency.mjs report ONSET_TIMES RUN.json...
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import puppeteer from 'puppeteer-core';
import { serve } from './serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const RATE = 44100;
// A 16-bit sample this far from 0 is sound; silence this long before it
// makes it a new sound (as in latency_worklet.js).
const LOUD = 4;
// A run of silent frames in the music that counts as a gap: 5.8 ms, under
// the 150 ms of silence that ends a sound.
const GAP_MIN_FRAMES = 256;
const GAP_FRAMES = 0.15 * RATE;
// A text of blank lines: shots hit nothing and the game lasts 136 s.
const BLANK_TEXT = ' \n'.repeat(1024);
const DENSE_TEXT = Array(1024).fill('#'.repeat(79)).join('\n') + '\n';

const now = () => Number(process.hrtime.bigint()) / 1e6;   // CLOCK_MONOTONIC, ms
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// Date.now() less CLOCK_MONOTONIC, in ms: the audio threads' marks are on
// the browser's Date.now().
function wallOffset() {
  const offsets = [];
  for (let k = 0; k < 200; k++) offsets.push(Date.now() - now());
  return quantile(offsets, 0.5);
}

function quantile(values, q) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

function loadAverage() {
  return Number(fs.readFileSync('/proc/loadavg', 'utf8').split(' ')[0]);
}

// Each page in a window of its own (a browser context in Chromium, a
// browser in Firefox), so that neither is a hidden tab: PAGE is the
// driver's page, press() sends Space and resolves to when it was sent.
const drivers = {
  async chromium() {
    const browser = await chromium.launch({
      executablePath: process.env.KX52_CHROMIUM || '/usr/bin/chromium',
      args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
      // Headless, Playwright mutes the browser's sound by default.
      ignoreDefaultArgs: ['--mute-audio'],
    });
    return {
      async open(url, init) {
        const context = await browser.newContext({ serviceWorkers: 'block' });
        if (init) await context.addInitScript(init);
        const page = await context.newPage();
        await page.goto(url);
        const cdp = await context.newCDPSession(page);
        const key = (type, code, key, vk) => cdp.send('Input.dispatchKeyEvent',
          { type, code, key, windowsVirtualKeyCode: vk, ...(type === 'keyDown' && key.length === 1 ? { text: key } : {}) });
        return {
          evaluate: (fn, arg) => page.evaluate(fn, arg),
          async down(name) { await key('keyDown', ...KEYS[name]); },
          async up(name) { await key('keyUp', ...KEYS[name]); },
        };
      },
      close: () => browser.close(),
    };
  },
  async firefox() {
    const browsers = [];
    return {
      async open(url, init) {
        const browser = await puppeteer.launch({
          browser: 'firefox', protocol: 'webDriverBiDi', headless: true,
          executablePath: process.env.KX52_FIREFOX || '/usr/bin/firefox-esr',
          extraPrefsFirefox: { 'media.autoplay.default': 0, 'media.autoplay.blocking_policy': 0 },
        });
        browsers.push(browser);
        const page = (await browser.pages())[0] || await browser.newPage();
        if (init) await page.evaluateOnNewDocument(init);
        await page.goto(url);
        return {
          evaluate: (fn, arg) => page.evaluate(fn, arg),
          async down(name) { await page.keyboard.down(KEYS[name][1]); },
          async up(name) { await page.keyboard.up(KEYS[name][1]); },
        };
      },
      close: () => Promise.all(browsers.map((b) => b.close())),
    };
  },
};
const KEYS = { Space: ['Space', ' ', 32], Enter: ['Enter', 'Enter', 13] };

// Taps a key: the time it went down.
async function tap(page, name) {
  const at = now();
  await page.down(name);
  await page.up(name);
  return at;
}

// Waits until FN(ARG) holds in PAGE.
async function until(page, fn, arg, ms = 60000) {
  for (const end = now() + ms; !(await page.evaluate(fn, arg));) {
    if (now() > end) {
      const seen = await page.evaluate(() => JSON.stringify({ games: window.kx52Games, level: document.getElementById('level').textContent,
        frames: window.kx52Game && window.kx52Game.webAllegro.framesShown, audio: window.kx52Game && window.kx52Game.webAllegro.audio && [!!window.kx52Game.webAllegro.audio.context, window.kx52Game.webAllegro.audio.context && window.kx52Game.webAllegro.audio.context.state, !!window.kx52Game.webAllegro.audio.node], nosound: document.getElementById('nosound').textContent, messages: document.getElementById('messages').textContent }));
      throw new Error('timed out: ' + fn.toString().slice(0, 80) + ', the page: ' + seen);
    }
    await sleep(50);
  }
}

// The game page's recorder: every worklet node that the page connects to
// its output (one for each game) is also fed to a recorder
// (tests/web/latency_worklet.js), whose marks gather in window.rendered.
function recordRendered() {
  window.rendered = [];
  const recorder = new URL('/measure/latency_worklet.js', location.href).href;
  const addModule = AudioWorklet.prototype.addModule;
  AudioWorklet.prototype.addModule = function (url, options) {
    return Promise.all([addModule.call(this, url, options), addModule.call(this, recorder)]).then(() => {});
  };
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (target, ...rest) {
    const result = connect.call(this, target, ...rest);
    if (this instanceof AudioWorkletNode && target === this.context.destination && !this.recorder) {
      const node = new AudioWorkletNode(this.context, 'kx52-recorder', { outputChannelCount: [2] });
      node.recorder = this.recorder = node;
      node.port.onmessage = (e) => window.rendered.push(e.data.rendered);
      connect.call(this, node);
      // Its silent output keeps it pulled.
      connect.call(node, this.context.destination);
    }
    return result;
  };
}

// Starts the game on PAGE with a key, then plays TEXT: the first game
// after the start, or the next one.
async function playText(page, text, first) {
  if (first) {
    await until(page, () => document.getElementById('go').textContent.startsWith('press'));
    await tap(page, 'Enter');
    await until(page, () => window.kx52Game && window.kx52Game.webAllegro.framesShown > 10);
  }
  const games = await page.evaluate(() => window.kx52Games);
  await page.evaluate((t) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([t], 'text.txt', { type: 'text/plain' }));
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, text);
  await until(page, (n) => window.kx52Games > n && window.kx52Game.webAllegro.framesShown > 30 &&
    !!(window.kx52Game.webAllegro.audio && window.kx52Game.webAllegro.audio.node), games);
}

// The game's sound counts and its context's figures.
function gameSound(page) {
  return page.evaluate(() => {
    const s = window.kx52Game.webAllegro, context = s.audio.context;
    return { underruns: s.audioUnderruns, blocks: s.audioBlocks, state: context.state, base: context.baseLatency, output: context.outputLatency };
  });
}

// One browser's run: the presses, then the held fire.
async function run(browserName, siteDir, out, presses, holdSeconds) {
  // The game without its music, so that each shot sounds after silence.
  const quiet = fs.mkdtempSync(path.join(os.tmpdir(), 'kx52-latency-'));
  fs.cpSync(siteDir, quiet, { recursive: true });
  for (const name of fs.readdirSync(quiet, { recursive: true }))
    if (name.endsWith('tapeswirl.mod')) fs.rmSync(path.join(quiet, name));
  const { server, url } = await serve({ '/': quiet, '/full/': siteDir, '/measure/': here });
  const driver = await drivers[browserName]();
  const result = { browser: browserName, presses: [], rendered: {}, load: {} };
  try {
    const game = await driver.open(url, recordRendered);
    const bare = await driver.open(url + 'measure/bare_sound.html');
    await until(bare, () => window.ready);
    // A game, settled after its start.
    const settle = async (first) => {
      await playText(game, BLANK_TEXT, first);
      await sleep(12000);
      return gameSound(game);
    };
    let since = await settle(true);
    result.load.presses = [loadAverage()];
    result.underruns = 0;
    // The underruns of the game since SINCE.
    const countSince = async () => {
      const sound = await gameSound(game);
      result.underruns += sound.underruns - since.underruns;
      return sound;
    };
    let gamePresses = 0;
    for (let k = 0; k < 2 * presses; k++) {
      const which = k % 2 === 0 ? 'game' : 'bare';
      if (which === 'game') {
        // A new game before the blank text has passed.
        if (gamePresses > 0 && gamePresses % 80 === 0) {
          await countSince();
          since = await settle(false);
        }
        gamePresses++;
      }
      await sleep(400 + Math.random() * 300);
      result.presses.push({ page: which, at: await tap(which === 'game' ? game : bare, 'Space') });
    }
    await sleep(1000);
    result.soundAfter = await countSince();
    result.load.presses.push(loadAverage());
    const offset = wallOffset();
    for (const [name, page] of [['game', game], ['bare', bare]])
      result.rendered[name] = (await page.evaluate(() => window.rendered)).map((t) => t - offset);
    result.bareLatency = await bare.evaluate(() => window.latency());
    if (holdSeconds > 0) {
      // Held fire on a dense text, the music playing.
      const full = await driver.open(url + 'full/');
      await playText(full, DENSE_TEXT, true);
      await sleep(3000);
      result.load.hold = [loadAverage()];
      await full.down('Space');
      const before = await gameSound(full), from = now();
      await sleep(holdSeconds * 1000);
      const after = await gameSound(full), to = now();
      await full.up('Space');
      result.load.hold.push(loadAverage());
      result.hold = { seconds: holdSeconds, underruns: after.underruns - before.underruns,
        renders: after.blocks - before.blocks, total: after.underruns, from, to };
    }
  } finally {
    await driver.close();
    server.close();
    fs.rmSync(quiet, { recursive: true, force: true });
  }
  fs.writeFileSync(out, JSON.stringify(result));
}

// Prints the frames of RAW (16-bit stereo) where a sound starts after
// silence, and the loudest sample heard in silence, to stderr.
function onsets(raw) {
  const bytes = fs.readFileSync(raw);
  const samples = new Int16Array(bytes.buffer, bytes.byteOffset, bytes.length >> 1);
  let quietFrames = GAP_FRAMES, lines = [];
  for (let f = 0; f < samples.length >> 1; f++) {
    const loud = Math.abs(samples[2 * f]) >= LOUD || Math.abs(samples[2 * f + 1]) >= LOUD;
    if (loud && quietFrames >= GAP_FRAMES) lines.push(f);
    quietFrames = loud ? 0 : quietFrames + 1;
  }
  process.stdout.write(lines.join('\n') + '\n');
}

// Prints where RAW (16-bit stereo) falls silent for GAP_MIN_FRAMES or
// more between sounds, "FRAME FRAMES" a line: in the held fire's music,
// a gap at the sink, whoever's delay made it.
function gaps(raw) {
  const bytes = fs.readFileSync(raw);
  const samples = new Int32Array(new Int16Array(bytes.buffer, bytes.byteOffset, bytes.length >> 1));
  const lines = [];
  let zeros = 0, heard = false;
  for (let f = 0; f < samples.length >> 1; f++) {
    if (samples[2 * f] === 0 && samples[2 * f + 1] === 0) {
      zeros++;
      continue;
    }
    if (heard && zeros >= GAP_MIN_FRAMES && zeros < GAP_FRAMES) lines.push(`${f - zeros} ${zeros}`);
    heard = true;
    zeros = 0;
  }
  process.stdout.write(lines.map((line) => line + '\n').join(''));
}

// The delay from each press to the first mark after it, within 400 ms and
// before the next press: the delays, and the presses left without one.
function delays(presses, marks) {
  const sorted = [...marks].sort((a, b) => a - b);
  const found = [];
  let missing = 0;
  presses.forEach((p, k) => {
    const next = k + 1 < presses.length ? presses[k + 1].at : Infinity;
    const mark = sorted.find((t) => t >= p.at);
    if (mark !== undefined && mark < Math.min(next, p.at + 400)) found.push(mark - p.at);
    else missing++;
  });
  return { found, missing };
}

function figure(d) {
  if (!d.found.length) return `no marks (${d.missing} presses)`;
  return `median ${quantile(d.found, 0.5).toFixed(1)} ms, p90 ${quantile(d.found, 0.9).toFixed(1)} ms, ` +
    `n ${d.found.length}${d.missing ? ` (${d.missing} without)` : ''}`;
}

// Prints the figures of each run: ONSET_TIMES holds "FRAME NS" lines, the
// sink's onsets with the monotonic time the sink took them, GAP_TIMES
// "FRAME FRAMES NS" lines, its gaps.
function report(onsetTimes, gapTimes, runs) {
  const sink = fs.readFileSync(onsetTimes, 'utf8').trim().split('\n').filter(Boolean)
    .map((line) => Number(line.split(' ')[1]) / 1e6);
  const silences = fs.readFileSync(gapTimes, 'utf8').trim().split('\n').filter(Boolean)
    .map((line) => line.split(' ').map(Number)).map(([, frames, ns]) => ({ at: ns / 1e6, ms: 1000 * frames / RATE }));
  for (const file of runs) {
    const r = JSON.parse(fs.readFileSync(file, 'utf8'));
    const of = (page) => r.presses.filter((p) => p.page === page);
    const at = { game: delays(of('game'), sink), bare: delays(of('bare'), sink) };
    const rendered = { game: delays(of('game'), r.rendered.game), bare: delays(of('bare'), r.rendered.bare) };
    const ms = (s) => (s === undefined ? 'none' : (1000 * s).toFixed(1) + ' ms');
    console.log(`${r.browser}: load ${r.load.presses.join(' to ')} over the presses`);
    console.log(`  at the sink:    game ${figure(at.game)}`);
    console.log(`                  bare ${figure(at.bare)}`);
    console.log(`                  ratio ${(quantile(at.game.found, 0.5) / quantile(at.bare.found, 0.5)).toFixed(2)} (medians), ` +
      `${(quantile(at.game.found, 0.9) / quantile(at.bare.found, 0.9)).toFixed(2)} (p90)`);
    console.log(`  rendered:       game ${figure(rendered.game)}`);
    console.log(`                  bare ${figure(rendered.bare)}`);
    console.log(`  game context: base ${ms(r.soundAfter.base)}, output ${ms(r.soundAfter.output)}; ` +
      `bare: base ${ms(r.bareLatency.base)}, output ${ms(r.bareLatency.output)}`);
    console.log(`  game: ${r.underruns} underruns over the presses`);
    if (r.hold) {
      const held = silences.filter((g) => g.at >= r.hold.from && g.at < r.hold.to);
      console.log(`  held fire: ${r.hold.underruns} underruns in ${r.hold.seconds} s (${r.hold.renders} renders mixed), ` +
        `${held.length} gaps at the sink${held.length ? ` (${held.map((g) => g.ms.toFixed(1)).join(', ')} ms)` : ''}, ` +
        `load ${r.load.hold.join(' to ')}`);
    }
  }
}

const [mode, ...args] = process.argv.slice(2);
if (mode === 'run') await run(args[0], args[1], args[2], Number(args[3]), Number(args[4]));
else if (mode === 'onsets') onsets(args[0]);
else if (mode === 'gaps') gaps(args[0]);
else if (mode === 'report') report(args[0], args[1], args.slice(2));
else {
  console.error('usage: sound_latency.mjs run|onsets|report ...');
  process.exit(2);
}
