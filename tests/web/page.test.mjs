// The web page in Debian's headless Chromium, through its test contract (window.zorp,
// ?autostart=1, ?hold=N, the canvas "canvas"). Run by `bash tools/web.sh test`, which
// builds the page and the native helpers and names them in the environment:
//   ZORP_WEB_DIR  the built page          ZORP_RUN_DIR  the native run folder (gfx/, snd/)
//   ZORP_FRAMES   the native frame writer ZORP_PROBE    the screenshot classifier
// Every scenario has its own window (a background tab gets no animation frames), and
// they run side by side; a scenario that puts another tab in front, or needs Chromium's
// frame-rate limit off, has a browser of its own. Every wait is bounded.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  canvasRgb, firstDifference, launchChromium, probeCanvas as probeWith, readPpm, startServer, testEnvironment,
  waitForContract, watchProblems, zorp,
} from './browser.mjs';

const { pageDir, runDir, framesTool, probeTool } = testEnvironment();

// A frame of the ball part and one of the wave part (balls 1-750, wave 751-2250);
// neither part depends on the sound's timing.
const ballFrame = 100;
const waveFrame = 760;
const fadeFrames = 64;

let server;
let baseUrl;
let browser;
let referenceDir;

// Opens the page in a window of its own and notes everything that went wrong in it.
// `prepare(page)` runs before the page loads (a viewport, a script of its own).
async function openPage(query, prepare = async () => {}, inBrowser = browser) {
  const page = await inBrowser.newPage({ type: 'window' });
  const problems = watchProblems(page);
  await prepare(page);
  await page.goto(baseUrl + query, { timeout: 20000 });
  return { page, problems };
}

// Runs in the page before its own scripts: a screen wake lock that notes every lock
// asked for and lets it go when the page is hidden, as browsers do, and a count of the
// sounds started on the audio output (each buffer the audio output queues is one).
function spyOnPage() {
  window.spied = { locks: [], soundsStarted: 0 };
  const wakeLock = {
    request(type) {
      const lock = new EventTarget();
      Object.assign(lock, { type, released: false });
      lock.release = async () => {
        if (lock.released) return;
        lock.released = true;
        lock.dispatchEvent(new Event('release'));
      };
      window.spied.locks.push(lock);
      return Promise.resolve(lock);
    },
  };
  Object.defineProperty(Navigator.prototype, 'wakeLock', { configurable: true, get: () => wakeLock });
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) for (const lock of window.spied.locks) lock.release();
  });
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (...args) {
    window.spied.soundsStarted++;
    return start.apply(this, args);
  };
}

const spied = page => page.evaluate(() => ({
  locks: window.spied.locks.map(({ type, released }) => ({ type, released })),
  soundsStarted: window.spied.soundsStarted,
}));
const heldLocks = ({ locks }) => locks.filter(lock => !lock.released).map(lock => lock.type);
const pause = (page, ms) => page.evaluate(ms => new Promise(resolve => setTimeout(resolve, ms)), ms);

// The page as the screen shows it, at device pixels: { width, height, rgb }, read back by
// FFmpeg's PNG decoder.
async function screenshotRgb(page) {
  const png = await page.screenshot({ type: 'png', captureBeyondViewport: false });
  const rgb = execFileSync('ffmpeg', ['-v', 'error', '-i', 'pipe:0', '-f', 'rawvideo', '-pix_fmt', 'rgb24', 'pipe:1'],
                          { input: png, maxBuffer: 64 << 20, timeout: 30000 });
  return { width: png.readUInt32BE(16), height: png.readUInt32BE(20), rgb };
}

const probeCanvas = page => probeWith(probeTool, page);

async function holdKey(page, key, frames) {
  const { frame } = await zorp(page);
  await page.keyboard.down(key);
  // A key pressed and released between two frames is not seen: hold it over a few.
  await waitForContract(page, `zorp.frame >= ${frame + frames}`, 5000, `frames while ${key} is held`);
  await page.keyboard.up(key);
}

before(async () => {
  referenceDir = mkdtempSync(join(tmpdir(), 'zorpweb-'));
  execFileSync(framesTool, [referenceDir, String(ballFrame), String(waveFrame)], { cwd: runDir, timeout: 60000 });
  server = await startServer(pageDir);
  baseUrl = server.url;
  browser = await launchChromium();
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.stop();
  if (referenceDir) rmSync(referenceDir, { recursive: true, force: true });
});

