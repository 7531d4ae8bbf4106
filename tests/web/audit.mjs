// The web audit of kx52: the site served as tools/web.sh serve serves it
// (tools/lib/web_serve.py: the precompressed files, the cache headers),
// measured as the web's own audits and a phone on a slow link see it. It
// prints figures and passes or fails nothing: docs/performance.md keeps
// them.
//
//   node tests/web/audit.mjs SITE_DIR [RUNS]
//
// - Lighthouse (the version of tests/web's lock file), mobile (its own
//   default: a phone, a slow 4G link and a 4 times slower CPU, simulated)
//   and desktop: the four category scores, and the median of RUNS runs.
// - A phone (390 by 844, three device pixels to each) on DevTools' Fast 3G
//   with the page's CPU 4 times slower, RUNS fresh first visits: the time
//   from the navigation to the start screen's first paint and to the
//   game's first frame drawn, the bytes on the wire (bodies as sent, and
//   headers) until then and once the service worker has stored the site,
//   and the layout shift.
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import * as chromeLauncher from 'chrome-launcher';
import lighthouse from 'lighthouse';
import desktopConfig from 'lighthouse/core/config/desktop-config.js';
import { chromium } from 'playwright-core';
import { serveSite } from './serve.mjs';

const [siteDir, runsArg] = process.argv.slice(2);
const RUNS = Number(runsArg || 3);
const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const CHROMIUM = process.env.KX52_CHROMIUM || '/usr/bin/chromium';
const CATEGORIES = ['performance', 'accessibility', 'best-practices', 'seo'];
// DevTools' Fast 3G: 562.5 ms of latency, 1.44 Mbit/s down, 675 kbit/s up.
const FAST_3G = { offline: false, latency: 562.5, downloadThroughput: 180000, uploadThroughput: 84375 };

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// RUNS Lighthouse runs of URL with CONFIG on the Chromium at PORT: the
// median of each category's score, and of a few audits' figures.
async function lighthouseRuns(url, port, config, name) {
  const runs = [];
  for (let k = 0; k < RUNS; k++) {
    const { lhr } = await lighthouse(url, { port, output: 'json', logLevel: 'error' }, config);
    const scores = Object.fromEntries(CATEGORIES.map((c) => [c, Math.round(lhr.categories[c].score * 100)]));
    const failed = Object.values(lhr.audits)
      .filter((a) => a.score !== null && a.score < 1 && a.scoreDisplayMode !== 'informative' &&
        a.scoreDisplayMode !== 'manual' && a.scoreDisplayMode !== 'notApplicable')
      .map((a) => a.id);
    runs.push({ scores, failed, fcp: lhr.audits['first-contentful-paint'].numericValue,
      lcp: lhr.audits['largest-contentful-paint'].numericValue,
      tbt: lhr.audits['total-blocking-time'].numericValue, cls: lhr.audits['cumulative-layout-shift'].numericValue,
      bytes: lhr.audits['total-byte-weight'].numericValue });
    console.log(`lighthouse ${name} run ${k + 1}: ${CATEGORIES.map((c) => `${c} ${scores[c]}`).join(', ')}` +
      (failed.length ? `; below 1: ${failed.join(', ')}` : '') + `; LCP ${runs[k].lcp.toFixed(0)} ms`);
  }
  const pick = (f) => median(runs.map(f));
  console.log(`lighthouse ${name}, median of ${RUNS}: ` +
    CATEGORIES.map((c) => `${c} ${pick((r) => r.scores[c])}`).join(', ') +
    `; FCP ${pick((r) => r.fcp).toFixed(0)} ms, LCP ${pick((r) => r.lcp).toFixed(0)} ms, ` +
    `TBT ${pick((r) => r.tbt).toFixed(0)} ms, CLS ${pick((r) => r.cls).toFixed(3)}, ` +
    `${pick((r) => r.bytes)} bytes`);
}

// One first visit of URL by a phone on Fast 3G with a 4 times slower CPU:
// the time to the first frame, the bytes until then and once the service
// worker has stored the site, and the layout shift.
async function slowPhoneVisit(browser, url) {
  const phone = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3,
    isMobile: true, hasTouch: true });
  await phone.addInitScript(() => {
    window.shifted = 0;
    new PerformanceObserver((list) => { for (const e of list.getEntries()) window.shifted += e.value; })
      .observe({ type: 'layout-shift', buffered: true });
  });
  let bytes = 0;
  const sizes = [];
  // Playwright gives a worker's own script (kx52.js) with its headers but
  // no body: its Content-Length, when it came over the link, stands in.
  phone.on('requestfinished', (request) => sizes.push(Promise.all([request.sizes(), request.response()])
    .then(([s, response]) => {
      const sent = Number(response.headers()['content-length'] || 0);
      bytes += (s.responseBodySize || (s.responseHeadersSize ? sent : 0)) + s.responseHeadersSize;
    }).catch(() => {})));
  const page = await phone.newPage();
  const cdp = await phone.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', FAST_3G);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  await page.goto(url);
  await page.waitForFunction(() => window.kx52Game && window.kx52Game.webAllegro.firstFrameAt > 0,
    null, { timeout: 120000 });
  const firstFrame = await page.evaluate(() => window.kx52Game.webAllegro.firstFrameAt);
  const firstPaint = await page.evaluate(() =>
    performance.getEntriesByName('first-contentful-paint')[0].startTime);
  await Promise.all(sizes);
  const untilFrame = bytes;
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForTimeout(3000);
  await Promise.all(sizes);
  const shifted = await page.evaluate(() => window.shifted);
  await phone.close();
  return { firstPaint, firstFrame, untilFrame, stored: bytes, shifted };
}

const { server, url } = await serveSite(ROOT, siteDir, 'inherit');
try {
  const chrome = await chromeLauncher.launch({ chromePath: CHROMIUM,
    chromeFlags: ['--headless=new', '--no-sandbox', '--disable-gpu'] });
  try {
    await lighthouseRuns(url, chrome.port, undefined, 'mobile');
    await lighthouseRuns(url, chrome.port, desktopConfig, 'desktop');
  } finally {
    await chrome.kill();
  }
  // The service worker's own fetches count among the bytes sent.
  process.env.PW_EXPERIMENTAL_SERVICE_WORKER_NETWORK_EVENTS = '1';
  const browser = await chromium.launch({ executablePath: CHROMIUM, args: ['--no-sandbox'] });
  const visits = [];
  for (let k = 0; k < RUNS; k++) {
    const v = await slowPhoneVisit(browser, url);
    visits.push(v);
    console.log(`phone on Fast 3G, 4x slower CPU, run ${k + 1}: start screen painted at ` +
      `${v.firstPaint.toFixed(0)} ms, first frame at ${v.firstFrame.toFixed(0)} ms, ` +
      `${v.untilFrame} bytes until then, ${v.stored} once stored, layout shift ${v.shifted}`);
  }
  await browser.close();
  console.log(`phone on Fast 3G, median of ${RUNS}: first frame at ` +
    `${median(visits.map((v) => v.firstFrame)).toFixed(0)} ms (the start screen painted at ` +
    `${median(visits.map((v) => v.firstPaint)).toFixed(0)} ms), ${median(visits.map((v) => v.stored))} bytes ` +
    `on the first visit, layout shift ${median(visits.map((v) => v.shifted))}`);
} finally {
  server.kill();
}
