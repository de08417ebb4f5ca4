// The page end to end in Debian's Chromium (headless, software WebGL): an emulated phone plays the
// tutorial by touch events alone, then a reload and a browser restart on the same profile must
// bring back the level, the money and the board; the console must hold nothing the game did not
// write. It reads the game through window.mergeBattle.command and acts only through touch.
// The shop after the restart is drawn by the native game offscreen from a copy of the page's save,
// and the two pictures must agree within a small tolerance.
// usage: node tutorial.mjs URL WORK_DIR NATIVE_GAME COMPARE_GOLDEN
//   (CHROMIUM names the browser; default: on PATH)
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { Failure, PHONE, ask as askPage, firstFrame, launch, pause, phoneTab } from './browser.mjs';

const [url, work, nativeGame, compareGolden] = process.argv.slice(2);
const BATTLE_MS = 240000;

const unexpected = [];
const timings = {};
let doing = 'starting';

async function open(profile) {
  const browser = await launch(profile);
  const page = await phoneTab(browser, unexpected);
  const touch = await page.createCDPSession();
  return { browser, page, touch };
}

async function load(session) {
  doing = 'loading the page';
  return firstFrame(session.page, url);
}

const ask = (session, line) => askPage(session.page, line);

// Screen pixels of the game are CSS pixels times the pixel ratio.
const css = (point) => ({ x: point.x / PHONE.deviceScaleFactor, y: point.y / PHONE.deviceScaleFactor });

async function touch(session, type, point) {
  await session.touch.send('Input.dispatchTouchEvent',
    { type, touchPoints: point ? [{ ...css(point), id: 1 }] : [] });
}

// Held over a few frames, as a finger is (gestures.mjs taps inside one frame).
async function tap(session, point) {
  await touch(session, 'touchStart', point);
  await pause(150);
  await touch(session, 'touchEnd', null);
  await pause(100);
}

async function drag(session, from, to) {
  await touch(session, 'touchStart', from);
  await pause(150);
  for (let step = 1; step <= 10; ++step) {
    const t = step / 10;
    await touch(session, 'touchMove', { x: from.x + (to.x - from.x) * t, y: from.y + (to.y - from.y) * t });
    await pause(50);
  }
  await pause(150);
  await touch(session, 'touchEnd', null);
  await pause(100);
}

async function button(session, name) {
  const found = (await ask(session, 'ui')).find((e) => e.name === name && e.kind === 'button');
  return found ? { x: found.screen.x, y: found.screen.y } : null;
}

async function waitFor(session, what, test, ms) {
  doing = 'waiting for ' + what;
  const until = Date.now() + ms;
  for (;;) {
    const state = await ask(session, 'state');
    if (test(state)) return state;
    if (Date.now() > until) throw new Failure('gave up; last state ' + JSON.stringify(state));
    await pause(200);
  }
}

async function press(session, name) {
  doing = 'looking for the button ' + name;
  let point = null;
  for (let tries = 0; tries < 50 && !point; ++tries) {
    point = await button(session, name);
    if (!point) await pause(200);
  }
  if (!point) throw new Failure('no button ' + name);
  doing = 'pressing ' + name;
  await tap(session, point);
}

const player = (state, x, z) => state.units.find((u) => u.side === 'player' && u.x === x && u.z === z);
const stage = (...names) => (state) => names.includes(state.stage);

async function dragCells(session, from, to) {
  const grab = (await ask(session, `cell ${from[0]} ${from[1]}`)).grab;
  const drop = (await ask(session, `cell ${to[0]} ${to[1]}`)).drop;
  doing = `dragging from cell ${from} to cell ${to}`;
  await drag(session, { x: grab[0], y: grab[1] }, { x: drop[0], y: drop[1] });
}

async function playTutorial(session) {
  const first = await ask(session, 'state');
  if (first.tutor !== 0 || first.level !== 0) throw new Failure('an empty storage should start at step 0 of level 0');
  await press(session, 'Battle');
  const lost = await waitFor(session, 'the first battle to end', stage('fail', 'win'), BATTLE_MS);
  if (lost.stage !== 'fail') throw new Failure('the tutorial\u2019s first battle should be lost');
  await press(session, 'Fail Close');
  await waitFor(session, 'tutorial step 1', (s) => s.tutor >= 1 && s.stage === 'run', 20000);
  await press(session, 'Buy Tutorial');
  await waitFor(session, 'fighters at (2, 2) and (3, 2)', (s) => s.tutor >= 2 && player(s, 2, 2) && player(s, 3, 2), 20000);
  await dragCells(session, [2, 2], [3, 2]);
  await waitFor(session, 'the merged fighter at (3, 2)', (s) => (player(s, 3, 2) || {}).level === 1 && !player(s, 2, 2), 20000);
  await press(session, 'Card Close');
  await waitFor(session, 'tutorial step 3', (s) => s.tutor >= 3, 20000);
  await pause(600);
  while (await button(session, 'Card Close')) {
    await press(session, 'Card Close');
    await pause(600);
  }
  await dragCells(session, [3, 2], [2, 0]);
  await waitFor(session, 'the fighter moved to (2, 0)', (s) => s.tutor >= 4 && player(s, 2, 0), 20000);
  await press(session, 'Battle');
  await waitFor(session, 'the second battle to start', stage('battle'), 20000);
  timings.battle = await frameMs(session, 2000);
  const won = await waitFor(session, 'the second battle to end', stage('fail', 'win'), BATTLE_MS);
  if (won.stage !== 'win') throw new Failure('the second battle should be won');
  await press(session, 'Win Close');
  return waitFor(session, 'step 5 on level 1', (s) => s.tutor === 5 && s.level >= 1 && s.stage === 'run', 30000);
}