describe('the web page', { concurrency: true }, () => {
  for (const frame of [ballFrame, waveFrame]) {
    test(`?hold=${frame} leaves exactly the native demo's frame ${frame} on the canvas`, async () => {
      const { page, problems } = await openPage(`?autostart=1&hold=${frame}`);
      await waitForContract(page, `zorp.frame >= ${frame}`, 60000, `frame ${frame}`);
      // Held: a few animation frames later it is still the same frame.
      await page.evaluate(() => new Promise(resolve => setTimeout(resolve, 200)));
      assert.deepEqual(await zorp(page).then(({ frame, status }) => ({ frame, status })), { frame, status: null });
      const expected = readPpm(join(referenceDir, `frame-${frame}.ppm`));
      assert.deepEqual([expected.width, expected.height], [320, 240]);
      const found = await canvasRgb(page);
      assert.ok(found.equals(expected.rgb), firstDifference(found, expected.rgb));
      assert.deepEqual(problems, []);
    });
  }

  test('3 hides the balls, Space moves to the next part, q fades to black and ends with status 1', async () => {
    const { page, problems } = await openPage('?autostart=1');
    await waitForContract(page, 'zorp.frame >= 30', 20000, 'the first frames');
    // Without its balls the ball part is upright bars only: every column one colour.
    await holdKey(page, '3', 3);
    assert.deepEqual(await probeCanvas(page), { part: 'balls', uniformColumns: 320 });
    // The wave part's bars lie flat, under the scroller and the logo.
    await holdKey(page, 'Space', 3);
    assert.equal((await probeCanvas(page)).uniformColumns, 0, 'Space brought the flat bars of the wave part');
    assert.equal((await zorp(page)).status, null);

    const { frame: quitAt } = await zorp(page);
    await page.keyboard.down('q');
    await waitForContract(page, 'zorp.status !== null', 10000, 'the end after q');
    await page.keyboard.up('q');
    const ended = await zorp(page);
    assert.equal(ended.status, 1);
    assert.ok(ended.frame >= quitAt + fadeFrames, `${ended.frame - quitAt} frames after q, the fade has ${fadeFrames}`);
    assert.equal((await probeCanvas(page)).part, 'black');
    const overlay = await page.$eval('#overlay', element => ({ hidden: element.hidden, text: element.innerText }));
    assert.equal(overlay.hidden, false);
    assert.match(overlay.text, /The show has ended/);
    assert.match(overlay.text, /Start again/);
    assert.deepEqual(problems, []);
  });

  test('without ?autostart=1 the show waits on its start overlay until a click', async () => {
    const { page, problems } = await openPage('');
    await page.waitForFunction(() => document.getElementById('message').textContent.includes('Click'), { timeout: 20000 });
    assert.match(await page.$eval('#overlay', element => element.innerText), /music joins after about ten seconds/);
    assert.equal(await page.$eval('#fullscreen', element => getComputedStyle(element).display !== 'none'), true,
                 'Chromium can make the page fullscreen');
    await page.evaluate(() => new Promise(resolve => setTimeout(resolve, 300)));
    assert.equal((await zorp(page)).frame, 0);
    await page.click('#overlay');
    await waitForContract(page, 'zorp.frame >= 10', 10000, 'frames after the click');
    assert.equal(await page.$eval('#overlay', element => element.hidden), true);
    assert.deepEqual(problems, []);
  });

  test('the data package loads and the sound plays, with nothing wrong in the console', async () => {
    const { page, problems } = await openPage('?autostart=1');
    await waitForContract(page, 'zorp.frame >= 60', 20000, 'a second of frames');
    // Each audio buffer moves the play position; a browser that refused sound would
    // stop asking for buffers after the first few.
    const positions = await page.evaluate(async () => {
      const seen = new Set();
      for (const until = performance.now() + 2000; performance.now() < until;) {
        seen.add(window.zorp.soundPosition);
        await new Promise(resolve => setTimeout(resolve, 40));
      }
      return seen.size;
    });
    assert.ok(positions >= 10, `the play position took ${positions} values in 2 s`);
    const state = await zorp(page);
    assert.equal(state.status, null, 'the demo started (a missing file ends it at once)');
    assert.ok(state.frame >= 100);
    assert.deepEqual(problems, []);
  });

  // Every show pixel a k x k square of device pixels, and the canvas on the device pixel
  // grid: a window whose size centres the show part-way into a pixel.
  for (const ratio of [1, 1.25, 1.5, 2, 2.75]) {
    test(`at a device pixel ratio of ${ratio} every show pixel is a whole square of device pixels`, async () => {
      const { page, problems } = await openPage(`?autostart=1&hold=${ballFrame}`,
        page => page.setViewport({ width: 901, height: 703, deviceScaleFactor: ratio }));
      await waitForContract(page, `zorp.frame >= ${ballFrame}`, 60000, `frame ${ballFrame}`);
      await pause(page, 200);
      const box = await page.$eval('#canvas', element => JSON.parse(JSON.stringify(element.getBoundingClientRect())));
      const left = Math.round(box.left * ratio);
      const top = Math.round(box.top * ratio);
      const scale = Math.round(box.width * ratio / 320);
      assert.ok(scale >= Math.floor(ratio), `${scale} device pixels per show pixel at ${box.width} CSS pixels`);
      const shot = await screenshotRgb(page);
      assert.deepEqual([shot.width, shot.height], [Math.round(901 * ratio), Math.round(703 * ratio)]);
      assert.ok(left >= 0 && top >= 0 && left + 320 * scale <= shot.width && top + 240 * scale <= shot.height);
      const expected = readPpm(join(referenceDir, `frame-${ballFrame}.ppm`)).rgb;
      let same = 0;
      for (let y = 0; y < 240 * scale; y++) {
        for (let x = 0; x < 320 * scale; x++) {
          const found = ((top + y) * shot.width + left + x) * 3;
          const wanted = (Math.floor(y / scale) * 320 + Math.floor(x / scale)) * 3;
          if (shot.rgb[found] === expected[wanted] && shot.rgb[found + 1] === expected[wanted + 1] &&
              shot.rgb[found + 2] === expected[wanted + 2]) same++;
        }
      }
      const share = same / (320 * 240 * scale * scale);
      assert.ok(share >= 0.999, `${(share * 100).toFixed(2)} % of the device pixels equal their show pixel`);
      assert.deepEqual(problems, []);
    });
  }

  test('a screen wake lock is held while the show plays and let go after a quit', async () => {
    const { page, problems } = await openPage('?autostart=1', page => page.evaluateOnNewDocument(spyOnPage));
    await waitForContract(page, 'zorp.frame >= 10', 20000, 'the first frames');
    await page.waitForFunction(() => window.spied.locks.some(lock => !lock.released), { timeout: 5000 });
    assert.deepEqual(heldLocks(await spied(page)), ['screen']);
    await page.keyboard.down('q');
    await waitForContract(page, 'zorp.status !== null', 10000, 'the end after q');
    await page.keyboard.up('q');
    const { locks } = await spied(page);
    assert.ok(locks.length >= 1);
    assert.deepEqual(heldLocks({ locks }), []);
    assert.deepEqual(problems, []);
  });

  test('where the browser cannot make the page fullscreen there is no Fullscreen button', async () => {
    const { page, problems } = await openPage('', page => page.evaluateOnNewDocument(() => {
      delete Element.prototype.requestFullscreen;
      delete Document.prototype.fullscreenEnabled;
    }));
    await page.waitForFunction(() => document.getElementById('message').textContent.includes('Click'), { timeout: 20000 });
    assert.equal(await page.$eval('#fullscreen', element => getComputedStyle(element).display), 'none');
    assert.deepEqual(problems, []);
  });

  test('on a touch screen the overlay says Tap to start, and a tap on a key button lasts', async () => {
    const { page, problems } = await openPage('',
      page => page.setViewport({ width: 412, height: 860, deviceScaleFactor: 2.625, hasTouch: true, isMobile: true }));
    await page.waitForFunction(() => document.getElementById('message').textContent !== 'Loading…', { timeout: 20000 });
    const overlay = await page.$eval('#overlay', element => element.innerText);
    assert.match(overlay, /Tap to start/);
    assert.match(overlay, /music joins after about ten seconds/);
    await page.tap('#overlay');
    await waitForContract(page, 'zorp.frame >= 10', 10000, 'frames after the tap');
    // The Balls button takes the balls off the ball part: upright bars only.
    await page.tap('#touch button[data-key="3"]');
    const { frame } = await zorp(page);
    await waitForContract(page, `zorp.frame >= ${frame + 10}`, 5000, 'frames after the Balls button');
    assert.deepEqual(await probeCanvas(page), { part: 'balls', uniformColumns: 320 });
    assert.deepEqual(problems, []);
  });

});

