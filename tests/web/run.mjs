// The browser checks of kx52: the built site served on localhost, played
// in Debian's chromium, headless, through Playwright. Each check gets a
// fresh browser context; the last line counts the checks that passed.
//
//   node tests/web/run.mjs SITE_DIR REPLAY_DIR DESKTOP_REPLAY_OUTPUT FILES_DIR
//
// REPLAY_DIR holds the browser build of the frame replay; the output file
// holds what its desktop build printed; FILES_DIR the site's files before
// tools/lib/web_site.sh laid them out.
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import { chromium } from 'playwright-core';
import { serve, serveSite } from './serve.mjs';
import { workletPeak } from './sound_probe.mjs';

const [siteDir, replayDir, desktopReplay, filesDir] = process.argv.slice(2);
const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const CHROMIUM = process.env.KX52_CHROMIUM || '/usr/bin/chromium';

// The level texts the checks play.
const DENSE_TEXT = Array(300).fill('#'.repeat(79)).join('\n') + '\n';
const ONE_LINE = 'kx52 reaches the bottom\n';

// Defines window.canvasPixels(canvas) on every page of CONTEXT: the RGBA
// pixels of the picture a canvas shows, 640 by 480 for the game's (drawn
// by its worker, maybe enlarged a whole number of times), copied onto one
// of the page's own, one pixel of each square.
function readableCanvases(context) {
  return context.addInitScript(() => {
    window.canvasPixels = (canvas) => {
      const copy = document.createElement('canvas');
      copy.width = canvas.id === 'game' ? 640 : canvas.width;
      copy.height = canvas.id === 'game' ? 480 : canvas.height;
      const draw = copy.getContext('2d');
      draw.imageSmoothingEnabled = false;
      draw.drawImage(canvas, 0, 0, copy.width, copy.height);
      return draw.getImageData(0, 0, copy.width, copy.height).data;
    };
  });
}

// Pixels of the canvas as [r, g, b] lookups, read back from the page.
async function readCanvas(page) {
  // The pixels cross from the page as base64: a plain array of 1.2 million
  // numbers takes seconds.
  const data = Buffer.from(await page.evaluate(() => {
    const pixels = window.canvasPixels(document.getElementById('game'));
    let text = '';
    for (let k = 0; k < pixels.length; k += 0x8000)
      text += String.fromCharCode.apply(null, pixels.subarray(k, k + 0x8000));
    return btoa(text);
  }), 'base64');
  return {
    at: (x, y) => data.slice((y * 640 + x) * 4, (y * 640 + x) * 4 + 3),
    count(test, x0 = 0, y0 = 0, x1 = 640, y1 = 480) {
      let n = 0;
      for (let y = y0; y < y1; y++)
        for (let x = x0; x < x1; x++) {
          const k = (y * 640 + x) * 4;
          if (test(data[k], data[k + 1], data[k + 2])) n++;
        }
      return n;
    },
    // The mean x of the pixels that pass TEST in the given rows, or -1.
    meanX(test, y0, y1) {
      let sum = 0, n = 0;
      for (let y = y0; y < y1; y++)
        for (let x = 0; x < 640; x++) {
          const k = (y * 640 + x) * 4;
          if (test(data[k], data[k + 1], data[k + 2])) { sum += x; n++; }
        }
      return n ? sum / n : -1;
    },
  };
}

const bright = (r, g, b) => r === 0 && g === 255 && b === 0;
const dim = (r, g, b) => r === 0 && g > 0 && g < 255 && b === 0;
const yellow = (r, g, b) => r === 255 && g === 255 && b === 0;
const red = (r, g, b) => r === 255 && g === 0 && b === 0;

// Opens the game page, after ROUTES have replaced some files, starts the
// game from its start screen with a key, and waits for its first frames.
// Console errors and page errors are gathered.
async function openGame(context, url, routes = {}) {
  const page = await context.newPage();
  const errors = [];
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('pageerror', (e) => errors.push(e.message));
  for (const [name, reply] of Object.entries(routes))
    await page.route('**/' + name, (route) => route.fulfill(reply));
  await page.goto(url);
  await startGame(page, () => page.keyboard.press('Enter'));
  return { page, errors };
}

// Waits until FN(ARG) holds in PAGE, asking every 25 ms for up to MS:
// unlike waitForFunction it has the page evaluate no string, which a strict
// Content-Security-Policy would refuse. A page that navigates meanwhile is
// asked again once the new one is there, as waitForFunction does.
async function poll(page, fn, arg, ms = 30000) {
  const holds = () => page.evaluate(fn, arg).catch((e) => {
    if (/context was destroyed|navigat/i.test(e.message)) return false;
    throw e;
  });
  for (const end = Date.now() + ms; !(await holds());) {
    if (Date.now() > end) throw new Error('timed out waiting for ' + fn.toString().slice(0, 80));
    await new Promise((done) => setTimeout(done, 25));
  }
}

// Waits for the start screen's game to be ready, starts it by GESTURE,
// and waits for its first frames.
async function startGame(page, gesture) {
  // The page may still be replacing itself with a newer build's.
  await poll(page, () => document.getElementById('go')?.textContent.startsWith('press'));
  await gesture();
  await waitFrames(page, 10);
}

// Waits until the running game has shown N more frames.
async function waitFrames(page, n) {
  const start = await page.evaluate(() => (window.kx52Game && window.kx52Game.webAllegro
    ? window.kx52Game.webAllegro.framesShown : 0));
  await poll(page, (goal) => window.kx52Game && window.kx52Game.webAllegro &&
    window.kx52Game.webAllegro.framesShown >= goal, start + n, 60000);
}

// Waits for the game the page starts after the one running now.
async function waitNextGame(page, games) {
  await page.waitForFunction((n) => window.kx52Games > n, games);
  await waitFrames(page, 10);
}

// Starts a new level from a file given to the page's file picker.
async function pickFile(page, name, text) {
  const games = await page.evaluate(() => window.kx52Games);
  await page.setInputFiles('#pick', { name, mimeType: 'text/plain', buffer: Buffer.from(text) });
  await waitNextGame(page, games);
  expect(await page.textContent('#level') === 'Level: ' + name, 'the level is not ' + name);
}

// Drops a file onto the page, as a player drags one from a file manager.
async function dropFile(page, name, text) {
  const games = await page.evaluate(() => window.kx52Games);
  await page.evaluate(([n, t]) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([t], n, { type: 'text/plain' }));
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, [name, text]);
  await waitNextGame(page, games);
  expect(await page.textContent('#level') === 'Level: ' + name, 'the level is not ' + name);
}

// Gathers the mixed sound for MS milliseconds: the samples' RMS.
async function soundLevel(page, ms) {
  return page.evaluate(async (t) => {
    const blocks = await window.kx52Game.gather('sound', t);
    let sum = 0, n = 0;
    for (const block of blocks) for (const s of block) { sum += s * s; n++; }
    return { blocks: blocks.length, rms: n ? Math.sqrt(sum / n) : 0 };
  }, ms);
}

function expect(condition, what) {
  if (!condition) throw new Error(what);
}

function expectNoErrors(errors) {
  expect(errors.length === 0, 'console errors: ' + errors.join(' | '));
}

// FNV-1a, 64 bits, of the canvas read back as 0x00RRGGBB pixels, the
// bytes of the game's page.
async function canvasDigest(page, canvasId) {
  return page.evaluate((id) => {
    const rgba = window.canvasPixels(document.getElementById(id));
    let h = 0xcbf29ce484222325n;
    const prime = 0x100000001b3n, mask = 0xffffffffffffffffn;
    for (let k = 0; k < rgba.length; k += 4)
      for (const byte of [rgba[k + 2], rgba[k + 1], rgba[k], 0]) {
        h ^= BigInt(byte);
        h = (h * prime) & mask;
      }
    return h.toString(16).padStart(16, '0');
  }, canvasId);
}

