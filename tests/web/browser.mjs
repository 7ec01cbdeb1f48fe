// What the web page's tests and its measurement share: the page's own server on a free
// port, Debian's Chromium, headless, allowed to play sound without a gesture, and the
// page's test contract (window.zorp and the canvas) read from a page.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import net from 'node:net';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import puppeteer from 'puppeteer-core';

const serveScript = join(dirname(fileURLToPath(import.meta.url)), '../../tools/web-serve.py');

// Serves the folder with tools/web-serve.py, which names its port once it listens.
// Resolves to { url, child, stop() }.
export function startServer(folder) {
  return new Promise((resolve, reject) => {
    const child = spawn('python3', [serveScript, folder, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
    const timer = setTimeout(() => {
      child.kill();
      reject(new Error('the server did not start within 10 s'));
    }, 10000);
    const ended = code => reject(new Error(`the server ended with status ${code}`));
    child.on('exit', ended);
    let output = '';
    child.stdout.on('data', chunk => {
      output += chunk;
      const address = output.match(/http:\/\/127\.0\.0\.1:\d+\//);
      if (!address) return;
      clearTimeout(timer);
      const stop = () => {
        child.off('exit', ended);
        child.kill();
      };
      // The server goes with this process, however it ends.
      process.once('exit', stop);
      for (const signal of ['SIGINT', 'SIGTERM']) process.once(signal, () => process.exit(1));
      resolve({ child, url: address[0], stop });
    });
  });
}

// A relay in front of a server (its url) that counts the bytes the server sends through
// it, headers included: all a browser receives, from the page's requests and from its
// service worker's alike. Resolves to { url, received(), stop() }.
export function startCountingRelay(serverUrl) {
  const target = new URL(serverUrl);
  let received = 0;
  const sockets = new Set();
  const relay = net.createServer(client => {
    const upstream = net.connect(Number(target.port), target.hostname);
    upstream.on('data', chunk => { received += chunk.length; });
    for (const [socket, other] of [[client, upstream], [upstream, client]]) {
      sockets.add(socket);
      socket.pipe(other);
      socket.on('error', () => other.destroy());
      socket.on('close', () => sockets.delete(socket));
    }
  });
  return new Promise((resolve, reject) => {
    relay.once('error', reject);
    relay.listen(0, '127.0.0.1', () => resolve({
      url: `http://127.0.0.1:${relay.address().port}/`,
      received: () => received,
      stop() {
        relay.close();
        for (const socket of sockets) socket.destroy();
      },
    }));
  });
}

export function launchChromium(extraArgs = ['--autoplay-policy=no-user-gesture-required']) {
  return puppeteer.launch({
    executablePath: process.env.ZORP_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    timeout: 30000,
    args: ['--no-sandbox', ...extraArgs],
  });
}

// A binary PPM file as { width, height, rgb }.
export function readPpm(path) {
  const bytes = readFileSync(path);
  // P6, then width, height and maxval, each after white space or comment lines.
  let offset = 2;
  const numbers = [];
  while (numbers.length < 3) {
    while (/\s/.test(String.fromCharCode(bytes[offset]))) offset++;
    if (bytes[offset] === 0x23) {
      while (bytes[offset] !== 0x0a) offset++;
      continue;
    }
    let digits = '';
    while (bytes[offset] >= 0x30 && bytes[offset] <= 0x39) digits += String.fromCharCode(bytes[offset++]);
    numbers.push(Number(digits));
  }
  const [width, height, maxval] = numbers;
  assert.equal(maxval, 255);
  return { width, height, rgb: bytes.subarray(offset + 1, offset + 1 + width * height * 3) };
}

// Notes everything that goes wrong in the page: console errors, page errors, failed
// requests and error statuses. Returns the list, which grows as the page runs.
export function watchProblems(page) {
  const problems = [];
  page.on('console', message => {
    if (message.type() === 'error') problems.push(`console: ${message.text()}`);
  });
  page.on('pageerror', error => problems.push(`page error: ${error.message}`));
  page.on('requestfailed', request => problems.push(`request failed: ${request.url()}`));
  page.on('response', response => {
    if (response.status() >= 400) problems.push(`HTTP ${response.status()}: ${response.url()}`);
  });
  return problems;
}

export const zorp = page => page.evaluate(() => ({ ...window.zorp }));

// Waits until window.zorp meets the condition, which is given the contract as `zorp`.
export async function waitForContract(page, condition, timeout, what) {
  try {
    await page.waitForFunction(`(zorp => ${condition})(window.zorp)`, { timeout, polling: 50 });
  } catch (error) {
    throw new Error(`${what}: not within ${timeout} ms; the page has ${JSON.stringify(await zorp(page))}`);
  }
}

// The canvas as RGB bytes, row by row.
export async function canvasRgb(page) {
  const rgba = Buffer.from(
    await page.evaluate(() => {
      const canvas = document.getElementById('canvas');
      const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      let text = '';
      for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode(...data.subarray(i, i + 0x8000));
      return btoa(text);
    }),
    'base64');
  const rgb = Buffer.alloc((rgba.length / 4) * 3);
  for (let pixel = 0; pixel < rgba.length / 4; pixel++) {
    rgb[pixel * 3] = rgba[pixel * 4];
    rgb[pixel * 3 + 1] = rgba[pixel * 4 + 1];
    rgb[pixel * 3 + 2] = rgba[pixel * 4 + 2];
    assert.equal(rgba[pixel * 4 + 3], 255, 'the canvas is opaque');
  }
  return rgb;
}

// What the classifier of the native end-to-end tests (probeTool) sees on the canvas:
// the part ("balls", "wave", "scope" or "black") and how many columns are of one colour.
export async function probeCanvas(probeTool, page) {
  const ppm = Buffer.concat([Buffer.from('P6\n320 240\n255\n'), await canvasRgb(page)]);
  const [part, uniformColumns] = execFileSync(probeTool, { input: ppm }).toString().trim().split(' ');
  return { part, uniformColumns: Number(uniformColumns) };
}

export function firstDifference(found, expected) {
  for (let i = 0; i < expected.length; i++) {
    if (found[i] !== expected[i]) {
      const pixel = Math.floor(i / 3);
      return `first difference at x ${pixel % 320}, y ${Math.floor(pixel / 320)}: ` +
             `canvas ${[...found.subarray(pixel * 3, pixel * 3 + 3)]}, native ${[...expected.subarray(pixel * 3, pixel * 3 + 3)]}`;
    }
  }
  return 'same';
}

// What tools/web.sh test names in the environment: the built page, the native run
// folder (gfx/, snd/), the native frame writer and the screenshot classifier.
export function testEnvironment() {
  const environment = name => {
    const value = process.env[name];
    if (!value) throw new Error(`${name} is not set: run the tests with bash tools/web.sh test`);
    return value;
  };
  return {
    pageDir: environment('ZORP_WEB_DIR'),
    runDir: environment('ZORP_RUN_DIR'),
    framesTool: environment('ZORP_FRAMES'),
    probeTool: environment('ZORP_PROBE'),
  };
}