// Milliseconds per drawn frame over `ms` of play.
async function frameMs(session, ms) {
  const first = await ask(session, 'state');
  const begun = Date.now();
  await pause(ms);
  const last = await ask(session, 'state');
  return (Date.now() - begun) / Math.max(1, last.frame - first.frame);
}

// What must come back from storage.
const kept = (state) => JSON.stringify({ level: state.level, money: state.money, tutor: state.tutor,
  board: state.units.filter((u) => u.side === 'player').map((u) => [u.x, u.z, u.type, u.level]) });

async function settled(session) {
  doing = 'waiting for the store to reach IndexedDB';
  await pause(300);
  await session.page.waitForFunction(() => window.mergeBattle.flushes > 0 && !window.mergeBattle.saving,
    { timeout: 20000 });
}

// The shop as the page draws it beside the native offscreen game's drawing of the same save at
// the same pixel size; returns the comparison's line.
async function sameShopAsNative(session) {
  doing = 'comparing the shop with the native game';
  const browserShot = path.join(work, 'shop-browser.png');
  const nativeShot = path.join(work, 'shop-native.png');
  const store = path.join(work, 'shop.db');
  await session.page.screenshot({ path: browserShot });
  const bytes = await session.page.evaluate(() => {
    const file = window.Module.FS.readFile('/save/prefs.db');
    let text = '';
    for (let at = 0; at < file.length; at += 8192) text += String.fromCharCode(...file.subarray(at, at + 8192));
    return btoa(text);
  });
  for (const file of [store, store + '-journal', nativeShot]) fs.rmSync(file, { force: true });
  fs.writeFileSync(store, Buffer.from(bytes, 'base64'));
  const pixels = `${PHONE.width * PHONE.deviceScaleFactor}x${PHONE.height * PHONE.deviceScaleFactor}`;
  const drawn = spawnSync(nativeGame, ['--offscreen', '--script', '-', '--prefs', store, '--screen', pixels],
    { input: `frames 30\nshot ${nativeShot}\n`, encoding: 'utf8' });
  if (drawn.status !== 0) throw new Failure('the native game did not draw the shop: ' + drawn.stderr);
  // The fighters' idle sway runs on each side's own clock, so a few more pixels may differ than
  // between two native drawings.
  const compared = spawnSync(compareGolden, [nativeShot, browserShot, '0.5'], { encoding: 'utf8' });
  const said = (compared.stdout + compared.stderr).trim();
  if (compared.status !== 0) throw new Failure('the shop differs from the native one: ' + said);
  return said.split('\n')[0];
}

async function main() {
  const profile = path.join(work, 'profile');
  fs.rmSync(profile, { recursive: true, force: true });
  let session = await open(profile);
  try {
    const cold = await load(session);
    const played = await playTutorial(session);
    await settled(session);
    const saving = await session.page.evaluate(() => ({ flushes: window.mergeBattle.flushes,
      longest: window.mergeBattle.longestFlushMs }));
    const expected = kept(played);

    const warm = await load(session);
    const reloaded = kept(await ask(session, 'state'));
    if (reloaded !== expected) throw new Failure('after a reload ' + reloaded + ' instead of ' + expected);

    doing = 'restarting the browser';
    await session.browser.close();
    session = await open(profile);
    await load(session);
    const restarted = kept(await ask(session, 'state'));
    if (restarted !== expected) throw new Failure('after a browser restart ' + restarted + ' instead of ' + expected);
    timings.shop = await frameMs(session, 2000);
    const shop = await sameShopAsNative(session);

    if (unexpected.length) throw new Failure('the console holds what the game did not write:\n  ' + unexpected.join('\n  '));
    console.log(`tutorial played in Chromium by touch; kept ${expected}; first frame ${cold.toFixed(0)} ms cold, ${warm.toFixed(0)} ms warm; ` +
      `${saving.flushes} copies to IndexedDB, the longest ${saving.longest.toFixed(0)} ms; ` +
      `a frame takes ${timings.shop.toFixed(1)} ms in the shop, ${timings.battle.toFixed(1)} ms in the tutorial's battle; ` +
      `the shop beside the native one: ${shop}`);
  } catch (error) {
    try { await session.page.screenshot({ path: path.join(work, 'failed.png') }); } catch (ignored) { /* gone */ }
    console.error(`browser tutorial failed while ${doing}: ${error.message}`);
    if (unexpected.length) console.error('console:\n  ' + unexpected.join('\n  '));
    await session.browser.close();
    process.exit(1);
  }
  await session.browser.close();
}

await main();