const checks = {
  // The bundled text in bright green over the dim echo layers, the yellow
  // "@" at the bottom centre, the page's title and icon.
  async 'the canvas shows the text, its echo and the player'(context, url) {
    const { page, errors } = await openGame(context, url);
    await waitFrames(page, 60);
    const canvas = await readCanvas(page);
    expect(canvas.count(bright) > 500, 'no bright green text');
    expect(canvas.count(dim) > 500, 'no dim echo layers');
    expect(canvas.count(yellow, 300, 440, 340, 480) > 10, 'no yellow "@" at the bottom centre');
    expect((await page.title()) === 'kx52', 'title ' + (await page.title()));
    const icon = await page.evaluate(() => fetch(document.querySelector('link[rel=icon]').href).then((r) => r.ok));
    expect(icon, 'no favicon');
    expectNoErrors(errors);
  },

  // The canvas at the largest whole scale the window holds, a fraction
  // only in a window under 640 by 480, its pixels kept square and sharp.
  async 'the canvas fits the window with square pixels'(context, url) {
    const { page, errors } = await openGame(context, url);
    const size = () => page.evaluate(() => {
      const style = getComputedStyle(document.getElementById('game'));
      return [parseFloat(style.width), parseFloat(style.height), style.imageRendering];
    });
    for (const [width, height, scale] of [[1280, 720, 1], [1400, 1100, 2], [2000, 1600, 3]]) {
      await page.setViewportSize({ width, height });
      await waitFrames(page, 2);   // the page's resize handler has run
      const [w, h, rendering] = await size();
      expect(w === 640 * scale && h === 480 * scale, `${width} by ${height}: ${w} by ${h}`);
      expect(['pixelated', 'crisp-edges'].includes(rendering), 'image-rendering ' + rendering);
    }
    await page.setViewportSize({ width: 500, height: 500 });
    await waitFrames(page, 2);
    const [w, h] = await size();
    expect(w <= 500 && w > 300 && Math.abs(w / h - 4 / 3) < 0.01, `500 by 500: ${w} by ${h}`);
    expectNoErrors(errors);
  },

  // A dense text from the file picker: held Space clears the column above
  // the player while the columns far from it stay full; held Left moves
  // the "@"; neither key scrolls the page.
  async 'held Space erases text above the player, Left moves it'(context, url) {
    const { page, errors } = await openGame(context, url);
    await pickFile(page, 'dense.txt', DENSE_TEXT);
    await page.evaluate(() => {
      window.defaultsLeft = 0;
      document.addEventListener('keydown', (e) => { if (!e.defaultPrevented) window.defaultsLeft++; });
    });
    await waitFrames(page, 60);
    await page.keyboard.down('Space');
    await page.waitForTimeout(1500);
    await page.keyboard.up('Space');
    let canvas = await readCanvas(page);
    // The player's column is 40, x 320 to 327; one far to the left is 5.
    const above = canvas.count(bright, 320, 0, 328, 420);
    const aside = canvas.count(bright, 40, 0, 48, 420);
    expect(aside > 500, 'the far column is not full: ' + aside);
    expect(above * 4 < aside, `the player's column was not cleared: ${above} against ${aside}`);
    const before = canvas.meanX(yellow, 440, 480);
    await page.keyboard.down('ArrowLeft');
    await page.waitForTimeout(500);
    await page.keyboard.up('ArrowLeft');
    await waitFrames(page, 2);
    canvas = await readCanvas(page);
    const after = canvas.meanX(yellow, 440, 480);
    expect(before > 0 && after > 0 && before - after > 50, `the "@" did not move left: ${before} to ${after}`);
    const scrolled = await page.evaluate(() => [window.defaultsLeft, window.scrollY]);
    expect(scrolled[0] === 0 && scrolled[1] === 0, 'Space or an arrow reached the page: ' + scrolled);
    expect(!(await page.isVisible('#hint')), 'the page says the game is over while it runs');
    expectNoErrors(errors);
  },

  // Esc pressed and let go within one frame ends the game, status 0; the
  // page says so and offers another game, which starts.
  async 'a tapped Esc ends the game and the page offers another'(context, url) {
    const { page, errors } = await openGame(context, url);
    await page.evaluate(() => {
      window.dispatchEvent(new KeyboardEvent('keydown', { code: 'Escape', key: 'Escape' }));
      window.dispatchEvent(new KeyboardEvent('keyup', { code: 'Escape', key: 'Escape' }));
    });
    await page.waitForFunction(() => window.kx52ExitStatus !== undefined, null, { timeout: 30000 });
    expect(await page.evaluate(() => window.kx52ExitStatus) === 0, 'exit status not 0');
    expect(await page.isVisible('#ended'), 'the end is not shown');
    await page.click('#again');
    await page.waitForFunction(() => window.kx52ExitStatus === undefined);
    await waitFrames(page, 10);
    expect(!(await page.isVisible('#ended')), 'the new game did not start');
    expectNoErrors(errors);
  },

  // An empty text, dropped on the page, is won: "You won!" in green at the
  // centre. A one-line text reaches the bottom: "GAME OVER" in red.
  async 'a dropped empty text is won, a text reaching the bottom is lost'(context, url) {
    const { page, errors } = await openGame(context, url);
    await dropFile(page, 'empty.txt', '');
    await page.waitForTimeout(9000);
    let canvas = await readCanvas(page);
    expect(canvas.count(bright, 280, 236, 360, 252) > 30, 'no "You won!"');
    expect(canvas.count(red) === 0, 'red on a won game');
    await page.waitForSelector('#hint', { state: 'visible', timeout: 30000 });
    await dropFile(page, 'one.txt', ONE_LINE);
    await page.waitForTimeout(9000);
    canvas = await readCanvas(page);
    expect(canvas.count(red, 276, 236, 364, 252) > 30, 'no "GAME OVER"');
    await page.waitForSelector('#hint', { state: 'visible', timeout: 30000 });
    expect((await page.textContent('#hint')).includes('then any key or a tap plays again'), 'no word of Play again');
    expectNoErrors(errors);
  },

  // The mixed output: the music plays once a key has been pressed, through
  // the audio worklet and without a deprecation warning; without music,
  // the output is silent until Space fires shots.
  async 'the sound plays the music, and the shots while Space is held'(context, url) {
    let { page, errors } = await openGame(context, url);
    const warnings = [];
    page.on('console', (m) => { if (m.type() === 'warning') warnings.push(m.text()); });
    await page.keyboard.press('ArrowRight');
    const music = await soundLevel(page, 1500);
    expect(music.blocks > 10 && music.rms > 100, 'the music is silent: ' + JSON.stringify(music));
    expect(await page.evaluate(() => window.kx52Game.webAllegro.audio.node instanceof AudioWorkletNode),
      'the sound does not play through the audio worklet');
    expect(!warnings.some((w) => /deprecated/i.test(w)), 'a deprecation warning: ' + warnings.join(' | '));
    expectNoErrors(errors);
    await page.close();
    ({ page, errors } = await openGame(context, url, { 'tapeswirl.mod': { status: 404 } }));
    await page.keyboard.press('ArrowRight');
    const quiet = await soundLevel(page, 1000);
    await page.keyboard.down('Space');
    const shots = await soundLevel(page, 1000);
    await page.keyboard.up('Space');
    expect(quiet.blocks > 10 && quiet.rms === 0, 'not silent without music: ' + JSON.stringify(quiet));
    expect(shots.blocks > 10 && shots.rms > 20, 'no shots heard: ' + JSON.stringify(shots));
  },

  // A browser without audio worklets (a page served over plain http from
  // another machine): the same player mixes the music on the page's
  // thread, in a script node.
  async 'without worklets a script node plays the music'(context, url) {
    await context.addInitScript(() => {
      Object.defineProperty(BaseAudioContext.prototype, 'audioWorklet', { get: () => undefined });
    });
    const { page, errors } = await openGame(context, url);
    await page.keyboard.press('ArrowRight');
    const music = await soundLevel(page, 1500);
    expect(music.blocks > 10 && music.rms > 100, 'the music is silent: ' + JSON.stringify(music));
    expect(await page.evaluate(() => window.kx52Game.webAllegro.audio.node instanceof ScriptProcessorNode),
      'the sound does not play through a script node');
    expect(!(await page.isVisible('#nosound')), 'the page says no sound plays: ' + await page.textContent('#nosound'));
    expectNoErrors(errors);
  },

  // The sound's player (web_player.js) and its mixer (kx52_mixer.wasm) on
  // their own, fed the records the game's driver sends (wvoice.h): a voice
  // started is heard in the very next render, at its volume and pan; its
  // position comes back with the last call applied, -1 once its sample has
  // ended; a looped stream counts an underrun only when it comes into a
  // part the game has not filled since it last played it.
  async 'the sound\'s mixer plays a voice call in the next render and reports its position'() {
    const source = fs.readFileSync(path.join(ROOT, 'ports/allegro-web/src/web_player.js'), 'utf8');
    const Player = new Function(source + '\nreturn WebAllegroPlayer;')();
    const bytes = fs.readFileSync(path.join(filesDir, 'kx52_mixer.wasm'));
    const OP = { init: 0, start: 2, loop: 4, volume: 6, pan: 12 };
    const LOOP = 1, FRAMES = 128;
    // A player on a port that keeps what it is sent; a tone of LEN frames,
    // 8-bit mono, as sample 7, and a stream of 256 16-bit mono frames in
    // two halves as sample 9.
    const make = async () => {
      const port = { sent: [], postMessage(m) { this.sent.push(m instanceof Int32Array ? m.slice() : m); } };
      const player = await Player.start(port, bytes);
      let seq = 0;
      const out = [new Float32Array(FRAMES), new Float32Array(FRAMES)];
      const p = {
        port, player,
        send: (...list) => port.onmessage({ data: list }),
        call: (op, voice, ...args) => {
          const r = new Int32Array(12);
          r.set([++seq, op, voice, ...args]);
          return r;
        },
        init: (voice, id, bits, len) => p.call(OP.init, voice, id, bits, 0, len, 0, len, 44100, 255, 128),
        peak: () => {
          player.render(...out);
          return out.map((c) => Math.max(...c.map(Math.abs)));
        },
        report: () => {
          player.tell();
          return port.sent.filter((m) => m instanceof Int32Array).at(-1);
        },
        fill: (at, n) => ({ sample: 9, size: 512, at: at, bytes: new Uint8Array(new Uint16Array(n).fill(0x8000 + 2000).buffer) }),
      };
      p.send({ open: [8, 44100, FRAMES, 2] }, { sample: 7, size: 1000, at: 0, bytes: new Uint8Array(1000).fill(0xC0) });
      return p;
    };
    const p = await make();
    p.send(p.init(0, 7, 8, 1000));
    const before = p.peak();
    const start = p.call(OP.start, 0);
    p.send(start);
    const after = p.peak();
    expect(before[0] === 0 && after[0] > 0.05 && Math.abs(after[0] - after[1]) < 0.02 * after[0],
      `a voice started is not heard at once, in the middle: peaks ${before} then ${after}`);
    let r = p.report();
    expect(r[0] === start[0] && r[3] === FRAMES && r[4] === -1,
      `the report after a render: call ${r[0]} (not ${start[0]}), positions ${r[3]}, ${r[4]}`);
    const left = p.call(OP.pan, 0, 0), quiet = p.call(OP.volume, 0, 0);
    p.send(left);
    const panned = p.peak();
    p.send(quiet);
    const silenced = p.peak();
    expect(panned[0] > 0.05 && panned[1] === 0 && silenced[0] === 0,
      `panned left ${panned}, at volume 0 ${silenced}`);
    for (let k = 0; k < 6; k++) p.peak();
    r = p.report();
    expect(r[0] === quiet[0] && r[3] === -1, `the voice has not ended after 1000 frames: position ${r[3]}`);
    // The stream: its halves filled at once and played through, then the
    // first half not refilled before the voice comes back to it.
    const stream = await make();
    stream.send(stream.fill(0, 128), stream.fill(256, 128), stream.init(1, 9, 16, 256),
      stream.call(OP.loop, 1, LOOP), stream.call(OP.start, 1));
    stream.peak();
    stream.peak();
    expect(stream.report()[1] === 0, 'an underrun in a stream filled ahead');
    stream.send(stream.fill(256, 128));
    stream.peak();
    stream.peak();
    r = stream.report();
    expect(r[1] === 1 && r[4] >= 0, `a stream come back to a part not refilled: ${r[1]} underruns, position ${r[4]}`);
  },

  // Served with a Content-Security-Policy that allows only the site's own
  // scripts and the compiling of WebAssembly, on every file: the audio
  // worklet loads from the site and renders the game's music (read from
  // its output), and nothing is refused. The same policy refuses a
  // worklet from a Blob URL, so it is in force.
  async 'a strict Content-Security-Policy plays the sound'(context) {
    const csp = { 'Content-Security-Policy': "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'" };
    const strict = await serve({ '/': siteDir }, csp);
    try {
      const { page, errors } = await openGame(context, strict.url);
      await page.keyboard.press('ArrowRight');
      await poll(page, () => window.kx52Game.webAllegro.audio.node);
      const peak = await page.evaluate(workletPeak);
      expect(peak > 0.005, 'the worklet renders no music: peak ' + peak);
      expect(await page.evaluate(() => window.kx52Game.webAllegro.audio.node instanceof AudioWorkletNode),
        'the sound does not play through the audio worklet');
      expect(!(await page.isVisible('#nosound')), 'the page says no sound plays: ' + await page.textContent('#nosound'));
      expectNoErrors(errors);
      const blob = await page.evaluate(() => window.kx52Game.webAllegro.audio.context.audioWorklet
        .addModule(URL.createObjectURL(new Blob([''], { type: 'text/javascript' }))).then(() => 'loaded', () => 'refused'));
      expect(blob === 'refused', 'the policy is not in force: a Blob URL worklet ' + blob);
    } finally {
      strict.server.close();
    }
  },

  // A site without its player's file: the worklet cannot load, the game
  // plays on, and one line on the page says that no sound plays.
  async 'a refused worklet is told on the page'(context) {
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'kx52-no-player-'));
    fs.cpSync(siteDir, work, { recursive: true });
    for (const name of fs.readdirSync(work, { recursive: true }))
      if (name.endsWith('web_player.js')) fs.rmSync(path.join(work, name));
    const site = await serve({ '/': work });
    try {
      const { page } = await openGame(context, site.url);
      await page.waitForSelector('#nosound', { state: 'visible', timeout: 30000 });
      const line = await page.textContent('#nosound');
      expect(line === "No sound: the browser refused the sound's player.", 'the line says ' + JSON.stringify(line));
      await waitFrames(page, 30);
    } finally {
      site.server.close();
      fs.rmSync(work, { recursive: true, force: true });
    }
  },

  // sounds.dat is made by the game's module, not fetched: the file in its
  // folder is the committed assets/sounds.dat byte for byte (the browser's
  // build of the generator's synthesis has not drifted from the
  // desktop's), the shots play from it, and without the music the game
  // plays on and says nothing, as on the desktop.
  async 'the game makes the committed sounds.dat and plays without its music'(context, url) {
    const asked = [];
    context.on('request', (request) => asked.push(request.url()));
    const { page, errors } = await openGame(context, url, { 'tapeswirl.mod': { status: 404 } });
    const made = Buffer.from(await page.workers()[0].evaluate(() => {
      const bytes = game.FS.readFile('/sounds.dat');
      let text = '';
      for (let k = 0; k < bytes.length; k += 0x8000)
        text += String.fromCharCode.apply(null, bytes.subarray(k, k + 0x8000));
      return btoa(text);
    }), 'base64');
    const committed = fs.readFileSync(path.join(ROOT, 'assets/sounds.dat'));
    expect(made.equals(committed), `the made sounds.dat (${made.length} bytes) is not assets/sounds.dat ` +
      `(${committed.length} bytes)`);
    expect(!asked.some((u) => u.endsWith('/sounds.dat')), 'the page fetched sounds.dat');
    await page.keyboard.down('Space');
    const level = await soundLevel(page, 1000);
    await page.keyboard.up('Space');
    expect(level.blocks > 10 && level.rms > 0, 'the shots are not heard: ' + JSON.stringify(level));
    expect(await page.textContent('#messages') === '', 'a message: ' + await page.textContent('#messages'));
    expect(errors.every((e) => e.includes('404')), 'console errors: ' + errors.join(' | '));
  },

  // No kx52.cpp: the desktop's message on the page, status 255 (-1).
  async 'a missing text is reported on the page'(context, url) {
    const page = await context.newPage();
    await page.route('**/kx52.cpp', (route) => route.fulfill({ status: 404 }));
    await page.goto(url);
    await page.waitForFunction(() => window.kx52ExitStatus !== undefined, null, { timeout: 30000 });
    const message = await page.textContent('#messages');
    expect(message === "kx52: cannot open text file 'kx52.cpp': No such file or directory\n",
      'message: ' + JSON.stringify(message));
    const status = await page.evaluate(() => window.kx52ExitStatus);
    expect((status & 0xFF) === 255, 'exit status ' + status);
  },

  // Once loaded, the page plays with the network gone: the service worker
  // kept every file.
  async 'the page plays offline once loaded'(context, url) {
    const { page, errors } = await openGame(context, url);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForTimeout(500);
    await context.setOffline(true);
    await page.reload();
    await startGame(page, () => page.keyboard.press('Enter'));
    await waitFrames(page, 120);
    const canvas = await readCanvas(page);
    expect(await page.textContent('#messages') === '', 'a message offline: ' + await page.textContent('#messages'));
    expect(canvas.count(bright) > 500, 'no text offline: ' + canvas.count(bright));
    await page.goto(url + 'index.html');
    await startGame(page, () => page.keyboard.press('Enter'));
    await waitFrames(page, 60);
    expect((await readCanvas(page)).count(bright) > 500, 'index.html plays no text offline');
    expectNoErrors(errors);
  },

  // The same frames as the desktop: the frame replay's digests, each page
  // of 360 frames, equal the desktop build's, and the canvas shows the
  // last page shown byte for byte.
  async 'the frames equal the desktop build\'s byte for byte'(context, url) {
    const page = await context.newPage();
    await page.goto(url + 'replay/replay.html');
    await page.waitForFunction(() => window.replayStatus !== undefined, null, { timeout: 30000 });
    const web = await page.evaluate(() => window.replayLines);
    const desktop = fs.readFileSync(desktopReplay, 'utf8').trim().split('\n');
    expect(desktop.length === 361, 'desktop lines: ' + desktop.length);
    const differ = desktop.findIndex((line, k) => web[k] !== line);
    expect(differ < 0, `first difference at line ${differ}: ${web[differ]} against ${desktop[differ]}`);
    expect(web.length === desktop.length, 'web lines: ' + web.length);
    const shown = 'shown ' + await canvasDigest(page, 'replay');
    expect(shown === desktop[360], `canvas ${shown} against ${desktop[360]}`);
  },
};

