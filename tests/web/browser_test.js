// The reader's page in headless Chromium against the headless host: each case opens
// reader.html, presses its keys as a person would and compares the page's cell grid (and the
// text the page shows for it) with the headless host's screen for the same PC keys.
//
//   node browser_test.js PAGE WEB_REFERENCE ARTEFACT_FOLDER
//
// CHROMIUM names the browser (default /usr/bin/chromium). Prints the page's figures (the time
// from opening the page to its first screen, a key's time to its frame) as "figure:" lines.
'use strict';
const assert = require('node:assert/strict');
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const [pagePath, referenceTool, artefacts] = process.argv.slice(2);
const pageUrl = 'file://' + path.resolve(pagePath);

// A step: a key as the browser names it with its modifiers and the PC key the reader gets
// for it (c:N a character, x:N a scan code in hex), or text typed.
const key = (name, pc, modifiers = []) => ({name, pc, modifiers});
const type = (text) => ({text, pc: 't:' + text});
const Enter = key('Enter', 'c:13');
const PgDn = key('PageDown', 'x:51');
const PgUp = key('PageUp', 'x:49');
const Down = key('ArrowDown', 'x:50');
const Up = key('ArrowUp', 'x:48');
const End = key('End', 'x:4f');
const Home = key('Home', 'x:47');
const CtrlEnd = key('End', 'x:75', ['Control']);
const AltC = key('c', 'x:2e', ['Alt']);
const Esc = key('Escape', 'c:27');
const Tab = key('Tab', 'c:9');
const ShiftTab = key('Tab', 'x:0f', ['Shift']);
const ShiftF3 = key('F3', 'x:56', ['Shift']);
const CtrlPgUp = key('PageUp', 'x:84', ['Control']);
const letter = (c) => key(c, 'c:' + c.charCodeAt(0));
// A mouse event at a cell: 0 a click, 1 the wheel up, 2 down.
const mouse = (action, column, row) => ({mouse: [action, column, row],
                                         pc: `m:${action},${column},${row}`});

function reference(steps, flags = []) {
  const keys = steps.map((s) => s.pc);
  return JSON.parse(execFileSync(referenceTool, [...flags, ...keys], {encoding: 'utf8'}));
}

async function idle(page) {
  await page.waitForFunction(
      'window.reader && (reader.closed || (reader.waiting && reader.events.length === 0))',
      {timeout: 10000});
}

async function press(page, step) {
  if (step.mouse !== undefined) {
    const [action, column, row] = step.mouse;
    const at = await page.evaluate((c, r) => {
      const b = document.getElementById('screen').getBoundingClientRect();
      return {x: b.left + (c - 0.5) * b.width / 80, y: b.top + (r - 0.5) * b.height / reader.rows};
    }, column, row);
    await page.mouse.move(at.x, at.y);
    if (action === 0) {
      await page.mouse.click(at.x, at.y);
    } else {
      await page.mouse.wheel({deltaY: action === 1 ? -100 : 100});
    }
  } else if (step.text !== undefined) {
    await page.keyboard.type(step.text);
  } else {
    for (const m of step.modifiers) await page.keyboard.down(m);
    await page.keyboard.press(step.name);
    for (const m of step.modifiers.slice().reverse()) await page.keyboard.up(m);
  }
  await idle(page);
}

// The page's grid as the reference prints it, and the text of its rows as shown.
async function grid(page) {
  return page.evaluate(() => {
    const hex = (b) => b.toString(16).padStart(2, '0');
    const shown = Array.from(document.querySelectorAll('#screen > div'), (d) => d.textContent);
    const glyphs = Array.from(reader.cells.filter((_, i) => i % 2 === 0),
                              (c) => String.fromCodePoint(reader.glyphs[c]));
    const expected = [];
    for (let r = 0; r < reader.rows; ++r) expected.push(glyphs.slice(r * 80, r * 80 + 80).join(''));
    // Each cell's colours as the page shows them, and as a PC shows its attribute: the 16
    // colours of the VGA palette, bit 7 a bright background (or blinking, with blink on).
    const palette = [[0, 0, 0], [0, 0, 170], [0, 170, 0], [0, 170, 170], [170, 0, 0],
                     [170, 0, 170], [170, 85, 0], [170, 170, 170], [85, 85, 85], [85, 85, 255],
                     [85, 255, 85], [85, 255, 255], [255, 85, 85], [255, 85, 255], [255, 255, 85],
                     [255, 255, 255]].map(([r, g, b]) => `rgb(${r}, ${g}, ${b})`);
    const colours = [], wantColours = [];
    document.querySelectorAll('#screen > div > span').forEach((span) => {
      const style = getComputedStyle(span);
      const blink = span.classList.contains('blink');
      for (const _ of span.textContent) colours.push([style.color, style.backgroundColor, blink]);
    });
    for (let i = 1; i < reader.cells.length; i += 2) {
      const a = reader.cells[i];
      const bit7 = (a & 128) !== 0;
      const bg = ((a >> 4) & 7) | (bit7 && reader.brightBackground ? 8 : 0);
      wantColours.push([palette[a & 15], palette[bg], bit7 && !reader.brightBackground]);
    }
    return {rows: reader.rows, cells: Array.from(reader.cells, hex).join(''), shown, expected,
            cursor: reader.cursor, closed: reader.closed, message: reader.message, colours,
            wantColours};
  });
}

