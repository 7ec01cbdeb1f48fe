// Measures the web site in headless Chromium: the bytes a first visit transfers, with the
// precompressed copies the browser accepts and with no compression at all, and the time
// from the start of the page load to the first presented frame (window.zorp.firstFrameAt,
// on the page's clock) on a first visit, on a repeat visit, which the service worker
// serves from its cache, and on a first visit from a slow phone (1.44 Mbit/s down,
// 675 kbit/s up, 150 ms latency, a processor four times slower); with each time, how long
// the page took to make its data files (the performance measure "zorp-data"). Each visit
// has a fresh browser context, so a first visit takes nothing from a cache. A first
// visit's total counts every byte the server sent until the service worker controls the
// page: the page's requests and the worker's own (a relay in front of the server counts
// them); the files named are those the page itself asked for.
// usage: node tests/web/measure.mjs SITE_FOLDER [RUNS]   (bash tools/web.sh measure)
import { launchChromium, startCountingRelay, startServer } from './browser.mjs';

const [siteDir, runsText = '5'] = process.argv.slice(2);
const runs = Number(runsText);
if (!siteDir || !(runs >= 1)) {
  console.error('usage: node tests/web/measure.mjs SITE_FOLDER [RUNS]');
  process.exit(2);
}

// Chromium's throttling of the phone's network (bytes a second) and processor.
const phone = { latency: 150, downloadThroughput: 1.44e6 / 8, uploadThroughput: 675e3 / 8, cpuSlowdown: 4 };

// Loads the page once in page; resolves to the time to its first frame, the time its data
// took and the bytes each file took from the network (files the worker answered take none).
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
  await page.goto(url, { timeout: 30000 });
  await page.waitForFunction('window.zorp.firstFrameAt !== null', { timeout: 30000, polling: 10 });
  const { time, dataTime } = await page.evaluate(() => ({
    time: window.zorp.firstFrameAt,
    dataTime: performance.getEntriesByName('zorp-data')[0]?.duration ?? null,
  }));
  session.off('Network.responseReceived', onResponse);
  session.off('Network.loadingFinished', onFinished);
  return { time, dataTime, bytes };
}

const waitForWorker = page =>
  page.waitForFunction('navigator.serviceWorker.controller !== null', { timeout: 30000, polling: 50 });

// A page in a fresh context; with acceptEncoding, its requests send that Accept-Encoding;
// on a phone, its network and processor are throttled.
async function newPage(browser, { acceptEncoding = null, onPhone = false } = {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage({ type: 'window' });
  const session = await page.createCDPSession();
  await session.send('Network.enable');
  if (acceptEncoding) await session.send('Network.setExtraHTTPHeaders', { headers: { 'Accept-Encoding': acceptEncoding } });
  if (onPhone) {
    const { latency, downloadThroughput, uploadThroughput, cpuSlowdown } = phone;
    await session.send('Network.emulateNetworkConditions', { offline: false, latency, downloadThroughput, uploadThroughput });
    await session.send('Emulation.setCPUThrottlingRate', { rate: cpuSlowdown });
  }
  return { context, page, session };
}

const server = await startServer(siteDir);
const relay = await startCountingRelay(server.url);
const browser = await launchChromium();
const url = `${relay.url}?autostart=1`;
const times = { 'first visit': [], 'repeat visit': [], 'first visit on the phone': [] };
const dataTimes = { 'first visit': [], 'repeat visit': [], 'first visit on the phone': [] };
const firstVisitTotals = [];
let compressed;
let repeated;
let plain;
const note = (what, result) => {
  times[what].push(result.time);
  if (result.dataTime !== null) dataTimes[what].push(result.dataTime);
};
try {
  for (let run = 0; run < runs; run++) {
    const { context, page, session } = await newPage(browser);
    const before = relay.received();
    const first = await visit(page, session, url);
    note('first visit', first);
    compressed = first.bytes;
    await waitForWorker(page);
    firstVisitTotals.push(relay.received() - before);
    const repeat = await visit(page, session, url);
    note('repeat visit', repeat);
    repeated = repeat.bytes;
    await context.close();

    const onPhone = await newPage(browser, { onPhone: true });
    note('first visit on the phone', await visit(onPhone.page, onPhone.session, url));
    await onPhone.context.close();
  }
  const { context, page, session } = await newPage(browser, { acceptEncoding: 'identity' });
  plain = (await visit(page, session, url)).bytes;
  await context.close();
} finally {
  await browser.close();
  relay.stop();
  server.stop();
}

const kib = bytes => `${(bytes / 1024).toFixed(1)} KiB`;
const report = (what, bytes) => {
  const total = [...bytes.values()].reduce((sum, value) => sum + value, 0);
  const parts = [...bytes].map(([name, value]) => `${name} ${value}`).join(', ');
  console.log(`${what}: ${total} bytes (${kib(total)})${parts ? `: ${parts}` : ''}`);
};
report('transferred by the page, compressed', compressed);
report('transferred by the page, uncompressed', plain);
report('transferred, repeat visit', repeated);
firstVisitTotals.sort((a, b) => a - b);
console.log(`transferred in all on a first visit, compressed, the service worker's requests included: ` +
            `${firstVisitTotals[firstVisitTotals.length - 1]} bytes at most ` +
            `(${kib(firstVisitTotals[firstVisitTotals.length - 1])}, ${runs} runs)`);
const milliseconds = value => `${Math.round(value)} ms`;
const spread = values => {
  values.sort((a, b) => a - b);
  return `median ${milliseconds(values[Math.floor(values.length / 2)])}, fastest ${milliseconds(values[0])}, ` +
         `slowest ${milliseconds(values[values.length - 1])}`;
};
for (const what of Object.keys(times)) {
  const data = dataTimes[what].length ? `; the data files took ${spread(dataTimes[what])}` : '';
  console.log(`page load to first frame, ${what}: ${spread(times[what])} (${runs} runs)${data}`);
}