// The page's start screen, its touch controls, game controllers, updates
// and manifest.
Object.assign(checks, {
  // The start screen holds the game at its first frame until a key; the
  // key (Esc here) starts it and its sound, and is not the game's. No touch
  // controls without a touch screen.
  async 'the start screen holds the game until a key starts it and its sound'(context, url) {
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForFunction(() => document.getElementById('go').textContent.startsWith('press'));
    const start = await page.textContent('#start');
    for (const words of ['kx52', 'press a key, click or tap to start', 'Space', 'FIRE', 'd-pad'])
      expect(start.includes(words), 'the start screen lacks ' + words);
    expect(!(await page.isVisible('#fire')) && !(await page.isVisible('#turn')), 'touch controls without touch');
    const held = await page.evaluate(() => window.kx52Game.webAllegro.framesShown);
    await page.waitForTimeout(500);
    expect(await page.evaluate(() => window.kx52Game.webAllegro.framesShown) === held, 'frames ran behind the start screen');
    await page.keyboard.press('Escape');
    await waitFrames(page, 30);
    expect(!(await page.isVisible('#start')), 'the start screen stays');
    expect(await page.evaluate(() => window.kx52ExitStatus) === undefined, 'the start key ended the game');
    const music = await soundLevel(page, 1000);
    expect(music.blocks > 10 && music.rms > 100, 'no music after the start key: ' + JSON.stringify(music));
  },

  // Space let go while Ctrl, Alt or Meta (with Shift) is held stops the
  // shots: on an empty text, no shot is left near the player.
  async 'a key let go under Ctrl, Alt or Meta goes up'(context, url) {
    const { page, errors } = await openGame(context, url);
    await pickFile(page, 'empty.txt', '');
    const shots = async () => (await readCanvas(page)).count(yellow, 300, 300, 340, 430);
    for (const modifier of ['Control', 'Alt', 'Meta']) {
      await page.keyboard.down('Space');
      await page.waitForTimeout(300);
      expect(await shots() > 0, 'no shots while Space is held');
      await page.keyboard.down('Shift');
      await page.keyboard.down(modifier);
      await page.keyboard.up('Space');
      await page.keyboard.up(modifier);
      await page.keyboard.up('Shift');
      await page.waitForTimeout(1000);
      expect(await shots() === 0, `Space let go under Shift+${modifier} still fires`);
    }
    expectNoErrors(errors);
  },

  // On a phone upright and sideways and on a tablet: the controls beside
  // (or below) the canvas at the largest scale that fits, a word about
  // landscape when upright; a tap starts, one finger moves while another
  // fires, a thumb slides from Left to Right, END ends and a tap plays again.
  async 'touch controls play on a phone and a tablet'(context, url) {
    const sizes = [[390, 844, 390], [844, 390, 520], [1024, 768, 640]];
    for (const [width, height, canvasWidth] of sizes) {
      const touch = await context.browser().newContext({
        viewport: { width, height }, hasTouch: true, isMobile: true, serviceWorkers: 'block' });
      await readableCanvases(touch);
      const page = await touch.newPage();
      const errors = [];
      page.on('pageerror', (e) => errors.push(e.message));
      await page.goto(url);
      const size = `${width} by ${height}`;
      const box = (selector) => page.locator(selector).boundingBox();
      await startGame(page, () => page.touchscreen.tap(width / 2, height / 2));
      const canvas = await box('#game');
      expect(Math.abs(canvas.width - canvasWidth) < 1 && Math.abs(canvas.width / canvas.height - 4 / 3) < 0.01,
        `${size}: canvas ${canvas.width} by ${canvas.height}`);
      const portrait = height > width;
      expect(await page.isVisible('#turn') === portrait, `${size}: the landscape word ${portrait ? 'missing' : 'shown'}`);
      const controls = { left: await box('[data-key=ArrowLeft]'), right: await box('[data-key=ArrowRight]'),
        fire: await box('#fire'), end: await box('#end') };
      for (const [name, c] of Object.entries(controls)) {
        expect(c.width >= 44 && c.height >= 44, `${size}: ${name} is ${c.width} by ${c.height}`);
        const apart = c.x >= canvas.x + canvas.width || c.x + c.width <= canvas.x ||
          c.y >= canvas.y + canvas.height || c.y + c.height <= canvas.y;
        expect(apart, `${size}: ${name} lies over the canvas`);
        expect(c.x >= 0 && c.y >= 0 && c.x + c.width <= width && c.y + c.height <= height, `${size}: ${name} off the screen`);
      }
      expect(controls.left.x < controls.fire.x && controls.right.x < controls.fire.x, `${size}: fire is not on the right`);
      await pickFile(page, 'empty.txt', '');
      const at = (c) => ({ x: c.x + c.width / 2, y: c.y + c.height / 2 });
      const cdp = await touch.newCDPSession(page);
      const touches = (type, points) => cdp.send('Input.dispatchTouchEvent',
        { type, touchPoints: points.map((p, id) => ({ ...p, id })) });
      const player = async () => (await readCanvas(page)).meanX(yellow, 440, 480);
      const shots = async () => (await readCanvas(page)).count(yellow, 0, 300, 640, 430);
      const x0 = await player();
      await touches('touchStart', [at(controls.left), at(controls.fire)]);
      await page.waitForTimeout(600);
      expect(await shots() > 0, `${size}: no shots while FIRE is held`);
      const x1 = await player();
      expect(x0 - x1 > 30, `${size}: the "@" did not move left while firing: ${x0} to ${x1}`);
      await touches('touchMove', [at(controls.right), at(controls.fire)]);
      await page.waitForTimeout(600);
      const x2 = await player();
      expect(x2 - x1 > 30, `${size}: the thumb slid to Right, the "@" did not follow: ${x1} to ${x2}`);
      await touches('touchEnd', []);
      await page.waitForTimeout(1000);
      expect(await shots() === 0, `${size}: shots after FIRE was let go`);
      await page.touchscreen.tap(at(controls.end).x, at(controls.end).y);
      await page.waitForFunction(() => window.kx52ExitStatus === 0, null, { timeout: 30000 });
      expect(await page.isVisible('#ended'), `${size}: END did not end the game`);
      await page.touchscreen.tap(width / 2, height / 2);
      await page.waitForFunction(() => window.kx52ExitStatus === undefined, null, { timeout: 30000 });
      await waitFrames(page, 10);
      await page.screenshot({ path: path.join(os.tmpdir(), `kx52-touch-${width}x${height}.png`) });
      expectNoErrors(errors);
      await touch.close();
    }
  },

  // A game controller in the standard mapping (navigator.getGamepads
  // stubbed): a button starts the game, the d-pad and the left stick move,
  // the bottom button fires, Start and Back end, a button plays again.
  async 'a game controller starts, moves, fires and ends the game'(context, url) {
    await context.addInitScript(() => {
      window.testPad = { connected: true, mapping: 'standard', axes: [0, 0, 0, 0],
        buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
      // Each read counted, so a tap lasts until the page has read it.
      window.padReads = 0;
      Object.defineProperty(Navigator.prototype, 'getGamepads',
        { value: () => { window.padReads++; return [window.testPad]; } });
    });
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(url);
    const pad = (change) => page.evaluate((c) => {
      for (const [k, down] of Object.entries(c.buttons || {}))
        window.testPad.buttons[k] = { pressed: down, value: down ? 1 : 0 };
      if (c.axis !== undefined) window.testPad.axes[0] = c.axis;
    }, change);
    const tap = async (button) => {
      await pad({ buttons: { [button]: true } });
      const reads = await page.evaluate(() => window.padReads);
      await page.waitForFunction((n) => window.padReads >= n + 2, reads, { timeout: 30000 });
      await pad({ buttons: { [button]: false } });
    };
    await startGame(page, () => tap(0));
    await pickFile(page, 'empty.txt', '');
    const player = async () => (await readCanvas(page)).meanX(yellow, 440, 480);
    const shots = async () => (await readCanvas(page)).count(yellow, 0, 300, 640, 430);
    for (const [name, change, sign] of [['d-pad left', { buttons: { 14: true } }, -1],
      ['the stick right', { axis: 1 }, 1], ['d-pad right', { buttons: { 15: true } }, 1],
      ['the stick left', { axis: -1 }, -1]]) {
      const before = await player();
      await pad(change);
      await page.waitForTimeout(400);
      await pad({ buttons: { 14: false, 15: false }, axis: 0 });
      await waitFrames(page, 2);
      const after = await player();
      expect((after - before) * sign > 30, `${name}: the "@" went from ${before} to ${after}`);
    }
    await pad({ buttons: { 0: true } });
    await page.waitForTimeout(400);
    expect(await shots() > 0, 'no shots while the bottom button is held');
    await pad({ buttons: { 0: false } });
    await page.waitForTimeout(1000);
    expect(await shots() === 0, 'shots after the bottom button was let go');
    for (const [name, button] of [['Start', 9], ['Back', 8]]) {
      await tap(button);
      await page.waitForFunction(() => window.kx52ExitStatus === 0, null, { timeout: 30000 });
      expect(await page.isVisible('#ended'), name + ' did not end the game');
      await tap(1);
      await page.waitForFunction(() => window.kx52ExitStatus === undefined, null, { timeout: 30000 });
      await waitFrames(page, 10);
    }
    expectNoErrors(errors);
  },

  // The web app manifest as Chromium reads it: no error, the name, the
  // two icons (which load at their sizes), landscape, full screen.
  async 'the web app manifest parses in Chromium with no error'(context, url) {
    const page = await context.newPage();
    await page.goto(url);
    const cdp = await context.newCDPSession(page);
    const manifest = await cdp.send('Page.getAppManifest');
    expect(manifest.errors.length === 0, 'manifest errors: ' + JSON.stringify(manifest.errors));
    const data = JSON.parse(manifest.data);
    expect(data.name === 'kx52' && data.orientation === 'landscape' &&
      ['standalone', 'fullscreen'].includes(data.display), 'manifest: ' + manifest.data);
    for (const icon of data.icons) {
      const side = await page.evaluate((src) => new Promise((resolve) => {
        const image = new Image();
        image.onload = () => resolve(`${image.naturalWidth}x${image.naturalHeight}`);
        image.onerror = () => resolve('an error');
        image.src = new URL(src, document.querySelector('link[rel=manifest]').href);
      }), icon.src);
      expect(side === icon.sizes, `${icon.src}: ${side}, not ${icon.sizes}`);
    }
    const icons = data.icons.map((i) => `${i.sizes} ${i.purpose}`).join();
    expect(icons === '192x192 any,512x512 any,512x512 maskable', 'icons ' + icons);
    const share = data.share_target;
    expect(share && share.method === 'POST' && share.enctype === 'multipart/form-data' &&
      new URL(share.action, manifest.url).pathname === '/share' && share.params.text === 'text' &&
      share.params.files[0].name === 'file', 'share target: ' + JSON.stringify(share));
  },

  // The site's index.html opened as a file says how to serve it.
  async 'the page opened as a file says how to serve it'(context) {
    const page = await context.newPage();
    await page.goto('file://' + path.resolve(siteDir, 'index.html'));
    await page.waitForFunction(() => document.getElementById('go').textContent.includes('http.server'));
    expect(!(await page.evaluate(() => window.kx52Game)), 'a game started from a file');
  },

  // Updates arrive through a plain static server (python3 -m http.server,
  // as tools/web.sh serve runs it), with files dated days back, which
  // browsers keep as fresh: after each update of page.js and kx52.cpp, a
  // reload, a revisit and a new tab run the new build, with the service
  // worker and without it; the worker keeps one store, the new build's.
  async 'updates arrive through a plain static server'(context) {
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'kx52-update-'));
    const files = path.join(work, 'files'), site = path.join(work, 'site');
    fs.cpSync(filesDir, files, { recursive: true });
    let version = 0;
    const publish = () => {
      version++;
      fs.appendFileSync(path.join(files, 'page.js'), `window.kx52Version = ${version};\n`);
      fs.writeFileSync(path.join(files, 'kx52.cpp'), `// version ${version}\n` +
        fs.readFileSync(path.join(filesDir, 'kx52.cpp')));
      execFileSync(path.join(ROOT, 'tools/lib/web_site.sh'), [files, site]);
      // Days old, each build an hour newer than the one before.
      const date = new Date(Date.now() - 3 * 86400e3 + version * 3600e3);
      for (const name of fs.readdirSync(site, { recursive: true }))
        fs.utimesSync(path.join(site, name), date, date);
    };
    publish();
    const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', site],
      { stdio: ['ignore', 'pipe', 'ignore'] });
    try {
      const url = await new Promise((resolve, reject) => {
        server.stdout.on('data', (d) => {
          const port = /port (\d+)/.exec(String(d));
          if (port) resolve(`http://127.0.0.1:${port[1]}/`);
        });
        server.on('exit', () => reject(new Error('python3 -m http.server ended')));
      });
      const runs = async (page) => {
        await startGame(page, () => page.keyboard.press('Enter'));
        return page.evaluate(() => [window.kx52Version,
          new TextDecoder().decode(window.kx52Game.files['kx52.cpp'].slice(0, 20)).split('\n')[0]]);
      };
      for (const serviceWorkers of ['allow', 'block']) {
        const visitor = await context.browser().newContext({ serviceWorkers });
        // A far-off bound: python's server and a loaded machine can be slow.
        visitor.setDefaultTimeout(90000);
        // The page's own load event waits on every file of the game, which
        // runs() waits for anyway; a navigation here needs only the page.
        const pageReady = { waitUntil: 'domcontentloaded' };
        let page = await visitor.newPage();
        await page.goto(url, pageReady);
        let seen = await runs(page);
        if (serviceWorkers === 'allow') await page.evaluate(() => navigator.serviceWorker.ready);
        const ways = {
          reload: async () => { await page.reload(pageReady); },
          revisit: async () => { await page.goto('about:blank'); await page.goto(url, pageReady); },
          // Now and then Chromium leaves a new tab's first navigation
          // pending for good while the new build's worker comes in (cause
          // not found yet); it is said in the log, and a second new tab,
          // as a visitor would open, must run the new build.
          'new tab': async () => {
            page = await visitor.newPage();
            const stalled = await page.goto(url, { ...pageReady, timeout: 45000 }).then(() => false, () => true);
            if (!stalled) return;
            console.log('     a new tab stalled for 45 s (service worker ' + serviceWorkers + '); a second one:');
            await page.close();
            page = await visitor.newPage();
            await page.goto(url, pageReady);
          },
        };
        for (const [way, go] of Object.entries(ways)) {
          publish();
          await go().catch((e) => { throw new Error(`${way} (service worker ${serviceWorkers}): ${e.message}`); });
          seen = await runs(page);
          expect(seen[0] === version && seen[1] === `// version ${version}`,
            `${way} (service worker ${serviceWorkers}): runs ${seen}, not version ${version}`);
        }
        if (serviceWorkers === 'allow') {
          // The new worker installs in the background.
          const store = 'kx52-' + JSON.parse(fs.readFileSync(path.join(site, 'version.json'))).build;
          await page.waitForFunction(async (name) => String(await caches.keys()) === name, store)
            .catch(async () => expect(false, `stores ${await page.evaluate(() => caches.keys())}, not ${store}`));
        }
        await visitor.close();
      }
    } finally {
      server.kill();
      fs.rmSync(work, { recursive: true, force: true });
    }
  },
});

