// The page checks in a second engine: the built site served on localhost,
// played in Debian's firefox-esr, headless, driven over WebDriver BiDi by
// puppeteer-core. Each check starts the game with a key press, as a
// player does, in a fresh browser context; the last line counts the
// checks that passed.
//
//   node tests/web/firefox.mjs SITE_DIR
import puppeteer from 'puppeteer-core';
import { serve } from './serve.mjs';
import { workletPeak } from './sound_probe.mjs';

const [siteDir] = process.argv.slice(2);
const FIREFOX = process.env.KX52_FIREFOX || '/usr/bin/firefox-esr';
const DENSE_TEXT = Array(300).fill('#'.repeat(79)).join('\n') + '\n';

function expect(condition, what) {
  if (!condition) throw new Error(what);
}

// Frames the running game has shown, 0 before it runs.
function framesShown(page) {
  return page.evaluate(() => (window.kx52Game && window.kx52Game.webAllegro
    ? window.kx52Game.webAllegro.framesShown : 0));
}

// Waits until the running game has shown N more frames.
async function waitFrames(page, n) {
  const goal = (await framesShown(page)) + n;
  await page.waitForFunction((g) => window.kx52Game && window.kx52Game.webAllegro &&
    window.kx52Game.webAllegro.framesShown >= g, { timeout: 60000 }, goal);
}

// Opens the page and starts the game with a key press (the start of the
// sound, and of the game itself on a page that waits for one).
async function startGame(context, url) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await page.goto(url);
  await page.waitForFunction(() => document.readyState === 'complete');
  await page.keyboard.press('Enter');
  await waitFrames(page, 10);
  return { page, errors };
}

// Counts the canvas's pixels of each colour the game draws in the box
// X0,Y0 to X1,Y1, and the mean x of the yellow ones, inside the page.
function canvasColours(page, x0 = 0, y0 = 0, x1 = 640, y1 = 480) {
  return page.evaluate((box) => {
    const [left, top, right, bottom] = box;
    // The page's canvas is drawn by the game's worker: it is read through
    // a copy on a canvas of the page's own.
    const copy = document.createElement('canvas');
    copy.width = 640;
    copy.height = 480;
    const draw = copy.getContext('2d');
    draw.imageSmoothingEnabled = false;
    draw.drawImage(document.getElementById('game'), 0, 0, 640, 480);
    const data = draw.getImageData(left, top, right - left, bottom - top).data;
    const n = { bright: 0, dim: 0, yellow: 0, red: 0, yellowX: 0 };
    for (let k = 0; k < data.length; k += 4) {
      const [r, g, b] = [data[k], data[k + 1], data[k + 2]];
      if (r === 0 && b === 0 && g === 255) n.bright++;
      else if (r === 0 && b === 0 && g > 0) n.dim++;
      else if (r === 255 && g === 255 && b === 0) {
        n.yellow++;
        n.yellowX += left + (k / 4) % (right - left);
      } else if (r === 255 && g === 0 && b === 0) n.red++;
    }
    n.yellowX = n.yellow ? n.yellowX / n.yellow : -1;
    return n;
  }, [x0, y0, x1, y1]);
}

// Drops a text file on the page, as one dragged from a file manager, and
// waits for the game it starts.
async function dropFile(page, name, text) {
  const games = await page.evaluate(() => window.kx52Games);
  await page.evaluate((n, t) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([t], n, { type: 'text/plain' }));
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, name, text);
  await page.waitForFunction((n) => window.kx52Games > n, {}, games);
  await waitFrames(page, 10);
}

// Holds KEY for MS milliseconds of the page's time.
async function holdKey(page, key, ms) {
  await page.keyboard.down(key);
  await page.evaluate((t) => new Promise((done) => setTimeout(done, t)), ms);
  await page.keyboard.up(key);
}

