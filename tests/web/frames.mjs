// Drawn frames of the page in Chromium (headless, SwiftShader's WebGL 2) on the emulated phone:
// the page starts on a given store (written into its save folder before main, as if IndexedDB
// had brought it), frames are timed in the shop, then the battle button is tapped and frames are
// timed in the battle for 6 s from 2 s after it, as bench_saved_frames times them natively.
// Each figure is the median time between animation frames, each of which runs one game frame
// (the game's frame counter must have moved as many). Prints one JSON line; leaves shop.png and
// battle.png in WORK_DIR.
// usage: node frames.mjs URL WORK_DIR STORE
import path from 'node:path';
import { Failure, ask, buttonAt, firstFrame, inFreshBrowser, pause, phoneTab, startOnStore, tap } from './browser.mjs';

const [url, work, store] = process.argv.slice(2);
const SHOP_MS = 8000;
const BATTLE_FROM_MS = 2000;
const BATTLE_MS = 6000;

const fighters = (state) => state.units.filter((u) => u.life > 0).length;

// Frames drawn over `ms`: the median and mean time between animation frames, how many there
// were, and how many frames the game counted meanwhile.
async function timeFrames(page, ms) {
  const before = await ask(page, 'state');
  const gaps = await page.evaluate((span) => new Promise((done) => {
    const times = [];
    const frame = (now) => {
      times.push(now);
      if (now - times[0] < span) requestAnimationFrame(frame); else done(times.slice(1).map((t, i) => t - times[i]));
    };
    requestAnimationFrame(frame);
  }), ms);
  const after = await ask(page, 'state');
  gaps.sort((a, b) => a - b);
  // Animation frames come on the display's beat (16.7 ms here), so the median is a whole number
  // of beats; the mean tells what lies between.
  const mean = gaps.reduce((sum, gap) => sum + gap, 0) / gaps.length;
  return { median_ms: Number(gaps[gaps.length >> 1].toFixed(1)), mean_ms: Number(mean.toFixed(1)), frames: gaps.length,
    game_frames: after.frame - before.frame, fighters_first: fighters(before), fighters_last: fighters(after),
    stage: after.stage };
}

async function waitFor(page, what, test, ms) {
  const until = Date.now() + ms;
  for (;;) {
    const state = await ask(page, 'state');
    if (test(state)) return state;
    if (Date.now() > until) throw new Failure(`no ${what}; last state ${JSON.stringify(state).slice(0, 300)}`);
    await pause(200);
  }
}

await inFreshBrowser(work, 'frames.mjs', async (browser, said) => {
  const page = await phoneTab(browser, said);
  const cdp = await page.createCDPSession();
  await startOnStore(page, store);
  await firstFrame(page, url);
  const full = (s) => s.stage === 'run' && s.units.filter((u) => u.side === 'player').length === 15 &&
    s.units.filter((u) => u.side === 'enemy').length === 15;
  await waitFor(page, '15 v 15 in the shop', full, 20000);
  const shop = await timeFrames(page, SHOP_MS);
  await page.screenshot({ path: path.join(work, 'shop.png') });

  const battle = await buttonAt(page, 'Battle');
  if (!battle) throw new Failure('no Battle button in the shop');
  await tap(cdp, battle);
  await waitFor(page, 'battle', (s) => s.stage === 'battle', 20000);
  await pause(BATTLE_FROM_MS);
  await page.screenshot({ path: path.join(work, 'battle.png') });
  const fight = await timeFrames(page, BATTLE_MS);
  if (shop.stage !== 'run' || fight.stage !== 'battle') throw new Failure('the frames were not of the shop and the battle');
  for (const timed of [shop, fight]) {
    // One game frame for each animation frame, give or take the ones at the ends.
    if (Math.abs(timed.game_frames - timed.frames) > 2) {
      throw new Failure(`${timed.frames} animation frames but ${timed.game_frames} game frames`);
    }
  }
  return JSON.stringify({ shop, battle: fight });
});