function assertSameScreen(page, want, label) {
  assert.equal(page.rows, want.rows, label + ': rows');
  for (let r = 0; r < want.rows; ++r) {
    const a = page.cells.slice(r * 320, r * 320 + 320), b = want.cells.slice(r * 320, r * 320 + 320);
    assert.equal(a, b, `${label}: row ${r + 1} (page: "${page.expected[r]}")`);
  }
  assert.deepEqual(page.shown, page.expected, label + ': the text shown is the cells\' glyphs');
  assert.deepEqual(page.colours, page.wantColours, label + ': the colours shown are the cells\'');
  assert.deepEqual(page.cursor, want.cursor, label + ': cursor');
}

let browser;
const cases = [];
const test = (name, fn) => cases.push({name, fn});

async function open(query = '', viewport = {width: 1024, height: 768}, beforeLoad = null) {
  const page = await browser.newPage();
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.errors = errors;
  await page.setViewport(viewport);
  await page.goto(pageUrl + query);
  await idle(page);
  return page;
}

// Opens the page, presses the steps and compares the screen after each with the reference.
async function compareSteps(label, steps, {query = '', flags = [], beforeLoad = null} = {}) {
  const page = await open(query, undefined, beforeLoad);
  assertSameScreen(await grid(page), reference([], flags), label + ', first screen');
  for (let i = 0; i < steps.length; ++i) {
    await press(page, steps[i]);
    const want = reference(steps.slice(0, i + 1), flags);
    assertSameScreen(await grid(page), want, `${label}, after key ${i + 1}`);
  }
  assert.deepEqual(page.errors, []);
  return page;
}

test('first screen, kept as a screenshot', async () => {
  const page = await compareSteps('first screen', []);
  await page.screenshot({path: path.join(artefacts, 'first-screen.png')});
  const figures = await page.evaluate(() => reader.firstScreenMs);
  console.log(`figure: first screen ${figures.toFixed(1)} ms after the page was opened`);
});

test('43 rows from the query string', async () => {
  await compareSteps('43 rows', [Enter, PgDn], {query: '?rows=43', flags: ['--rows=43']});
});

test('paging', async () => {
  const page = await compareSteps('paging', [Enter, PgDn, PgDn, Down, Up, PgUp, End, Home,
                                             CtrlEnd, letter(' '), CtrlPgUp, Tab, Tab, ShiftTab,
                                             ShiftF3]);
  const times = await page.evaluate(() => reader.keyTimes);
  times.sort((a, b) => a - b);
  console.log(`figure: key to frame, median ${times[times.length >> 1].toFixed(2)} ms of ` +
              `${times.length} keys`);
});

test('contents menu', async () => {
  await compareSteps('menu', [Down, Down, Down, Up, Enter, letter('m'), Down, Enter, Esc]);
});

test('find with its marked hit, and repeat', async () => {
  const page = await compareSteps('find', [Enter, letter('f'), type('code page'), Enter, Enter,
                                           letter('r')]);
  // The hit stands out: its cells in an attribute of their own, not the text's.
  const marked = await page.evaluate(() => {
    const c = reader.cells;
    for (let i = 0; i < c.length / 2 - 9; ++i) {
      const text = String.fromCharCode(...Array.from({length: 9}, (_, k) => c[(i + k) * 2]));
      if (text.toLowerCase() !== 'code page') continue;
      const attrs = new Set(Array.from({length: 9}, (_, k) => c[(i + k) * 2 + 1]));
      return {attrs: [...attrs], before: c[(i - 1) * 2 + 1]};
    }
    return null;
  });
  assert.ok(marked && marked.attrs.length === 1 && marked.attrs[0] !== marked.before,
            'the hit is marked: ' + JSON.stringify(marked));
});

