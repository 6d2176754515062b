// The page's times against the terminal reader's, measured in the same run: the time from
// opening reader.html (file://) to its first screen against the terminal reader's start to its
// first screen, a key's (PgDn) time to its frame, and a whole-volume search for a phrase that is
// not there (from its last Enter to the answer), each the median of several runs, and the ratio
// page / terminal. Also the sizes of reader.html and of the executable.
//
//   NODE_PATH=build/tests/web/node/node_modules \
//     node bench/web/page_vs_terminal.js build-web/reader.html build/reader
//
// The page's frame is the cell grid updated in the page (before the browser paints it); the
// terminal's is its last byte written to the pseudo-terminal.
'use strict';
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const [pagePath, terminalReader] = process.argv.slice(2);
const starts = 7, keys = 20;
const kNotFoundPauseMs = 1500;  // search/find_text.cpp
const median = (values) => {
  const sorted = values.slice().sort((a, b) => a - b);
  return sorted[sorted.length >> 1];
};

(async () => {
  const terminal = JSON.parse(execFileSync(
      'python3', [path.join(__dirname, 'terminal_times.py'), terminalReader, String(starts),
                  String(keys)], {encoding: 'utf8'}));
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'reader-chromium-'));
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync'];
  if (process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
                                          userDataDir: profile, args});
  const idle = (page) => page.waitForFunction(
      'window.reader && reader.waiting && reader.events.length === 0', {timeout: 10000});
  const firsts = [], keyTimes = [], searches = [];
  for (let i = 0; i < starts; ++i) {
    const page = await browser.newPage();
    await page.setViewport({width: 1024, height: 768});
    await page.goto('file://' + path.resolve(pagePath));
    await idle(page);
    firsts.push(await page.evaluate(() => reader.firstScreenMs));
    await page.keyboard.press('Enter');
    await idle(page);
    for (let k = 0; k < keys; ++k) {
      await page.keyboard.press('PageDown');
      await idle(page);
    }
    keyTimes.push(...(await page.evaluate(() => reader.keyTimes)).slice(1));
    await page.keyboard.press('f');
    await idle(page);
    await page.keyboard.type('qzxj vkwq');
    await page.keyboard.press('Enter');
    await idle(page);
    await page.keyboard.press('Enter');  // a global search
    await idle(page);
    // The page's time runs to the next key wait, past the reader's pause on "not found"; the
    // terminal's ends with the frame before that pause.
    searches.push((await page.evaluate(() => reader.keyTimes)).pop() - kNotFoundPauseMs);
    await page.close();
  }
  await browser.close();
  fs.rmSync(profile, {recursive: true, force: true});
  const row = (what, page, term, unit) =>
      console.log(`${what.padEnd(28)} page ${page.toFixed(2).padStart(10)} ${unit}   terminal ` +
                  `${term.toFixed(2).padStart(10)} ${unit}   ratio ${(page / term).toFixed(2)}`);
  row('size', fs.statSync(pagePath).size / 1024, fs.statSync(terminalReader).size / 1024, 'KiB');
  row('open to first screen', median(firsts), median(terminal.firstScreenMs), 'ms');
  row('PgDn to its frame', median(keyTimes), median(terminal.keyMs), 'ms');
  row('search that finds nothing', median(searches), median(terminal.searchMs), 'ms');
})();