// Each in a browser of its own, one after the other once the scenarios above are done:
// they time the show, and another tab in front must cover this page and no other.
describe('the web page in a browser of its own', () => {
  // Chromium with its frame-rate limit off gives animation frames hundreds of times a
  // second; the show keeps its 60 by the clock (a wide band: it must never fail by chance).
  test('with animation frames as fast as they come the show keeps about 60 frames a second', async () => {
    const fast = await launchChromium(['--autoplay-policy=no-user-gesture-required', '--disable-frame-rate-limit',
                                       '--disable-gpu-vsync']);
    try {
      const { page, problems } = await openPage('?autostart=1', undefined, fast);
      await waitForContract(page, 'zorp.frame >= 30', 20000, 'the first frames');
      const { rate, animationFrames, longestGap } = await page.evaluate(async () => {
        const stamps = [];
        const note = stamp => {
          stamps.push(stamp);
          if (stamps.length === 1 || stamp - stamps[0] < 3000) requestAnimationFrame(note);
        };
        requestAnimationFrame(note);
        const firstFrame = window.zorp.frame;
        const startedAt = performance.now();
        await new Promise(resolve => setTimeout(resolve, 3000));
        const gaps = stamps.slice(1).map((stamp, n) => stamp - stamps[n]);
        return {
          rate: (window.zorp.frame - firstFrame) / ((performance.now() - startedAt) / 1000),
          animationFrames: stamps.length,
          longestGap: Math.max(...gaps),
        };
      });
      assert.ok(rate >= 40 && rate <= 80, `${rate.toFixed(1)} frames a second (${animationFrames} animation frames ` +
                                          `in about 3 s, the longest gap ${longestGap.toFixed(1)} ms)`);
      assert.deepEqual(problems, []);
    } finally {
      await fast.close();
    }
  });

  test('a hidden page pauses the show and its sound, and both go on once it is shown again', async () => {
    const own = await launchChromium();
    try {
      const { page, problems } = await openPage('?autostart=1', page => page.evaluateOnNewDocument(spyOnPage), own);
      await waitForContract(page, 'zorp.frame >= 30', 20000, 'the first frames');
      await page.waitForFunction(() => window.spied.soundsStarted > 0, { timeout: 5000 });
      const cover = await own.newPage();
      await page.waitForFunction(() => document.hidden, { timeout: 5000 });
      // What was under way when it was hidden settles first.
      await pause(page, 300);
      const hidden = { ...(await zorp(page)), ...(await spied(page)) };
      await pause(page, 2000);
      const stillHidden = { ...(await zorp(page)), ...(await spied(page)) };
      assert.equal(stillHidden.frame, hidden.frame, 'no frame while hidden');
      assert.equal(stillHidden.soundsStarted, hidden.soundsStarted, 'no sound started while hidden');
      assert.deepEqual(heldLocks(stillHidden), []);

      const shownAt = Date.now();
      await page.bringToFront();
      await page.waitForFunction(() => !document.hidden, { timeout: 5000 });
      await cover.close();
      await waitForContract(page, `zorp.frame >= ${hidden.frame + 30}`, 10000, 'frames once shown again');
      await page.waitForFunction(count => window.spied.soundsStarted > count, { timeout: 5000 }, hidden.soundsStarted);
      await page.waitForFunction(() => window.spied.locks.some(lock => !lock.released), { timeout: 5000 });
      // No burst to catch up the 2 s it was hidden: about 60 frames a second from there.
      const { frame } = await zorp(page);
      const seconds = (Date.now() - shownAt) / 1000;
      assert.ok(frame - hidden.frame <= 60 * seconds + 60, `${frame - hidden.frame} frames in ${seconds} s`);
      assert.equal((await zorp(page)).status, null);
      assert.deepEqual(problems, []);
    } finally {
      await own.close();
    }
  });
});
