// Measures the web site in headless Chromium: the bytes the page with its script,
// WebAssembly and data package transfers, with the precompressed copies the browser
// accepts and with no compression at all, and the time from the start of the page load
// to the first presented frame (window.zorp.firstFrameAt, on the page's clock) on a first
// visit and on a repeat visit, which the service worker serves from its cache. Each run
// has a fresh browser context, so the first visit takes nothing from a cache.
// usage: node tests/web/measure.mjs SITE_FOLDER [RUNS]   (bash tools/web.sh measure)
import { launchChromium, startServer } from './browser.mjs';

const [siteDir, runsText = '5'] = process.argv.slice(2);
const runs = Number(runsText);
if (!siteDir || !(runs >= 1)) {
  console.error('usage: node tests/web/measure.mjs SITE_FOLDER [RUNS]');
  process.exit(2);
}

// Loads the page once in page; resolves to the time to its first frame and the bytes
// each file took from the network (files the service worker answered take none).
async function visit(page, session, url) {
  const names = new Map();
  const bytes = new Map();
  const onResponse = event => {
    if (!event.response.fromServiceWorker) names.set(event.requestId, new URL(event.response.url).pathname.slice(1) || 'index.html');
  };
  const onFinished = event => {
    if (names.has(event.requestId)) bytes.set(names.get(event.requestId), event.encodedDataLength);
  };
  session.on('Network.responseReceived', onResponse);
  session.on('Network.loadingFinished', onFinished);
  await page.goto(url, { timeout: 20000 });
  await page.waitForFunction('window.zorp.firstFrameAt !== null', { timeout: 20000, polling: 10 });
  const time = await page.evaluate(() => window.zorp.firstFrameAt);
  session.off('Network.responseReceived', onResponse);
  session.off('Network.loadingFinished', onFinished);
  return { time, bytes };
}

// A page in a fresh context; with acceptEncoding, its requests send that Accept-Encoding.
async function newPage(browser, acceptEncoding) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage({ type: 'window' });
  const session = await page.createCDPSession();
  await session.send('Network.enable');
  if (acceptEncoding) await session.send('Network.setExtraHTTPHeaders', { headers: { 'Accept-Encoding': acceptEncoding } });
  return { context, page, session };
}

const server = await startServer(siteDir);
const browser = await launchChromium();
const url = `${server.url}?autostart=1`;
const firstTimes = [];
const repeatTimes = [];
let compressed;
let repeated;
let plain;
try {
  for (let run = 0; run < runs; run++) {
    const { context, page, session } = await newPage(browser, null);
    const first = await visit(page, session, url);
    firstTimes.push(first.time);
    compressed = first.bytes;
    await page.waitForFunction('navigator.serviceWorker.controller !== null', { timeout: 20000, polling: 50 });
    const repeat = await visit(page, session, url);
    repeatTimes.push(repeat.time);
    repeated = repeat.bytes;
    await context.close();
  }
  const { context, page, session } = await newPage(browser, 'identity');
  plain = (await visit(page, session, url)).bytes;
  await context.close();
} finally {
  await browser.close();
  server.stop();
}

const report = (what, bytes) => {
  const total = [...bytes.values()].reduce((sum, value) => sum + value, 0);
  const parts = [...bytes].map(([name, value]) => `${name} ${value}`).join(', ');
  console.log(`${what}: ${total} bytes (${(total / 1e6).toFixed(2)} MB)${parts ? `: ${parts}` : ''}`);
};
report('transferred, compressed', compressed);
report('transferred, uncompressed', plain);
report('transferred, repeat visit', repeated);
const milliseconds = value => `${Math.round(value)} ms`;
for (const [what, times] of [['first visit', firstTimes], ['repeat visit', repeatTimes]]) {
  times.sort((a, b) => a - b);
  console.log(`page load to first frame, ${what}: median ${milliseconds(times[Math.floor(times.length / 2)])}, ` +
              `fastest ${milliseconds(times[0])}, slowest ${milliseconds(times[times.length - 1])} (${runs} runs)`);
}
