// The built site as it is published: exactly its files in build-web/, precompressed
// copies that the server sends where the browser takes them, a first visit within its
// budget of bytes, the data files the page makes for itself, a web app manifest and a
// service worker that let Chromium install the page and play it offline, a new build
// replacing the cached one, the touch buttons, and what the page says about itself
// when shared. Run by `bash tools/web.sh test` (see page.test.mjs for the environment).
// Every test has its own browser context (its own service worker and caches) and its
// own server, which some stop to take the network away. Every wait is bounded.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { cpSync, existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

import {
  canvasRgb, firstDifference, launchChromium, probeCanvas, readPpm, startCountingRelay, startServer, testEnvironment,
  waitForContract, watchProblems, zorp,
} from './browser.mjs';

const { pageDir, runDir, framesTool, probeTool } = testEnvironment();
const siteScript = join(dirname(fileURLToPath(import.meta.url)), '../../web/site.cmake');

// A frame of the wave part, which does not depend on the sound's timing.
const waveFrame = 760;
const siteFiles = ['index.html', 'zorpdemo.js', 'zorpdemo.wasm', 'manifest.webmanifest', 'sw.js',
                   'zorpdemo-32.png', 'zorpdemo-192.png', 'zorpdemo-512.png', 'preview.png'];
const compressedFiles = siteFiles.filter(name => !name.endsWith('.png'));
// Both copies, or the .gz alone where brotli was not installed at build time.
const copies = existsSync(join(pageDir, 'zorpdemo.wasm.br')) ? ['gz', 'br'] : ['gz'];
// What a first visit may transfer in all, compressed: the page's requests and the
// service worker's.
const firstVisitBudget = 128 * 1024;

let browser;
let referenceDir;
let expectedWave;
const cleanups = [];

before(async () => {
  referenceDir = mkdtempSync(join(tmpdir(), 'zorpsite-'));
  execFileSync(framesTool, [referenceDir, String(waveFrame)], { cwd: runDir, timeout: 60000 });
  expectedWave = readPpm(join(referenceDir, `frame-${waveFrame}.ppm`)).rgb;
  browser = await launchChromium();
});

after(async () => {
  if (browser) await browser.close();
  for (const cleanup of cleanups.reverse()) cleanup();
  if (referenceDir) rmSync(referenceDir, { recursive: true, force: true });
});

// The site served from folder by a server of its own, stopped at the end if not before.
async function serve(folder) {
  const server = await startServer(folder);
  cleanups.push(() => server.stop());
  return server;
}

// A page in a window of its own, in a fresh browser context unless one is given.
async function openPage(url, { viewport = null, context = null } = {}) {
  if (!context) {
    context = await browser.createBrowserContext();
    cleanups.push(() => context.close().catch(() => {}));
  }
  const page = await context.newPage({ type: 'window' });
  if (viewport) await page.setViewport(viewport);
  const problems = watchProblems(page);
  await page.goto(url, { timeout: 20000 });
  return { page, problems };
}

async function assertWaveFrameHeld(page) {
  await waitForContract(page, `zorp.frame >= ${waveFrame}`, 60000, `frame ${waveFrame}`);
  assert.equal((await zorp(page)).frame, waveFrame);
  const found = await canvasRgb(page);
  assert.ok(found.equals(expectedWave), firstDifference(found, expectedWave));
}

// Waits until a service worker controls the page.
async function waitForWorker(page) {
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 20000, polling: 50 });
}

const cacheNames = page => page.evaluate(() => caches.keys());

function siteVersion(folder) {
  return readFileSync(join(folder, 'sw.js'), 'utf8').match(/const version = '([0-9a-f]+)'/)[1];
}

