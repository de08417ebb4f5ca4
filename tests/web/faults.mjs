// The page's faults in Debian's Chromium: a missing or damaged data package or wasm file, or a
// browser without WebAssembly or WebGL 2, must end in one plain sentence saying what failed and
// what to do, not a blank or frozen page; storage denied or full must leave the game playing,
// said once; a second tab on the same storage is told the game is open elsewhere and the first
// plays and saves on, its progress whole when the second takes over. Each sentence is kept as a
// screenshot in WORK_DIR.
// usage: node faults.mjs URL WORK_DIR   (CHROMIUM names the browser; default: on PATH)
import fs from 'node:fs';
import path from 'node:path';
import { Failure, ask, firstFrame, launch, pause, phoneTab } from './browser.mjs';

const [url, work] = process.argv.slice(2);

const cutInHalf = (bytes) => bytes.subarray(0, bytes.length >> 1);
const FILES = /^The game’s files could not be loaded or are damaged: reload the page to try again\.$/;
const FILE_CASES = [
  { what: 'no data package', file: 'merge_battle.data', status: 404 },
  { what: 'a damaged data package', file: 'merge_battle.data', body: cutInHalf },
  { what: 'no wasm file', file: 'merge_battle.wasm', status: 404 },
  { what: 'a damaged wasm file', file: 'merge_battle.wasm', body: cutInHalf },
  { what: 'no game script', file: 'merge_battle.js', status: 404 },
];

// Injected before the page's own scripts: a browser that lacks what the game needs.
const MODERN = 'open it in a current Chrome, Firefox or Safari\\.$';
const BROWSER_CASES = [
  { what: 'no WebAssembly', says: new RegExp('^This browser cannot run Merge Battle, which needs WebAssembly: ' + MODERN),
    script: () => { delete window.WebAssembly; } },
  { what: 'no WebGL 2', says: new RegExp('^This browser or device does not offer WebGL 2, which Merge Battle needs: ' + MODERN),
    script: () => {
      const real = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === 'webgl2' ? null : real.call(this, kind, ...rest);
      };
    } },
];
const OTHER_TAB = /^Merge Battle is already open in another tab or window: close it there, then reload this page\.$/;

// Injected before the page's own scripts: IndexedDB refuses to open (private mode, denied), or
// takes nothing more (quota).
const STORAGE_CASES = [
  { what: 'storage denied', script: () => {
    IDBFactory.prototype.open = () => { throw new DOMException('access denied', 'SecurityError'); };
  } },
  { what: 'storage full', script: () => {
    IDBObjectStore.prototype.put = () => { throw new DOMException('quota exceeded', 'QuotaExceededError'); };
  } },
];

const cover = (page) => page.evaluate(() => ({
  shown: getComputedStyle(document.getElementById('cover')).display !== 'none',
  text: document.getElementById('message').textContent,
}));

const shotName = (what) => path.join(work, 'fault-' + what.replace(/[^a-z0-9]+/gi, '-') + '.png');

// The page, once it stops loading, must show `says` and nothing else; a little later too, so a
// second failure cannot write over the first with a worse sentence.
async function saysInstead(page, what, says) {
  try {
    await page.waitForFunction(() => !document.getElementById('message').textContent.startsWith('Loading'),
      { timeout: 30000 });
  } catch (error) {
    throw new Failure(`${what}: the page still says '${(await cover(page)).text}' after 30 s`);
  }
  await pause(1000);
  const seen = await cover(page);
  if (!seen.shown || !says.test(seen.text)) {
    throw new Failure(`${what}: the page should say ${says}, it shows ${JSON.stringify(seen)}`);
  }
  await page.screenshot({ path: shotName(what) });
  await page.close();
  return `${what}: "${seen.text}"`;
}

