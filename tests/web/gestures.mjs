// What a gesture does in the page, in Debian's Chromium: before the first touch nothing sounds;
// after it the sounds the game plays reach a running AudioContext, the sound switch stops them
// and lets them through again; and a tap whose touchStart and touchEnd come back to back, inside
// one frame, still presses its button.
// usage: node gestures.mjs URL WORK_DIR   (CHROMIUM names the browser; default: on PATH)
import fs from 'node:fs';
import path from 'node:path';
import { Failure, PHONE, ask, firstFrame, launch, pause, phoneTab } from './browser.mjs';

const [url, work] = process.argv.slice(2);

const sound = (page) => page.evaluate(() => window.mergeBattle.sound);

async function waitUntil(what, test, ms) {
  const until = Date.now() + ms;
  for (;;) {
    const got = await test();
    if (got) return got;
    if (Date.now() > until) throw new Failure(what);
    await pause(100);
  }
}

async function element(page, name) {
  const found = (await ask(page, 'ui')).find((e) => e.name === name);
  if (!found) throw new Failure('no ' + name + ' on the screen');
  return { x: found.screen.x / PHONE.deviceScaleFactor, y: found.screen.y / PHONE.deviceScaleFactor };
}

// `held` ms between down and up; 0 sends both at once, as a quick finger inside one frame.
async function tap(cdp, point, held = 150) {
  const down = cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ ...point, id: 1 }] });
  if (held) {
    await down;
    await pause(held);
  }
  await Promise.all([down, cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] })]);
  await pause(100);
}

async function main() {
  const profile = path.join(work, 'gestures-profile');
  fs.rmSync(profile, { recursive: true, force: true });
  const browser = await launch(profile);
  const said = [];
  try {
    const page = await phoneTab(browser, said);
    const cdp = await page.createCDPSession();
    await firstFrame(page, url);
    await pause(500);
    const before = await sound(page);
    if (before.state !== 'none' || before.started !== 0) {
      throw new Failure('sound before the first touch: ' + JSON.stringify(before));
    }

    // A touch on the sky, off every button: the music starts in a context the touch allowed.
    await tap(cdp, { x: PHONE.width / 2, y: PHONE.height * 0.3 });
    const woke = await waitUntil('the first touch started no sound: ' + JSON.stringify(await sound(page)),
      async () => { const s = await sound(page); return s.state === 'running' && s.started > 0 && s; }, 5000);

    await tap(cdp, await element(page, 'Sound'));
    await pause(300);
    const muted = (await sound(page)).started;

    await tap(cdp, await element(page, 'Battle'), 0);
    await waitUntil('a quick tap on Battle did not press it', async () => (await ask(page, 'state')).stage === 'battle', 5000);
    // Blows and steps of the battle, all silent.
    await pause(4000);
    if ((await sound(page)).started !== muted) {
      throw new Failure(`muted, yet ${(await sound(page)).started - muted} sounds started`);
    }

    await tap(cdp, await element(page, 'Sound'));
    const back = await waitUntil('the sound switched on again started nothing',
      async () => { const s = await sound(page); return s.started > muted && s; }, 5000);
    if (said.length) throw new Failure('the console holds what the game did not write:\n  ' + said.join('\n  '));
    console.log(`gestures played in Chromium: ${woke.started} sound(s) after the first touch, none muted through ` +
      `4 s of battle pressed by a quick tap, ${back.started - muted} once switched on`);
  } catch (error) {
    console.error(`gestures: ${error.message}`);
    await browser.close();
    process.exit(1);
  }
  await browser.close();
}

await main();