// A phone's context: SIZE in CSS pixels, three device pixels to each,
// touch, a mobile browser; without the service worker unless SW says.
async function phoneContext(context, width, height, sw = 'block') {
  const phone = await context.browser().newContext({ viewport: { width, height },
    deviceScaleFactor: 3, isMobile: true, hasTouch: true, serviceWorkers: sw });
  await readableCanvases(phone);
  return phone;
}

// Opens the page in CONTEXT and waits for its start screen's game.
async function openStart(context, url) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await page.goto(url);
  await page.waitForFunction(() => document.getElementById('go').textContent.startsWith('press'));
  return { page, errors };
}

// The text of the game running or held, decoded.
function levelText(page) {
  return page.evaluate(() => new TextDecoder().decode(window.kx52Game.level.bytes));
}

// Runs the page's bundled axe-core on PAGE: the rules it breaks.
async function axeViolations(page) {
  await page.addScriptTag({ path: path.join(ROOT, 'tests/web/node_modules/axe-core/axe.min.js') });
  const result = await page.evaluate(() => window.axe.run(document));
  return result.violations.map((v) => `${v.id} (${v.nodes.map((n) => n.target).join(' ')})`);
}

// A request to URL with HEADERS and METHOD: its status, headers and body.
function request(url, headers = {}, method = 'GET') {
  return new Promise((resolve, reject) => {
    const r = http.request(url, { method, headers }, (response) => {
      const chunks = [];
      response.on('data', (c) => chunks.push(c));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers,
        body: Buffer.concat(chunks) }));
    });
    r.on('error', reject);
    r.end();
  });
}