async function servedBadly(browser, c) {
  const real = Buffer.from(await (await fetch(new URL(c.file, url))).arrayBuffer());
  const page = await phoneTab(browser, [], true);
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    if (!request.url().endsWith('/' + c.file)) return request.continue();
    if (c.status) return request.respond({ status: c.status, body: 'not found' });
    return request.respond({ status: 200, contentType: 'application/octet-stream', body: c.body(real) });
  });
  await page.goto(url);
  return saysInstead(page, c.what, FILES);
}

async function browserLacks(browser, c) {
  const page = await phoneTab(browser, [], true);
  await page.evaluateOnNewDocument(c.script);
  await page.goto(url);
  return saysInstead(page, c.what, c.says);
}

// The game draws on and its frame count grows.
async function playsOn(page, what) {
  const before = (await ask(page, 'state')).frame;
  await pause(1500);
  const after = (await ask(page, 'state')).frame;
  if (after <= before) throw new Failure(`${what}: the game stopped at frame ${before}`);
}

async function storageFails(browser, c) {
  const said = [];
  const page = await phoneTab(browser, said, true);
  await page.evaluateOnNewDocument(c.script);
  await firstFrame(page, url);
  await page.waitForFunction(() => getComputedStyle(document.getElementById('note')).display !== 'none',
    { timeout: 20000 }).catch(() => { throw new Failure(`${c.what}: the page never says progress is not saved`); });
  await playsOn(page, c.what);
  await page.screenshot({ path: shotName(c.what) });
  const notes = said.filter((line) => line.includes('progress cannot be saved'));
  if (notes.length !== 1 || said.length !== 1) {
    throw new Failure(`${c.what}: expected one warning, the console holds:\n  ${said.join('\n  ')}`);
  }
  await page.close();
  return `${c.what}: ${notes[0]}`;
}

const kept = (state) => JSON.stringify({ level: state.level, money: state.money, tutor: state.tutor,
  board: state.units.filter((u) => u.side === 'player').map((u) => [u.x, u.z, u.type, u.level]) });

async function secondTab(browser) {
  const said = [];
  const first = await phoneTab(browser, said);
  await firstFrame(first, url);
  const second = await phoneTab(browser, said, true);
  await second.goto(url);
  await second.waitForFunction(() => document.getElementById('message').textContent.includes('open in another'),
    { timeout: 20000 }).catch(() => { throw new Failure('the second tab is not told the game is open elsewhere'); });
  const told = (await cover(second)).text;
  if (!OTHER_TAB.test(told)) throw new Failure('the second tab says ' + JSON.stringify(told));
  await second.screenshot({ path: shotName('second tab') });
  if (await second.evaluate(() => window.mergeBattle.running)) throw new Failure('the second tab started a game');
  // A tab out of sight pauses: the first plays on once shown again.
  await first.bringToFront();
  await playsOn(first, 'the first tab beside a second');
  const state = kept(await ask(first, 'state'));
  await first.close({ runBeforeUnload: true });
  // The lock is let go with the first tab: the second, reloaded, plays on from its progress.
  await second.bringToFront();
  await firstFrame(second, url);
  const taken = kept(await ask(second, 'state'));
  if (taken !== state) throw new Failure(`the second tab took over ${taken} instead of ${state}`);
  if (said.length) throw new Failure('the console holds what the game did not write:\n  ' + said.join('\n  '));
  return `second tab told the game is open elsewhere, then took over ${state}`;
}

async function main() {
  const profile = path.join(work, 'faults-profile');
  fs.rmSync(profile, { recursive: true, force: true });
  const browser = await launch(profile);
  try {
    for (const c of FILE_CASES) console.log(await servedBadly(browser, c));
    for (const c of BROWSER_CASES) console.log(await browserLacks(browser, c));
    for (const c of STORAGE_CASES) console.log(await storageFails(browser, c));
    console.log(await secondTab(browser));
    console.log('page faults handled in Chromium');
  } catch (error) {
    console.error(`page faults: ${error.message}`);
    await browser.close();
    process.exit(1);
  }
  await browser.close();
}

await main();