test('typed characters: code page 437 bytes, or the packer\'s plain form', async () => {
  // The key the page passes on is the glyph's byte (é 82h, è 8Ah, Ü 9Ah); a character the code
  // page lacks is the keys of its plain form, as the packer stores it in the volume (ø as o,
  // — as - -), so that the find field holds what the book shows.
  const page = await open();
  await press(page, Enter);
  await press(page, letter('f'));
  const cases = [
    ['\u00e9', [[0x82, 0]]], ['\u00e8', [[0x8a, 0]]], ['\u00dc', [[0x9a, 0]]],
    ['\u00f8', [[0x6f, 0]]], ['\u2014', [[0x2d, 0], [0x2d, 0]]],
  ];
  const cdp = await page.createCDPSession();
  for (const [c, want] of cases) {
    // The key of a keyboard that has the character (puppeteer's own layout is a US one).
    await cdp.send('Input.dispatchKeyEvent', {type: 'keyDown', key: c, text: c});
    await cdp.send('Input.dispatchKeyEvent', {type: 'keyUp', key: c});
    await idle(page);
    assert.deepEqual(await page.evaluate(() => [reader.lastKeys, reader.lastKey]),
                     [want, want[want.length - 1]], c);
  }
  assertSameScreen(await grid(page), reference([Enter, letter('f'), {pc: 'c:130'},
                                                {pc: 'c:138'}, {pc: 'c:154'}, letter('o'),
                                                letter('-'), letter('-')]), 'after them');
});

test('Alt-C cycles the colour schemes', async () => {
  await compareSteps('Alt-C', [Enter, AltC, AltC, AltC]);
});

test('information box', async () => {
  await compareSteps('info', [Enter, letter('i'), Esc]);
});

test('a resize lays the grid out again', async () => {
  const page = await open();
  await press(page, Enter);
  await press(page, PgDn);
  const want = reference([Enter, PgDn]);
  const before = await page.evaluate(() => reader.fontSize);
  await page.setViewport({width: 640, height: 400});
  await page.waitForFunction((size) => reader.fontSize !== size, {}, before);
  assertSameScreen(await grid(page), want, 'after the resize');
  const box = await page.evaluate(() => {
    const b = document.getElementById('screen').getBoundingClientRect();
    return {left: b.left, top: b.top, right: b.right, bottom: b.bottom};
  });
  assert.ok(box.left >= 0 && box.top >= 0 && box.right <= 640 && box.bottom <= 400,
            'the grid fits the smaller window: ' + JSON.stringify(box));
  assert.ok(box.right - box.left > 600, 'the grid fills the width: ' + JSON.stringify(box));
  await press(page, PgDn);
  assertSameScreen(await grid(page), reference([Enter, PgDn, PgDn]), 'a key after the resize');
});

// Send-to-file: the download's bytes are the file the headless host's reader writes.
async function sendToFile(query, flags) {
  const steps = [Enter, PgDn, letter('t'), letter('c'), type('screen.txt'), Enter];
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'reader-downloads-'));
  try {
    const page = await open(query);
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: folder});
    for (const step of steps) await press(page, step);
    const want = reference(steps, flags);
    assertSameScreen(await grid(page), want, 'after the send');
    const file = path.join(folder, 'screen.txt');
    for (let i = 0; i < 100 && !fs.existsSync(file); ++i) await new Promise((r) => setTimeout(r, 50));
    assert.ok('screen.txt' in want.files, 'the headless reader wrote the file');
    assert.equal(fs.readFileSync(file).toString('hex'), want.files['screen.txt']);
  } finally {
    fs.rmSync(folder, {recursive: true, force: true});
  }
}

test('send-to-file downloads the bytes the reader writes', async () => {
  await sendToFile('', []);
});

test('send-to-file in UTF-8 with ?utf8-files', async () => {
  await sendToFile('?utf8-files', ['--utf8-files']);
});

test('printing hands the range in its pages to the print dialog as plain text', async () => {
  const steps = [Enter, letter('p'), letter('h'), letter('c'), Enter, letter('n')];
  const page = await compareSteps('print', steps);
  const printed = await page.evaluate(() => reader.printed);
  assert.equal(printed.length, 1, 'one print run');
  const want = Buffer.from(reference(steps).printed, 'hex').toString('utf8');
  assert.ok(want.length > 0, 'the headless reader printed');
  assert.equal(printed[0], want);
});

test('Printer not ready where the page cannot print', async () => {
  await compareSteps('no printer', [Enter, letter('p'), Esc],
                     {flags: ['--printer-not-ready'], beforeLoad: () => { window.print = undefined; }});
});