// The page on a phone, on a keyboard alone, and for a text from anywhere.
Object.assign(checks, {
  // tools/web.sh serve: each file as its brotli or gzip copy when asked
  // for, decoding to the file itself, else as it is; the build's folder
  // cached as immutable, the top files revalidated; the page plays
  // through it; a share no service worker took goes on to the page.
  async 'the server sends the compressed copies with cache headers'(context) {
    const { server, url } = await serveSite(ROOT, siteDir);
    try {
      const build = JSON.parse(fs.readFileSync(path.join(siteDir, 'version.json'))).build;
      const cases = [
        ['', 'gzip, deflate, br', 'br', 'index.html'],
        ['index.html', 'gzip', 'gzip', 'index.html'],
        ['sw.js', 'identity', undefined, 'sw.js'],
        ['version.json', 'br', undefined, 'version.json'],
        [build + '/kx52.wasm', 'gzip, deflate, br, zstd', 'br', build + '/kx52.wasm'],
        [build + '/page.js', 'gzip', 'gzip', build + '/page.js'],
        [build + '/favicon-32.png', 'br', undefined, build + '/favicon-32.png'],
      ];
      const decode = { br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync, undefined: (b) => b };
      const types = { '.wasm': 'application/wasm', '.js': 'text/javascript', '.png': 'image/png', '.json': 'application/json' };
      for (const [name, accepts, encoding, file] of cases) {
        const got = await request(url + name, { 'Accept-Encoding': accepts });
        const h = got.headers;
        expect(got.status === 200 && h['content-encoding'] === encoding,
          `${name || '/'}: ${got.status}, encoding ${h['content-encoding']}, not ${encoding}`);
        const body = decode[encoding](got.body);
        const local = fs.readFileSync(path.join(siteDir, file.replace(/\/$/, '/index.html')));
        expect(body.equals(local), `${name || '/'}: the body is not the file`);
        const type = types[path.extname(file)] || 'text/html';
        expect(h['content-type'].startsWith(type), `${name || '/'}: type ${h['content-type']}`);
        const cache = name.startsWith(build) ? 'public, max-age=31536000, immutable' : 'no-cache';
        expect(h['cache-control'] === cache, `${name || '/'}: cache ${h['cache-control']}`);
        expect(h.vary === 'Accept-Encoding', `${name || '/'}: vary ${h.vary}`);
      }
      const share = await request(url + 'share', { 'Content-Length': '0' }, 'POST');
      expect(share.status === 303 && share.headers.location === '/', 'a share: ' + share.status);
      const { page, errors } = await openGame(context, url);
      await waitFrames(page, 60);
      expect((await readCanvas(page)).count(bright) > 500, 'no text through the server');
      expectNoErrors(errors);
    } finally {
      server.kill();
    }
  },

  // On a phone, upright (a smooth reduction of a picture twice the size)
  // and sideways (two device pixels each): every stroke of the game's
  // picture carries the same light for each of its pixels, read from a
  // screenshot of a picture that stands still (an empty text, won).
  async 'a phone shows every game pixel as wide as every other'(context, url) {
    for (const [width, height, smooth] of [[390, 844, true], [844, 390, false]]) {
      const phone = await phoneContext(context, width, height);
      const { page, errors } = await openStart(phone, url);
      const size = `${width} by ${height}`;
      await pickFile(page, 'empty.txt', '');
      await page.waitForFunction(() => {
        const rgba = window.canvasPixels(document.getElementById('game'));
        let n = 0;
        for (let k = (240 * 640 + 280) * 4; k < (248 * 640 + 360) * 4; k += 4)
          if (rgba[k + 1] === 255 && rgba[k] === 0) n++;
        return n > 30;
      }, null, { timeout: 60000 });
      await page.addStyleTag({ content: '#hint, .cover { display: none !important; }' });
      await waitFrames(page, 5);
      const shot = (await page.screenshot({ scale: 'device' })).toString('base64');
      const measured = await page.evaluate(async (png) => {
        const canvas = document.getElementById('game');
        const game = window.canvasPixels(canvas);
        const image = await createImageBitmap(await (await fetch('data:image/png;base64,' + png)).blob());
        const copy = new OffscreenCanvas(image.width, image.height);
        const draw = copy.getContext('2d');
        draw.drawImage(image, 0, 0);
        const screen = draw.getImageData(0, 0, image.width, image.height).data;
        const box = canvas.getBoundingClientRect();
        const ratio = devicePixelRatio, each = box.width * ratio / 640;
        const left = box.left * ratio, top = box.top * ratio;
        const at = (x, y) => (y * 640 + x) * 4;
        const lit = (x, y) => game[at(x, y) + 1] === 255;
        const dark = (x, y) => game[at(x, y)] + game[at(x, y) + 1] + game[at(x, y) + 2] === 0;
        // The light of each run of lit pixels in a row (dark at both ends,
        // the same run in the rows above and below, so no light comes in
        // from them): its green summed over its device pixels and its dark
        // neighbours', in device pixels a game pixel.
        const run = (x, y) => lit(x, y) && !lit(x - 1, y);
        const widths = [];
        for (let y = 1; y < 479; y++)
          for (let x = 1; x < 639; x++) {
            if (!run(x, y)) continue;
            let end = x;
            while (end < 639 && lit(end, y)) end++;
            const same = [-1, 0, 1].every((d) => run(x, y + d) && dark(x - 1, y + d) && dark(x - 2, y + d) &&
              dark(end, y + d) && dark(end + 1, y + d) &&
              [...Array(end - x).keys()].every((k) => lit(x + k, y + d)));
            if (x < 2 || end >= 638 || !same) continue;
            const row = Math.round(top + (y + 0.5) * each - 0.5);
            let sum = 0;
            for (let c = Math.floor(left + (x - 1) * each); c < Math.ceil(left + (end + 1) * each); c++)
              sum += screen[(row * image.width + c) * 4 + 1];
            widths.push(sum / 255 / (end - x));
          }
        return { each, widths, smooth: canvas.classList.contains('smooth'), backing: canvas.width };
      }, shot);
      const { each, widths } = measured;
      const low = Math.min(...widths), high = Math.max(...widths);
      expect(widths.length > 10, `${size}: only ${widths.length} strokes to measure`);
      expect(measured.smooth === smooth && (smooth ? each > 1 && each < 2 && measured.backing === 1280
        : Math.abs(each - 2) < 0.01 && measured.backing === 640),
        `${size}: ${each} device pixels a game pixel, smooth ${measured.smooth}, drawn ${measured.backing} wide`);
      expect(low > each * 0.9 && high < each * 1.1,
        `${size}: strokes ${low.toFixed(2)} to ${high.toFixed(2)} device pixels wide, not all ${each.toFixed(2)}`);
      expectNoErrors(errors);
      await phone.close();
    }
  },

  // A phone: a pinch and a double tap on the stage leave the page at its
  // scale; the layout never moves while the page loads, its script
  // arriving late; every control and button at least 48 by 48.
  async 'a phone does not zoom or shift, and its targets are large'(context, url) {
    for (const [width, height] of [[390, 844], [844, 390]]) {
      const phone = await phoneContext(context, width, height);
      const size = `${width} by ${height}`;
      await phone.addInitScript(() => {
        window.shifted = 0;
        new PerformanceObserver((list) => { for (const e of list.getEntries()) window.shifted += e.value; })
          .observe({ type: 'layout-shift', buffered: true });
      });
      const page = await phone.newPage();
      await page.route('**/page.js', async (route) => {
        await new Promise((done) => setTimeout(done, 1500));
        await route.continue();
      });
      await page.goto(url);
      await page.waitForFunction(() => document.getElementById('go').textContent.startsWith('press'));
      const small = async () => page.evaluate(() => [...document.querySelectorAll('button, .control')]
        .map((e) => [e.textContent.trim(), e.getBoundingClientRect()])
        .filter(([, r]) => r.width > 0 && (r.width < 48 || r.height < 48))
        .map(([name, r]) => `${name} ${r.width}x${r.height}`));
      expect((await small()).length === 0, `${size}: small targets on the start screen: ${await small()}`);
      await page.touchscreen.tap(width / 2, height / 2);
      await waitFrames(page, 10);
      expect((await small()).length === 0, `${size}: small targets in play: ${await small()}`);
      expect(await page.evaluate(() => window.shifted) === 0, `${size}: layout shift ${await page.evaluate(() => window.shifted)}`);
      const cdp = await phone.newCDPSession(page);
      const box = await page.locator('#game').boundingBox();
      const centre = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
      // Two fingers put down on the canvas and drawn apart, 40 to 300
      // pixels, as a pinch to zoom (the page's scale would go to its most,
      // 5), then a double tap.
      const fingers = (type, apart) => cdp.send('Input.dispatchTouchEvent', { type,
        touchPoints: type === 'touchEnd' ? [] : [-1, 1].map((side, id) => ({ x: centre.x + side * apart, y: centre.y, id })) });
      await fingers('touchStart', 20);
      for (let apart = 25; apart <= 150; apart += 5) await fingers('touchMove', apart);
      await fingers('touchEnd');
      await cdp.send('Input.synthesizeTapGesture', { ...centre, tapCount: 2, gestureSourceType: 'touch' });
      await page.waitForTimeout(500);
      const scale = await page.evaluate(() => window.visualViewport.scale);
      expect(scale === 1, `${size}: a pinch or a double tap zoomed the page to ${scale}`);
      await phone.close();
    }
  },

  // axe-core on the start screen, a game and the end screen, on a desktop
  // and a phone: no rule broken.
  async 'axe-core finds nothing on the start, playing and end screens'(context, url) {
    for (const [width, height] of [[1280, 720], [390, 844]]) {
      const screen = width < 500 ? await phoneContext(context, width, height)
        : await context.browser().newContext({ viewport: { width, height }, serviceWorkers: 'block' });
      const { page } = await openStart(screen, url);
      const found = { start: await axeViolations(page) };
      await page.keyboard.press('Enter');
      await waitFrames(page, 10);
      found.playing = await axeViolations(page);
      await page.keyboard.press('Escape');
      await page.waitForSelector('#ended', { state: 'visible', timeout: 30000 });
      found.end = await axeViolations(page);
      for (const [name, list] of Object.entries(found))
        expect(list.length === 0, `${width} by ${height}, ${name}: ${list.join('; ')}`);
      await screen.close();
    }
  },

  // The keyboard alone: Tab reaches every button, each with a visible
  // focus, and never the canvas behind a screen; Enter on the start
  // screen's "Play your own text file" and Space on the end screen's open
  // the file picker, whose file plays.
  async 'Tab reaches every control and Enter or Space opens the file picker'(context, url) {
    const { page, errors } = await openStart(context, url);
    // Listened for from the start: Playwright takes the file pickers over
    // only some time after the first listener.
    const choosers = [];
    page.on('filechooser', (c) => choosers.push(c));
    const reached = [];
    for (let k = 0; k < 8; k++) {
      await page.keyboard.press('Tab');
      reached.push(await page.evaluate(() => {
        const e = document.activeElement;
        const style = getComputedStyle(e);
        return [e.tagName, e.textContent.trim(), e.closest('.cover') ? e.closest('.cover').id : '',
          style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 1];
      }));
    }
    // The page's last control hands the focus to the browser, which
    // hands it back to the first: the document between them.
    const controls = reached.filter(([tag]) => tag !== 'BODY');
    const shown = controls.filter(([, , cover]) => cover === 'start');
    for (const words of ['Play your own text file', 'Paste a text'])
      expect(shown.some(([, text]) => text === words), `Tab did not reach ${words}: ${JSON.stringify(reached)}`);
    expect(controls.every(([tag, , , ring]) => tag === 'BUTTON' && ring), 'Tab reached: ' + JSON.stringify(controls));
    expect(await page.evaluate(() => window.kx52Game.webAllegro.framesShown) <= 2, 'Tab started the game');
    // Enter on the start screen's file button, Space on the end screen's.
    for (const [screen, key, name] of [['start', 'Enter', 'first.txt'], ['ended', 'Space', 'second.txt']]) {
      await page.focus(`#${screen} button.pick`);
      const before = choosers.length;
      await page.keyboard.press(key);
      const games = await page.evaluate(() => window.kx52Games);
      for (let tries = 0; tries < 300 && choosers.length === before; tries++) await page.waitForTimeout(100);
      expect(choosers.length > before, `${key} on the ${screen} screen opened no file picker`);
      await choosers[before].setFiles({ name, mimeType: 'text/plain', buffer: Buffer.from(ONE_LINE) });
      await waitNextGame(page, games);
      expect(await page.textContent('#level') === 'Level: ' + name, `${key}: the level is not ${name}`);
      await page.keyboard.press('Escape');
      await page.waitForSelector('#ended', { state: 'visible', timeout: 30000 });
    }
    expectNoErrors(errors);
  },

  // While the files come, the start screen says so and its progress bar
  // stands between empty and full; once the game is ready the bar goes.
  async 'the start screen shows the files arriving'(context, url) {
    const page = await context.newPage();
    let release;
    const held = new Promise((done) => { release = done; });
    await page.route('**/tapeswirl.mod', async (route) => {
      await held;
      await route.continue();
    });
    await page.goto(url);
    await page.waitForFunction(() => { const p = document.getElementById('progress'); return p.value > 0.2; });
    const [value, word] = await page.evaluate(() =>
      [document.getElementById('progress').value, document.getElementById('go').textContent]);
    expect(value < 1 && word === 'Loading...', `while tapeswirl.mod waits: progress ${value}, "${word}"`);
    release();
    await page.waitForFunction(() => document.getElementById('go').textContent.startsWith('press'));
    expect(!(await page.isVisible('#progress')), 'the progress bar stays once the game is ready');
  },

  // index.html's head asks for kx52.wasm before page.js does: page.js's
  // fetch takes that answer (one request, and no console warning of a
  // preload unused or not matching, which Chromium gives 3 s after the
  // load), and the game plays.
  async 'the game\'s code comes once, as index.html asks for it'(context, url) {
    const page = await context.newPage();
    const asked = [], warnings = [];
    page.on('request', (r) => { if (r.url().endsWith('/kx52.wasm')) asked.push(r.url()); });
    page.on('console', (m) => { if (m.type() === 'warning' || m.type() === 'error') warnings.push(m.text()); });
    await page.goto(url);
    await startGame(page, () => page.keyboard.press('Enter'));
    await page.waitForTimeout(4000);
    expect(asked.length === 1, 'kx52.wasm asked for ' + asked.length + ' times: ' + asked.join(' '));
    expect(!warnings.some((w) => /preload/i.test(w)), 'a preload warning: ' + warnings.join(' | '));
  },

  // Drops and files: a folder dropped (as Chromium and Firefox give one:
  // an entry that is a directory, or a file that cannot be read) is
  // refused in one line and the game plays on; a binary file, and one
  // named "..", are levels.
  async 'a dropped folder is refused in a line, and any file is a level'(context, url) {
    const { page, errors } = await openGame(context, url);
    for (const how of ['entry', 'read']) {
      const games = await page.evaluate(() => window.kx52Games);
      await page.evaluate((kind) => {
        const folder = { name: 'notes', slice: () => ({ arrayBuffer: () => Promise.reject(new DOMException('gone', 'NotFoundError')) }) };
        const transfer = { files: [folder], items: kind === 'entry'
          ? [{ webkitGetAsEntry: () => ({ isDirectory: true, name: 'notes' }) }] : [] };
        const drop = new Event('drop', { bubbles: true, cancelable: true });
        Object.defineProperty(drop, 'dataTransfer', { value: transfer });
        document.body.dispatchEvent(drop);
      }, how);
      await page.waitForFunction(() => document.getElementById('messages').textContent !== '');
      const said = await page.textContent('#messages');
      expect(said.split('\n').filter(Boolean).length === 1 && said.includes("'notes'"), `${how}: said ${JSON.stringify(said)}`);
      await waitFrames(page, 10);
      expect(await page.evaluate(() => window.kx52Games) === games, `${how}: a folder made a game`);
    }
    const binary = Buffer.from(Array.from({ length: 4096 }, (_, k) => (k * 7) & 0xFF));
    for (const name of ['data.bin', '..']) {
      const games = await page.evaluate(() => window.kx52Games);
      await page.setInputFiles('#pick', { name, mimeType: 'application/octet-stream', buffer: binary });
      await waitNextGame(page, games);
      expect(await page.textContent('#messages') === '', `${name}: ${await page.textContent('#messages')}`);
      expect(await page.evaluate(() => window.kx52ExitStatus) === undefined, `${name}: the game ended`);
    }
    expectNoErrors(errors);
  },

  // A text pasted with Ctrl+V (a paste event) plays at once; "Paste a
  // text" on the end screen plays the clipboard's text.
  async 'a pasted text plays'(context, url) {
    const { page, errors } = await openGame(context, url);
    let games = await page.evaluate(() => window.kx52Games);
    await page.evaluate((text) => {
      const data = new DataTransfer();
      data.setData('text/plain', text);
      document.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    }, DENSE_TEXT);
    await waitNextGame(page, games);
    expect(await page.textContent('#level') === 'Level: pasted text', 'the level is ' + await page.textContent('#level'));
    expect(await levelText(page) === DENSE_TEXT, 'the game plays another text than the one pasted');
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: new URL(url).origin });
    await page.evaluate((text) => navigator.clipboard.writeText(text), ONE_LINE);
    await page.keyboard.press('Escape');
    await page.waitForSelector('#ended', { state: 'visible', timeout: 30000 });
    games = await page.evaluate(() => window.kx52Games);
    await page.click('#ended button.paste');
    await page.waitForFunction((n) => window.kx52Games > n && window.kx52Game.level, games);
    await waitFrames(page, 10);
    expect(await levelText(page) === ONE_LINE, 'Paste a text played ' + JSON.stringify(await levelText(page)));
    expectNoErrors(errors);
  },

  // The installed app as a share target: a text, and then a file, posted
  // to the manifest's share action as another app shares them; the
  // service worker keeps each and opens the page, which holds it as the
  // level until a key starts it.
  async 'a text or file shared with the installed app plays'(context, url) {
    const { page, errors } = await openStart(context, url);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller);
    // A form's text goes with CRLF line ends: the text shared has none.
    for (const [what, share, name, text] of [['text', { text: 'a shared line' }, 'shared text', 'a shared line'],
      ['file', { file: DENSE_TEXT }, 'notes.txt', DENSE_TEXT]]) {
      await page.evaluate((s) => {
        const form = document.createElement('form');
        form.method = 'post';
        form.enctype = 'multipart/form-data';
        form.action = location.origin + '/share';
        const field = (key) => {
          const input = document.createElement(key === 'file' ? 'input' : 'textarea');
          input.name = key;
          form.append(input);
          return input;
        };
        if (s.text) field('text').value = s.text;
        field('title').value = 'from another app';
        if (s.file) {
          const input = field('file');
          input.type = 'file';
          const files = new DataTransfer();
          files.items.add(new File([s.file], 'notes.txt', { type: 'text/plain' }));
          input.files = files.files;
        }
        document.body.append(form);
        form.submit();
      }, share);
      await page.waitForURL((u) => u.pathname === '/' && u.search === '', { timeout: 30000 });
      await page.waitForFunction(() => document.getElementById('go').textContent.startsWith('press'));
      expect(await page.textContent('#level') === 'Level: ' + name, `${what}: the level is ${await page.textContent('#level')}`);
      await page.keyboard.press('Enter');
      await waitFrames(page, 10);
      expect(await levelText(page) === text, `${what}: the game plays another text`);
    }
    expectNoErrors(errors);
  },

  // A host that put a new build in place of the old during a visitor's
  // first load (the old index.html, version.json and page's scripts came,
  // then the old folder went): the page loads the new build and plays.
  async 'a build gone during a first load gives way to the new one'(context) {
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'kx52-gone-'));
    try {
      const files = path.join(work, 'files');
      fs.cpSync(filesDir, files, { recursive: true });
      execFileSync(path.join(ROOT, 'tools/lib/web_site.sh'), [files, path.join(work, 'old')]);
      fs.appendFileSync(path.join(files, 'page.js'), 'window.kx52Version = 2;\n');
      execFileSync(path.join(ROOT, 'tools/lib/web_site.sh'), [files, path.join(work, 'new')]);
      const { server, url } = await serve({ '/': path.join(work, 'new') });
      try {
        const page = await context.newPage();
        const old = (name) => fs.readFileSync(path.join(work, 'old', name));
        await page.route(url, (route) => route.fulfill({ contentType: 'text/html', body: old('index.html') }), { times: 1 });
        await page.route('**/version.json', (route) => route.fulfill({ contentType: 'application/json', body: old('version.json') }), { times: 1 });
        const build = JSON.parse(old('version.json')).build;
        for (const name of ['page.css', 'touch.css', 'web_host.js', 'controls.js', 'page.js'])
          await page.route(`**/${build}/${name}`, (route) => route.fulfill({
            contentType: name.endsWith('.css') ? 'text/css' : 'text/javascript', body: old(`${build}/${name}`) }));
        await page.goto(url);
        await startGame(page, () => page.keyboard.press('Enter'));
        expect(await page.evaluate(() => window.kx52Version) === 2, 'the new build does not run');
      } finally {
        server.close();
      }
    } finally {
      fs.rmSync(work, { recursive: true, force: true });
    }
  },
});

const { server, url } = await serve({ '/': siteDir, '/replay/': replayDir });
const browser = await chromium.launch({
  executablePath: CHROMIUM,
  args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
});
const only = process.env.KX52_WEB_ONLY;
let passed = 0, failed = 0;
for (const [name, check] of Object.entries(checks)) {
  if (only && !name.includes(only)) continue;
  // Playwright's routes do not see what a service worker fetches: the
  // checks run without the page's, except the one that tests it.
  const context = await browser.newContext({
    viewport: { width: 1280, height: 720 },
    serviceWorkers: /offline|shared with/.test(name) ? 'allow' : 'block',
  });
  await readableCanvases(context);
  const started = Date.now();
  try {
    await check(context, url);
    passed++;
    console.log(`ok   ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  } catch (e) {
    failed++;
    console.log(`FAIL ${name}: ${e.message.split('\n')[0]}`);
  }
  await context.close();
}
await browser.close();
server.close();
console.log(`web: ${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