const checks = {
  // The text in bright green over its dim echo, the yellow "@" at the
  // bottom centre; the sound started with the key: the music mixed and
  // played by the audio worklet.
  async 'a key starts the picture and the sound'(context, url) {
    const { page, errors } = await startGame(context, url);
    await waitFrames(page, 90);
    const canvas = await canvasColours(page);
    expect(canvas.bright > 500, 'no bright green text: ' + canvas.bright);
    expect(canvas.dim > 500, 'no dim echo layers: ' + canvas.dim);
    const player = await canvasColours(page, 0, 440, 640, 480);
    expect(player.yellow > 10 && Math.abs(player.yellowX - 324) < 8, 'no yellow "@" at the bottom centre: ' +
      JSON.stringify(player));
    const sound = await page.evaluate(async () => {
      const game = window.kx52Game, audio = game.webAllegro.audio;
      const blocks = await game.gather('sound', 1500);
      let sum = 0, n = 0;
      for (const block of blocks) for (const s of block) { sum += s * s; n++; }
      return { state: audio && audio.context.state, worklet: !!(audio && audio.node instanceof AudioWorkletNode),
        blocks: blocks.length, rms: n ? Math.sqrt(sum / n) : 0 };
    });
    expect(sound.state === 'running' && sound.worklet, 'the worklet does not play: ' + JSON.stringify(sound));
    expect(sound.blocks > 20 && sound.rms > 100, 'the music is silent: ' + JSON.stringify(sound));
    expect(errors.length === 0, 'errors: ' + errors.join(' | '));
  },

  // Served with a Content-Security-Policy that allows only the site's own
  // scripts and the compiling of WebAssembly: the audio worklet loads from
  // the site and renders the game's music, read from its output.
  async 'a strict Content-Security-Policy plays the sound'(context) {
    const strict = await serve({ '/': siteDir },
      { 'Content-Security-Policy': "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'" });
    try {
      const { page, errors } = await startGame(context, strict.url);
      await page.waitForFunction(() => window.kx52Game.webAllegro.audio.node, { timeout: 30000 });
      const peak = await page.evaluate(workletPeak);
      expect(peak > 0.005, 'the worklet renders no music: peak ' + peak);
      expect(await page.evaluate(() => document.getElementById('nosound').hidden), 'the page says no sound plays');
      expect(errors.length === 0, 'errors: ' + errors.join(' | '));
    } finally {
      strict.server.close();
    }
  },

  // Firefox with no sound device (no mock device, no sound server to
  // reach), a browser of its own for that: its audio context stays
  // suspended, the game plays on, and one line on the page says that no
  // sound plays.
  async 'without a sound device the page says so'(context, url) {
    const silent = await puppeteer.launch({
      browser: 'firefox', protocol: 'webDriverBiDi', executablePath: FIREFOX, headless: true,
      env: { ...process.env, PULSE_SERVER: 'unix:/nonexistent/native', PIPEWIRE_REMOTE: 'nonexistent' },
      extraPrefsFirefox: { 'media.cubeb.force_mock_context': false },
    });
    try {
      const { page } = await startGame(silent.defaultBrowserContext(), url);
      await page.waitForFunction(() => !document.getElementById('nosound').hidden, { timeout: 30000 });
      const seen = await page.evaluate(() => [document.getElementById('nosound').textContent,
        window.kx52Game.webAllegro.audio.context.state]);
      expect(seen[0] === 'No sound: the browser found no sound output.' && seen[1] !== 'running',
        'the page says ' + JSON.stringify(seen));
      await waitFrames(page, 30);
    } finally {
      await silent.close();
    }
  },

  // A dense text dropped on the page: held Space clears the column above
  // the player while a far column stays full; held Left moves the "@".
  async 'a dropped text: Space erases above the player, Left moves it'(context, url) {
    const { page, errors } = await startGame(context, url);
    await dropFile(page, 'dense.txt', DENSE_TEXT);
    await waitFrames(page, 60);
    await holdKey(page, ' ', 1500);
    const above = (await canvasColours(page, 320, 0, 328, 420)).bright;
    const aside = (await canvasColours(page, 40, 0, 48, 420)).bright;
    expect(aside > 500, 'the far column is not full: ' + aside);
    expect(above * 4 < aside, `the player's column was not cleared: ${above} against ${aside}`);
    const before = (await canvasColours(page, 0, 440, 640, 480)).yellowX;
    await holdKey(page, 'ArrowLeft', 500);
    await waitFrames(page, 2);
    const after = (await canvasColours(page, 0, 440, 640, 480)).yellowX;
    expect(before > 0 && after > 0 && before - after > 50, `the "@" did not move left: ${before} to ${after}`);
    expect(errors.length === 0, 'errors: ' + errors.join(' | '));
  },

  // A tapped Esc ends the game with status 0 and the page offers
  // "Play again".
  async 'a tapped Esc ends the game'(context, url) {
    const { page, errors } = await startGame(context, url);
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => window.kx52ExitStatus !== undefined, { timeout: 30000 });
    expect(await page.evaluate(() => window.kx52ExitStatus) === 0, 'exit status not 0');
    expect(await page.evaluate(() => document.body.innerText.includes('Play again')), 'no "Play again" shown');
    expect(errors.length === 0, 'errors: ' + errors.join(' | '));
  },
};

const { server, url } = await serve({ '/': siteDir });
const browser = await puppeteer.launch({
  browser: 'firefox',
  protocol: 'webDriverBiDi',
  executablePath: FIREFOX,
  headless: true,
  // With no sound server (a headless machine) Firefox finds no output
  // device and an AudioContext never runs: its own mock device plays in
  // its place, at the clock's pace.
  extraPrefsFirefox: { 'media.cubeb.force_mock_context': true },
});
const only = process.env.KX52_WEB_ONLY;
let passed = 0, failed = 0;
for (const [name, check] of Object.entries(checks)) {
  if (only && !name.includes(only)) continue;
  const context = await browser.createBrowserContext();
  const started = Date.now();
  try {
    await check(context, url);
    passed++;
    console.log(`ok   firefox: ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  } catch (e) {
    failed++;
    console.log(`FAIL firefox: ${name}: ${e.message.split('\n')[0]}`);
  }
  await context.close();
}
await browser.close();
server.close();
console.log(`firefox: ${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