// A raw GET: the status, the headers and the bytes as sent, not decoded.
function get(url, headers) {
  return new Promise((resolve, reject) => {
    http.get(url, { headers }, response => {
      const chunks = [];
      response.on('data', chunk => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    }).on('error', reject).setTimeout(10000, function () { this.destroy(new Error(`no answer from ${url}`)); });
  });
}

const decoders = { gz: zlib.gunzipSync, br: zlib.brotliDecompressSync };

describe('the site', () => {
  test('build-web/ holds exactly the site: its files and their compressed copies, no build files', () => {
    const entries = readdirSync(pageDir, { withFileTypes: true });
    assert.deepEqual(entries.filter(entry => !entry.isFile()).map(entry => entry.name), [], 'no folders');
    const names = entries.map(entry => entry.name);
    assert.deepEqual(names.filter(name => /CMake|Makefile|\.(o|a|obj|cmake|tmp)$/.test(name)), []);
    const expected = [...siteFiles, ...compressedFiles.flatMap(name => copies.map(copy => `${name}.${copy}`))];
    assert.deepEqual(names.sort(), expected.sort());
    // Every copy holds its file's present content, written without a name or time (gzip -n).
    for (const name of compressedFiles) {
      const content = readFileSync(join(pageDir, name));
      for (const copy of copies) {
        const bytes = readFileSync(join(pageDir, `${name}.${copy}`));
        assert.ok(decoders[copy](bytes).equals(content), `${name}.${copy} holds ${name}`);
        if (copy === 'gz') assert.deepEqual([...bytes.subarray(4, 8)], [0, 0, 0, 0], `${name}.gz has no time`);
      }
    }
  });

  test('the server sends a precompressed copy where the browser accepts it, with the file\'s own type', async () => {
    const server = await serve(pageDir);
    const preferred = copies.includes('br') ? 'br' : 'gzip';
    const codings = [
      // Accept-Encoding, the coding sent
      ['gzip, deflate, br, zstd', preferred],
      ['gzip', 'gzip'],
      ['br;q=0, gzip;q=0.5', 'gzip'],
      ['*', preferred],
      ['gzip;q=0, br;q=0', undefined],
      ['identity', undefined],
      ['', undefined],
    ];
    const wasm = readFileSync(join(pageDir, 'zorpdemo.wasm'));
    for (const [accept, coding] of codings) {
      const response = await get(`${server.url}zorpdemo.wasm`, { 'Accept-Encoding': accept });
      const what = `Accept-Encoding "${accept}"`;
      assert.equal(response.status, 200, what);
      assert.equal(response.headers['content-encoding'], coding, what);
      assert.equal(response.headers['content-type'], 'application/wasm', what);
      assert.equal(response.headers.vary, 'Accept-Encoding', what);
      assert.equal(Number(response.headers['content-length']), response.body.length, what);
      const decode = { br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync }[coding] ?? (bytes => bytes);
      assert.ok(decode(response.body).equals(wasm), `${what}: the body is the WebAssembly`);
    }
    const types = [
      ['', 'text/html', 'index.html'],
      ['?autostart=1', 'text/html', 'index.html'],
      ['zorpdemo.js', 'text/javascript', 'zorpdemo.js'],
      ['zorpdemo.wasm', 'application/wasm', 'zorpdemo.wasm'],
      ['manifest.webmanifest', 'application/manifest+json', 'manifest.webmanifest'],
      ['zorpdemo-32.png', 'image/png', 'zorpdemo-32.png'],
    ];
    for (const [path, type, file] of types) {
      const response = await get(server.url + path, { 'Accept-Encoding': 'gzip' });
      assert.equal(response.headers['content-type'], type, path);
      const gzipped = compressedFiles.includes(file);
      assert.equal(response.headers['content-encoding'], gzipped ? 'gzip' : undefined, path);
      assert.ok((gzipped ? zlib.gunzipSync(response.body) : response.body).equals(readFileSync(join(pageDir, file))), path);
    }
    const first = await get(`${server.url}zorpdemo.js`, { 'Accept-Encoding': 'gzip' });
    const again = await get(`${server.url}zorpdemo.js`,
                            { 'Accept-Encoding': 'gzip', 'If-Modified-Since': first.headers['last-modified'] });
    assert.deepEqual([again.status, again.body.length], [304, 0], 'an unchanged file is not sent again');
    assert.equal((await get(`${server.url}missing.js`, { 'Accept-Encoding': 'gzip' })).status, 404);
  });

  test('in Chromium a first visit arrives compressed, within 128 KiB with the worker\'s own requests, and plays exactly the native frames', async () => {
    const server = await serve(pageDir);
    const relay = await startCountingRelay(server.url);
    cleanups.push(() => relay.stop());
    const context = await browser.createBrowserContext();
    cleanups.push(() => context.close().catch(() => {}));
    const page = await context.newPage({ type: 'window' });
    const problems = watchProblems(page);
    const session = await page.createCDPSession();
    await session.send('Network.enable');
    const requests = new Map();
    const transferred = new Map();
    session.on('Network.responseReceived', event =>
      requests.set(event.requestId, { name: new URL(event.response.url).pathname.slice(1) || 'index.html',
                                      coding: event.response.headers['content-encoding'] ?? event.response.headers['Content-Encoding'] }));
    session.on('Network.loadingFinished', event => transferred.set(event.requestId, event.encodedDataLength));
    await page.goto(`${relay.url}?autostart=1&hold=${waveFrame}`, { timeout: 20000 });
    await assertWaveFrameHeld(page);
    const byName = new Map([...requests].map(([id, request]) => [request.name, { ...request, bytes: transferred.get(id) }]));
    assert.equal(byName.has('zorpdemo.data'), false, 'no data package');
    for (const name of ['zorpdemo.js', 'zorpdemo.wasm']) {
      const file = byName.get(name);
      assert.ok(file, `${name} was fetched`);
      assert.ok(['br', 'gzip'].includes(file.coding), `${name} came with Content-Encoding ${file.coding}`);
      assert.ok(file.bytes < statSync(join(pageDir, name)).size * 0.6, `${file.bytes} bytes of ${name}`);
    }
    // The visit is over once the worker, having fetched what it keeps, controls the page.
    await waitForWorker(page);
    assert.ok(relay.received() <= firstVisitBudget,
              `the first visit took ${relay.received()} bytes: ${JSON.stringify(Object.fromEntries(
                [...byName].map(([name, { bytes }]) => [name, bytes])))} and the worker's own`);
    assert.deepEqual(problems, []);
  });

  test('the page makes gfx/ and snd/ for itself, byte for byte the native generator\'s files', async () => {
    const server = await serve(pageDir);
    const { page, problems } = await openPage(`${server.url}?autostart=1&hold=1`);
    await waitForContract(page, 'zorp.frame >= 1', 20000, 'the first frame');
    const hashes = folder => readdirSync(join(runDir, folder)).sort().map(name =>
      [`${folder}/${name}`, createHash('sha256').update(readFileSync(join(runDir, folder, name))).digest('hex')]);
    const native = [...hashes('gfx'), ...hashes('snd')];
    assert.ok(native.length >= 40, `${native.length} native files`);
    const made = await page.evaluate(async () => {
      const hex = bytes => [...new Uint8Array(bytes)].map(byte => byte.toString(16).padStart(2, '0')).join('');
      const files = [];
      for (const folder of ['gfx', 'snd']) {
        const names = Module.FS.readdir(`/${folder}`).filter(name => name !== '.' && name !== '..').sort();
        for (const name of names) {
          files.push([`${folder}/${name}`, hex(await crypto.subtle.digest('SHA-256', Module.FS.readFile(`/${folder}/${name}`)))]);
        }
      }
      return files;
    });
    assert.deepEqual(made, native);
    assert.deepEqual(problems, []);
  });

  test('Chromium can install the page, and after one visit it plays offline', async () => {
    const server = await serve(pageDir);
    // Chromium installs nothing from an incognito context: this is the browser's own.
    const { page, problems } = await openPage(`${server.url}?autostart=1&hold=5`,
                                              { context: browser.defaultBrowserContext() });
    const session = await page.createCDPSession();
    const manifest = await session.send('Page.getAppManifest');
    assert.deepEqual(manifest.errors, []);
    const fields = JSON.parse(manifest.data);
    assert.ok(fields.name && fields.short_name, 'a name and a short name');
    assert.equal(new URL(fields.start_url, manifest.url).href, server.url);
    assert.ok(['fullscreen', 'standalone'].includes(fields.display), `display ${fields.display}`);
    assert.deepEqual([fields.background_color, fields.theme_color], ['#000000', '#000000']);
    const icons = fields.icons.map(icon => [icon.sizes, icon.type]).sort();
    assert.deepEqual(icons, [['192x192', 'image/png'], ['512x512', 'image/png']]);
    // Each icon loads as a picture of its declared size.
    for (const icon of fields.icons) {
      const size = await page.evaluate(async source => {
        const image = new Image();
        image.src = source;
        await image.decode();
        return `${image.naturalWidth}x${image.naturalHeight}`;
      }, new URL(icon.src, manifest.url).href);
      assert.equal(size, icon.sizes, icon.src);
    }
    await waitForWorker(page);
    const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    assert.deepEqual(problems, []);

    // No network at all: the server is gone and the browser is offline.
    server.stop();
    await page.setOfflineMode(true);
    await page.goto(`${server.url}?autostart=1&hold=${waveFrame}`, { timeout: 20000 });
    await assertWaveFrameHeld(page);
    assert.deepEqual(problems, []);
  });

  test('a rebuilt site replaces the cached one: a new version, a new cache, the new files', async () => {
    const folder = mkdtempSync(join(tmpdir(), 'zorpsite-copy-'));
    cleanups.push(() => rmSync(folder, { recursive: true, force: true }));
    cpSync(pageDir, folder, { recursive: true });
    const finish = () => execFileSync('cmake', [`-DSITE_DIR=${folder}`, '-P', siteScript], { timeout: 120000 });
    const version = siteVersion(folder);
    finish();
    assert.equal(siteVersion(folder), version, 'the same files give the same version');

    const server = await serve(folder);
    const { page, problems } = await openPage(`${server.url}?autostart=1&hold=5`);
    await waitForWorker(page);
    assert.deepEqual(await cacheNames(page), [`zorpdemo-${version}`]);

    const indexPath = join(folder, 'index.html');
    writeFileSync(indexPath, readFileSync(indexPath, 'utf8').replace('</head>', '<meta name="rebuilt" content="yes">\n</head>'));
    finish();
    const newVersion = siteVersion(folder);
    assert.notEqual(newVersion, version);
    assert.equal(zlib.gunzipSync(readFileSync(`${indexPath}.gz`)).toString(), readFileSync(indexPath, 'utf8'),
                 'the compressed copy follows the change');

    // The open page looks for a new worker; the new one takes it over and, once active,
    // has put the old cache away.
    await page.evaluate(() => new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('no new worker took over within 20 s')), 20000);
      navigator.serviceWorker.addEventListener('controllerchange', () => {
        const worker = navigator.serviceWorker.controller;
        const whenActive = () => worker.state === 'activated' && resolve(clearTimeout(timer));
        worker.addEventListener('statechange', whenActive);
        whenActive();
      }, { once: true });
      navigator.serviceWorker.getRegistration().then(registration => registration.update()).catch(reject);
    }));
    assert.deepEqual(await cacheNames(page), [`zorpdemo-${newVersion}`], 'the old cache is gone');
    // From the cache alone, the page is the new one and plays.
    server.stop();
    await page.goto(`${server.url}?autostart=1&hold=30`, { timeout: 20000 });
    assert.equal(await page.$eval('meta[name="rebuilt"]', element => element.content), 'yes');
    await waitForContract(page, 'zorp.frame >= 30', 20000, 'frames of the rebuilt page');
    assert.deepEqual(problems, []);
  });
});

