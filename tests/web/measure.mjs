// Measures the web page in headless Chromium: the bytes transferred for the page with
// its script, WebAssembly and data package, and the time from the start of the page
// load to the first presented frame (window.zorp.firstFrameAt, on the page's clock).
// Each run has a fresh browser context, so nothing comes from a cache.
// usage: node tests/web/measure.mjs PAGE_FOLDER [RUNS]   (bash tools/web.sh measure)
import { launchChromium, startServer } from './browser.mjs';

const [pageDir, runsText = '5'] = process.argv.slice(2);
const runs = Number(runsText);
if (!pageDir || !(runs >= 1)) {
  console.error('usage: node tests/web/measure.mjs PAGE_FOLDER [RUNS]');
  process.exit(2);
}

const server = await startServer(pageDir);
const browser = await launchChromium();
const times = [];
let transfers;
try {
  for (let run = 0; run < runs; run++) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    const session = await page.createCDPSession();
    await session.send('Network.enable');
    const urls = new Map();
    const bytes = new Map();
    session.on('Network.requestWillBeSent', event => urls.set(event.requestId, event.request.url));
    session.on('Network.loadingFinished', event =>
      bytes.set(new URL(urls.get(event.requestId)).pathname.slice(1) || 'index.html', event.encodedDataLength));
    await page.goto(`${server.url}?autostart=1`, { timeout: 20000 });
    await page.waitForFunction('window.zorp.firstFrameAt !== null', { timeout: 20000, polling: 10 });
    times.push(await page.evaluate(() => window.zorp.firstFrameAt));
    transfers = bytes;
    await context.close();
  }
} finally {
  await browser.close();
  server.stop();
}

const total = [...transfers.values()].reduce((sum, value) => sum + value, 0);
const parts = [...transfers].map(([name, value]) => `${name} ${value}`).join(', ');
console.log(`transferred: ${total} bytes (${(total / 1048576).toFixed(2)} MiB): ${parts}`);
times.sort((a, b) => a - b);
const milliseconds = value => `${Math.round(value)} ms`;
console.log(`page load to first frame: median ${milliseconds(times[Math.floor(times.length / 2)])}, ` +
            `fastest ${milliseconds(times[0])}, slowest ${milliseconds(times[times.length - 1])} (${runs} runs)`);
