// The web page in Debian's headless Chromium, through its test contract (window.zorp,
// ?autostart=1, ?hold=N, the canvas "canvas"). Run by `bash tools/web.sh test`, which
// builds the page and the native helpers and names them in the environment:
//   ZORP_WEB_DIR  the built page          ZORP_RUN_DIR  the native run folder (gfx/, snd/)
//   ZORP_FRAMES   the native frame writer ZORP_PROBE    the screenshot classifier
// Every scenario has its own window (a background tab gets no animation frames), and
// they run side by side; every wait is bounded.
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
async function openPage(query) {
  const page = await browser.newPage({ type: 'window' });
  const problems = watchProblems(page);
  await page.goto(baseUrl + query, { timeout: 20000 });
  return { page, problems };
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
});