// One after the other: a window opening beside a page takes its focus, and Emscripten's
// SDL releases every pressed key when the page loses focus.
describe('the page on a touch screen and when shared', () => {
  let server;
  before(async () => {
    server = await serve(pageDir);
  });

  test('with a coarse pointer, buttons stand for the keys: Balls, Next part, Quit', async () => {
    const { page, problems } = await openPage(
      `${server.url}?autostart=1`, { viewport: { width: 412, height: 800, isMobile: true, hasTouch: true } });
    assert.equal(await page.evaluate(() => matchMedia('(pointer: coarse)').matches), true, 'the pointer is coarse');
    await waitForContract(page, 'zorp.frame >= 30', 20000, 'the first frames');
    const shown = await page.$$eval('#touch button', buttons => buttons.map(button => {
      const box = button.getBoundingClientRect();
      return [button.textContent, box.width > 0 && box.height > 0 && box.bottom <= innerHeight];
    }));
    assert.deepEqual(shown.map(([, visible]) => visible), [true, true, true, true], JSON.stringify(shown));
    assert.equal(await page.$eval('#keys', table => getComputedStyle(table).display), 'none');

    const tap = async label => {
      const [button] = await page.$$(`xpath/.//div[@id="touch"]/button[text()="${label}"]`);
      assert.ok(button, `a button "${label}"`);
      await button.tap();
    };
    // The button holds its key over a few frames, then releases it.
    const tapAndWait = async label => {
      const { frame } = await zorp(page);
      await tap(label);
      await waitForContract(page, `zorp.frame >= ${frame + 8}`, 5000, `frames after ${label}`);
    };
    await tapAndWait('Balls');
    assert.deepEqual(await probeCanvas(probeTool, page), { part: 'balls', uniformColumns: 320 }, 'the balls are off');
    await tapAndWait('Next part');
    assert.equal((await probeCanvas(probeTool, page)).uniformColumns, 0, 'the flat bars of the wave part');
    assert.equal((await zorp(page)).status, null);
    await tap('Quit');
    await waitForContract(page, 'zorp.status !== null', 10000, 'the end after Quit');
    assert.equal((await zorp(page)).status, 1);
    assert.deepEqual(problems, []);
  });

  test('the page names and describes itself, with a preview still and an icon, and shows no buttons on a desktop', async () => {
    const { page, problems } = await openPage(`${server.url}?autostart=1&hold=5`);
    await waitForContract(page, 'zorp.frame >= 5', 20000, 'the first frames');
    const meta = await page.evaluate(() => {
      const content = selector => document.querySelector(selector)?.getAttribute('content') ?? null;
      return {
        title: document.title, description: content('meta[name="description"]'),
        ogTitle: content('meta[property="og:title"]'), ogDescription: content('meta[property="og:description"]'),
        ogImage: content('meta[property="og:image"]'),
        icon: document.querySelector('link[rel="icon"]')?.href, iconType: document.querySelector('link[rel="icon"]')?.type,
      };
    });
    for (const [field, value] of Object.entries(meta)) assert.ok(value, `${field} is set`);
    assert.equal(meta.iconType, 'image/png');
    const sizes = await page.evaluate(async sources => Promise.all(sources.map(async source => {
      const image = new Image();
      image.src = source;
      await image.decode();
      return [image.naturalWidth, image.naturalHeight];
    })), [new URL(meta.ogImage, page.url()).href, meta.icon]);
    assert.deepEqual(sizes, [[640, 480], [32, 32]]);
    assert.equal(await page.$eval('#touch', element => getComputedStyle(element).display), 'none');
    assert.notEqual(await page.$eval('#keys', element => getComputedStyle(element).display), 'none');
    assert.deepEqual(problems, []);
  });
});
