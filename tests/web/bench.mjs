// The browser benchmark of kx52: frame pacing over 30 s of held fire on a
// dense text, the tab's CPU against the web's bare loop (tests/web/
// bare.html), the time from the page load to the first frame, and the
// weight of the site, raw and gzipped. It prints figures, and passes or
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

// The renderer's busy time (the main thread's tasks) and its process's
// CPU time, in seconds, of PAGE.
async function cpuNow(browserSession, pageSession) {
  const metrics = (await pageSession.send('Performance.getMetrics')).metrics;
  const task = metrics.find((m) => m.name === 'TaskDuration').value;
  const info = await browserSession.send('SystemInfo.getProcessInfo');
  const renderers = info.processInfo.filter((p) => p.type === 'renderer');
  return { task, process: renderers.reduce((sum, p) => sum + p.cpuTime, 0) };
}

// The CPU that PAGE uses over SECONDS, as shares of one core.
async function cpuShare(browserSession, page, seconds) {
  const session = await page.context().newCDPSession(page);
  await session.send('Performance.enable');
  const before = await cpuNow(browserSession, session);
  await page.waitForTimeout(seconds * 1000);
  const after = await cpuNow(browserSession, session);
  return { task: (after.task - before.task) / seconds, process: (after.process - before.process) / seconds };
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
const browserSession = await browser.newBrowserCDPSession();

// Start-up: from the navigation to the first frame on the canvas, five
// fresh loads (the first one compiles the wasm with nothing cached).
const starts = [];
for (let k = 0; k < 5; k++) {
  const context = await browser.newContext({ serviceWorkers: 'block' });
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.kx52Game && window.kx52Game.webAllegro &&
    window.kx52Game.webAllegro.firstFrameAt);
  starts.push(await page.evaluate(() => window.kx52Game.webAllegro.firstFrameAt));
  await context.close();
}

// Pacing and CPU: held fire on a dense text.
const context = await browser.newContext({ serviceWorkers: 'block' });
const page = await context.newPage();
await page.goto(url);
await page.waitForFunction(() => window.kx52Game && window.kx52Game.webAllegro);
await page.setInputFiles('#pick', { name: 'dense.txt', mimeType: 'text/plain', buffer: Buffer.from(DENSE_TEXT) });
await page.waitForFunction(() => document.getElementById('level').textContent === 'Level: dense.txt');
await page.waitForTimeout(1000);
await page.keyboard.down('Space');
await page.evaluate(() => { window.kx52Game.webAllegro.presentTimes = []; });
const gameCpu = await cpuShare(browserSession, page, SECONDS);
const times = await page.evaluate(() => window.kx52Game.webAllegro.presentTimes);
await page.keyboard.up('Space');
await page.close();
const bare = await context.newPage();
await bare.goto(url + 'bench/bare.html');
await bare.waitForTimeout(1000);
const bareCpu = await cpuShare(browserSession, bare, Math.min(SECONDS, 10));
await context.close();
await browser.close();
server.close();

const intervals = times.slice(1).map((t, k) => t - times[k]);
const period = median(intervals);
const onTime = intervals.filter((d) => d < 1.5 * (1000 / 60)).length / intervals.length;
console.log(`frames: ${times.length} in ${SECONDS} s, ${(times.length / SECONDS).toFixed(1)} a second`);
console.log(`frame interval: median ${period.toFixed(2)} ms, ${(100 * onTime).toFixed(2)} % on time ` +
  `(under 25 ms), longest ${Math.max(...intervals).toFixed(1)} ms`);
console.log(`main thread busy: game ${(100 * gameCpu.task).toFixed(1)} %, bare ${(100 * bareCpu.task).toFixed(1)} %, ` +
  `ratio ${(gameCpu.task / bareCpu.task).toFixed(2)}`);
console.log(`renderer process CPU: game ${(100 * gameCpu.process).toFixed(1)} %, bare ${(100 * bareCpu.process).toFixed(1)} %, ` +
  `ratio ${(gameCpu.process / bareCpu.process).toFixed(2)}`);
console.log(`first frame after the navigation: ${starts.map((s) => s.toFixed(0)).join(', ')} ms ` +
  `(median ${median(starts).toFixed(0)} ms)`);
let raw = 0, packed = 0;
for (const name of fs.readdirSync(siteDir).sort()) {
  const bytes = fs.readFileSync(path.join(siteDir, name));
  const gz = zlib.gzipSync(bytes, { level: 9 }).length;
  raw += bytes.length;
  packed += gz;
  console.log(`  ${name.padEnd(16)} ${String(bytes.length).padStart(8)} bytes, ${String(gz).padStart(8)} gzipped`);
}
console.log(`site: ${raw} bytes, ${packed} gzipped`);
