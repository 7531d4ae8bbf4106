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
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { serve } from './serve.mjs';

const [siteDir, replayDir, desktopReplay, filesDir] = process.argv.slice(2);
const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const CHROMIUM = process.env.KX52_CHROMIUM || '/usr/bin/chromium';

// The level texts the checks play.
const DENSE_TEXT = Array(300).fill('#'.repeat(79)).join('\n') + '\n';
const ONE_LINE = 'kx52 reaches the bottom\n';

// Defines window.canvasPixels(canvas) on every page of CONTEXT: the RGBA
// pixels a canvas shows, copied onto one of the page's own, as the page's
// canvas is drawn by the game's worker.
function readableCanvases(context) {
  return context.addInitScript(() => {
    window.canvasPixels = (canvas) => {
      const copy = document.createElement('canvas');
      copy.width = canvas.width;
      copy.height = canvas.height;
      const draw = copy.getContext('2d');
      draw.drawImage(canvas, 0, 0);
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
// Content-Security-Policy would refuse.
async function poll(page, fn, arg, ms = 30000) {
  for (const end = Date.now() + ms; !(await page.evaluate(fn, arg));) {
    if (Date.now() > end) throw new Error('timed out waiting for ' + fn.toString().slice(0, 80));
    await new Promise((done) => setTimeout(done, 25));
  }
}

// Waits for the start screen's game to be ready, starts it by GESTURE,
// and waits for its first frames.
async function startGame(page, gesture) {
  await poll(page, () => document.getElementById('go').textContent.startsWith('press'));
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
      const peak = await page.evaluate(async () => {
        const audio = window.kx52Game.webAllegro.audio;
        const tap = audio.context.createAnalyser();
        audio.node.connect(tap);
        const samples = new Float32Array(tap.fftSize);
        let most = 0;
        for (let k = 0; k < 20; k++) {
          await new Promise((done) => setTimeout(done, 50));
          tap.getFloatTimeDomainData(samples);
          for (const s of samples) most = Math.max(most, Math.abs(s));
        }
        return most;
      });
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

  // A broken sounds.dat and no music: the game plays on, silent, and
  // says nothing, as on the desktop.
  async 'a broken sounds.dat plays silent without an error'(context, url) {
    const broken = { status: 200, body: Buffer.from('slh!ALL.' + 'x'.repeat(200)) };
    const { page, errors } = await openGame(context, url,
      { 'sounds.dat': broken, 'tapeswirl.mod': { status: 404 } });
    await page.keyboard.down('Space');
    const level = await soundLevel(page, 1000);
    await page.keyboard.up('Space');
    await waitFrames(page, 10);
    expect(level.blocks > 10 && level.rms === 0, 'not silent: ' + JSON.stringify(level));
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
    expect(data.icons.map((i) => i.sizes).join() === '192x192,512x512', 'icons ' + data.icons.map((i) => i.sizes));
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
        let page = await visitor.newPage();
        await page.goto(url);
        let seen = await runs(page);
        if (serviceWorkers === 'allow') await page.evaluate(() => navigator.serviceWorker.ready);
        const ways = {
          reload: async () => { await page.reload(); },
          revisit: async () => { await page.goto('about:blank'); await page.goto(url); },
          'new tab': async () => { page = await visitor.newPage(); await page.goto(url); },
        };
        for (const [way, go] of Object.entries(ways)) {
          publish();
          await go();
          seen = await runs(page);
          expect(seen[0] === version && seen[1] === `// version ${version}`,
            `${way} (service worker ${serviceWorkers}): runs ${seen}, not version ${version}`);
        }
        if (serviceWorkers === 'allow') {
          // The new worker installs in the background.
          const store = 'kx52-' + JSON.parse(fs.readFileSync(path.join(site, 'version.json'))).build;
          let stores;
          for (let tries = 0; tries < 60 && String(stores) !== store; tries++) {
            await page.waitForTimeout(250);
            stores = await page.evaluate(() => caches.keys());
          }
          expect(String(stores) === store, `stores ${stores}, not ${store}`);
        }
        await visitor.close();
      }
    } finally {
      server.kill();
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
    serviceWorkers: name.includes('offline') ? 'allow' : 'block',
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