test('the wheel and clicks with ?mouse', async () => {
  // The wheel in the menu and over the text, a click on a menu entry and on <F>ind of the bar.
  await compareSteps('mouse', [mouse(2, 40, 12), mouse(0, 35, 11), mouse(2, 40, 10),
                               mouse(2, 40, 10), mouse(1, 40, 10), mouse(0, 50, 25), Esc],
                     {query: '?mouse', flags: ['--mouse']});
});

test('?resume keeps the position in local storage', async () => {
  const steps = [Enter, PgDn, PgDn, Down];
  let page = await open('?resume');
  for (const step of steps) await press(page, step);
  const text = (await grid(page)).cells.slice(320, 320 * 24);
  await press(page, letter('q'));
  const stored = await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith('reader:')));
  assert.equal(stored.length, 1, 'one position stored: ' + stored);
  await page.close();
  page = await open('?resume');
  assert.equal((await grid(page)).cells.slice(320, 320 * 24), text, 'the text window as it was');
  await page.close();
  page = await open();
  assertSameScreen(await grid(page), reference([]), 'without ?resume: the first screen');
});

test('the browser keeps its own shortcuts only for keys the reader does not use', async () => {
  const page = await open();
  await page.evaluate(() => {
    window.seen = [];
    document.addEventListener('keydown', (e) => seen.push([e.key, e.defaultPrevented]));
  });
  await press(page, Enter);
  for (const name of ['F12', 'F10']) {
    await page.keyboard.press(name);
    await idle(page);
  }
  await press(page, PgDn);
  await press(page, key('F', 'c:70'));
  await press(page, Esc);
  // F12 and F10 reach the reader (which ignores them) and the browser; the rest only the reader.
  assert.deepEqual(await page.evaluate(() => seen), [['F12', false], ['F10', false]]);
  assertSameScreen(await grid(page), reference([Enter, key('F12', 'x:86'), key('F10', 'x:44'),
                                                PgDn, key('F', 'c:70'), Esc]), 'after the keys');
});

test('the query string is the command line: ?version, ?licence, a refused option', async () => {
  const shown = async (query) => {
    const page = await open(query);
    const end = await page.evaluate(() => [reader.closed, document.getElementById('end').textContent]);
    await page.close();
    return end;
  };
  const [versionClosed, version] = await shown('?version');
  assert.ok(versionClosed && /^reader \S+\n.*MIT licence.*\nVolume: The reader handbook/.test(version),
            version);
  const [bogusClosed, bogus] = await shown('?bogus');
  assert.ok(bogusClosed && bogus.includes('bogus'), bogus);
  // The notices of what the page carries, emscripten's run time, and of no other build's
  // libraries.
  const [licenceClosed, licence] = await shown('?licence');
  assert.ok(licenceClosed && licence.startsWith('MIT License\n'), licence.slice(0, 200));
  for (const part of ['Copyright 2010-2022 The Emscripten Authors', '-- musl, the C library',
                      'musl as a whole is licensed', '-- dlmalloc', '-- libc++, of the LLVM',
                      '-- libc++abi, of the LLVM', '-- compiler-rt, of the LLVM']) {
    assert.ok(licence.includes(part), 'no ' + part);
  }
  for (const other of ['libtinfo', 'mingw-w64', 'GCC Runtime Library Exception',
                       'GNU C Library']) {
    assert.ok(!licence.includes(other), 'the notice of ' + other);
  }
});

test('quit leaves the page in its end state', async () => {
  const page = await open();
  await press(page, Enter);
  await press(page, letter('q'));
  assert.equal(reference([Enter, letter('q')]).ended, true, 'the headless reader ended');
  const end = await page.evaluate(() => ({
    closed: reader.closed, message: document.getElementById('end').textContent,
    cells: document.querySelectorAll('#screen > div').length,
  }));
  assert.deepEqual(end, {closed: true, message: 'The book is closed; reload to read again',
                         cells: 0});
});

(async () => {
  fs.mkdirSync(artefacts, {recursive: true});
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'reader-chromium-'));
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  let failed = 0;
  try {
    browser = await puppeteer.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
                                      userDataDir: profile, headless: true, args});
    for (const c of cases) {
      try {
        await c.fn();
        console.log('ok   ' + c.name);
      } catch (error) {
        failed++;
        console.log('FAIL ' + c.name + '\n' + (error.stack || error));
      }
    }
  } finally {
    if (browser) await browser.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
  console.log(`${cases.length - failed} of ${cases.length} passed`);
  process.exit(failed === 0 ? 0 : 1);
})();
