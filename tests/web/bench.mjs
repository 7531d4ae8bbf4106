// The browser benchmark of kx52: frame pacing and the sound's underruns
// over 30 s of held fire on a dense text, the tab's main-thread CPU
// against the web's bare loop (tests/web/bare.html) running beside it,
// the game's own time on its worker thread, the
// time from the page load to the first frame, and the weight of the site,
// raw and gzipped. It prints figures, and passes or
// fails nothing: docs/performance.md keeps them.
//
//   node tests/web/bench.mjs SITE_DIR [SECONDS]
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { serve } from './serve.mjs';

const [siteDir, secondsArg] = process.argv.slice(2);
const SECONDS = Number(secondsArg || 30);
const here = path.dirname(fileURLToPath(import.meta.url));
const DENSE_TEXT = Array(1024).fill('#'.repeat(79)).join('\n') + '\n';

// Opens ADDRESS in a new page of CONTEXT, to be measured: the page and its
// DevTools session.
async function openMeasured(context, address) {
  const page = await context.newPage();
  await page.goto(address);
  const session = await context.newCDPSession(page);
  await session.send('Performance.enable');
  return { page, session };
}

// The main thread's task time, in seconds, of each of MEASURED.
function cpuNow(measured) {
  return Promise.all(measured.map(async (m) => {
    const metrics = (await m.session.send('Performance.getMetrics')).metrics;
    return metrics.find((x) => x.name === 'TaskDuration').value;
  }));
}

// The renders the game's sound has mixed (on the audio thread), its
// underruns so far, what plays them, and the game's busy time on its
// worker thread, in ms.
function gameCounts(page) {
  return page.evaluate(() => {
    const s = window.kx52Game.webAllegro;
    return { blocks: s.audioBlocks, underruns: s.audioUnderruns, busyMs: s.busyMs,
      node: s.audio && s.audio.node ? s.audio.node.constructor.name : 'none' };
  });
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const { server, url } = await serve({ '/': siteDir, '/bench/': here });
const browser = await chromium.launch({
  executablePath: process.env.KX52_CHROMIUM || '/usr/bin/chromium',
  args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
});

// Start-up: from the navigation to the first frame on the canvas, five
// fresh loads (the first one compiles the wasm with nothing cached), each
// given a key press as soon as it has loaded, which a page that waits for
// one starts the game on.
const starts = [];
for (let k = 0; k < 5; k++) {
  const context = await browser.newContext({ serviceWorkers: 'block' });
  const page = await context.newPage();
  await page.goto(url);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.kx52Game && window.kx52Game.webAllegro &&
    window.kx52Game.webAllegro.firstFrameAt);
  starts.push(await page.evaluate(() => window.kx52Game.webAllegro.firstFrameAt));
  await context.close();
}

// Pacing, sound and CPU: held fire on a dense text, the game started (and
// its sound with it) by a key press, and the web's bare loop running
// beside it all the while, from another site and in a context of its own
// so that it has its own renderer process, main thread and window: both
// take the same load.
const context = await browser.newContext({ serviceWorkers: 'block' });
const bareContext = await browser.newContext();
const bare = await openMeasured(bareContext, url.replace('127.0.0.1', 'localhost') + 'bench/bare.html');
const game = await openMeasured(context, url);
const page = game.page;
await page.keyboard.press('Enter');
await page.waitForFunction(() => window.kx52Game && window.kx52Game.webAllegro);
await page.setInputFiles('#pick', { name: 'dense.txt', mimeType: 'text/plain', buffer: Buffer.from(DENSE_TEXT) });
await page.waitForFunction(() => document.getElementById('level').textContent === 'Level: dense.txt');
await page.waitForTimeout(1000);
await page.keyboard.down('Space');
const soundBefore = await gameCounts(page);
const bareShown = () => bare.page.evaluate(() => window.framesShown);
const bareBefore = await bareShown();
const cpuBefore = await cpuNow([game, bare]);
const gathered = page.evaluate((s) => window.kx52Game.gather('frames', s * 1000), SECONDS);
await page.waitForTimeout(SECONDS * 1000);
const cpuAfter = await cpuNow([game, bare]);
const bareFrames = (await bareShown()) - bareBefore;
const times = await gathered;
const soundAfter = await gameCounts(page);
await page.keyboard.up('Space');
await context.close();
await bareContext.close();
await browser.close();
server.close();

const intervals = times.slice(1).map((t, k) => t - times[k]);
const period = median(intervals);
const onTime = intervals.filter((d) => d < 1.5 * (1000 / 60)).length / intervals.length;
console.log(`frames: ${times.length} in ${SECONDS} s, ${(times.length / SECONDS).toFixed(1)} a second`);
console.log(`frame interval: median ${period.toFixed(2)} ms, ${(100 * onTime).toFixed(2)} % on time ` +
  `(under 25 ms), longest ${Math.max(...intervals).toFixed(1)} ms`);
console.log(`sound: ${soundAfter.node}, ${soundAfter.blocks - soundBefore.blocks} renders mixed, ` +
  `${soundAfter.underruns - soundBefore.underruns} underruns in ${SECONDS} s ` +
  `(${soundAfter.underruns} since the start)`);
// Each as a share of one core over the stretch, the game against the bare loop.
const [gameCpu, bareCpu] = cpuAfter.map((t, k) => (t - cpuBefore[k]) / SECONDS);
const workerCpu = (soundAfter.busyMs - soundBefore.busyMs) / 1000 / SECONDS;
console.log(`main thread busy: game ${(100 * gameCpu).toFixed(1)} %, bare ${(100 * bareCpu).toFixed(1)} % ` +
  `beside it, ratio ${(gameCpu / bareCpu).toFixed(2)}`);
console.log(`the game's worker busy (its loop, drawing and mixing): ${(100 * workerCpu).toFixed(1)} %; ` +
  `both threads ${(100 * (gameCpu + workerCpu)).toFixed(1)} %, ${((gameCpu + workerCpu) / bareCpu).toFixed(2)} ` +
  'times the bare page');
console.log(`bare page: ${bareFrames} frames, ${(bareFrames / SECONDS).toFixed(1)} a second`);
console.log(`first frame after the navigation: ${starts.map((s) => s.toFixed(0)).join(', ')} ms ` +
  `(median ${median(starts).toFixed(0)} ms)`);
let raw = 0, packed = 0;
// The site's files, those in its build folder among them.
const siteFiles = fs.readdirSync(siteDir, { recursive: true })
  .filter((name) => fs.statSync(path.join(siteDir, name)).isFile()).sort();
for (const name of siteFiles) {
  const bytes = fs.readFileSync(path.join(siteDir, name));
  const gz = zlib.gzipSync(bytes, { level: 9 }).length;
  raw += bytes.length;
  packed += gz;
  console.log(`  ${name.padEnd(34)} ${String(bytes.length).padStart(8)} bytes, ${String(gz).padStart(8)} gzipped`);
}
console.log(`site: ${raw} bytes, ${packed} gzipped`);
