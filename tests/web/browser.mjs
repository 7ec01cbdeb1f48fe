// What the web page's tests and its measurement share: the page's own server on a free
// port, and Debian's Chromium, headless, allowed to play sound without a gesture.
import { spawn } from 'node:child_process';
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

export function launchChromium(extraArgs = ['--autoplay-policy=no-user-gesture-required']) {
  return puppeteer.launch({
    executablePath: process.env.ZORP_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    timeout: 30000,
    args: ['--no-sandbox', ...extraArgs],
  });
}
