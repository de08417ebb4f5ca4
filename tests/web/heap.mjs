// The wasm heap of the page over levels of drawn autoplay in Chromium: the page's hook starts the
// bot of --autoplay (one level per animation frame, each of its frames drawn on a small canvas),
// and the heap in use (malloc's) and the heap's size are read every few levels. After the warm-up
// levels, the heap in use must not grow: no sample may exceed the warm one by more than
// MAX_GROWTH_PERCENT. With STORE the page starts on that store instead of an empty one.
// usage: node heap.mjs URL WORK_DIR LEVELS EVERY WARM_LEVEL [STORE]
import { Failure, ask, firstFrame, inFreshBrowser, pause, phoneTab, startOnStore } from './browser.mjs';

const [url, work, levelsText, everyText, warmText, store] = process.argv.slice(2);
const [levels, every, warm] = [levelsText, everyText, warmText].map(Number);
const MAX_GROWTH_PERCENT = 1;
// The longest frame the page plays: the bot's battles take a sixth of the frames.
const DT = 0.1;
// Answers of the hook, and what a frame may allocate between two readings of the heap.
const ANSWERS = 1000;
const ANSWERS_SLACK = 64 * 1024;
// A small canvas: the heap does not depend on the pixels, the frames come quicker.
const SMALL = { width: 180, height: 390, deviceScaleFactor: 1, isMobile: true, hasTouch: true };

// A level's frames are drawn in one task, which ANGLE remarks on.
const ANGLE_NOTE = /GL Driver Message \(OpenGL, Performance/;

await inFreshBrowser(work, 'heap.mjs', async (browser, said) => {
  const page = await phoneTab(browser, said, false, SMALL);
  if (store) await startOnStore(page, store);
  await firstFrame(page, url);
  // The hook's answers must not pile up in the page.
  const asked = await ask(page, 'heap');
  await page.evaluate((times) => { for (let i = 0; i < times; ++i) window.mergeBattle.command('state'); }, ANSWERS);
  const answered = await ask(page, 'heap');
  if (answered.in_use - asked.in_use > ANSWERS_SLACK) {
    throw new Failure(`${ANSWERS} answers of the hook took ${answered.in_use - asked.in_use} bytes of heap`);
  }
  await ask(page, `autoplay ${levels} ${DT}`);
  const begun = Date.now();
  const samples = [];
  for (let next = every; next <= levels;) {
    const heap = await ask(page, 'heap');
    if (heap.autoplayed >= next) {
      const sample = { level: heap.autoplayed, in_use: heap.in_use, heap_size: heap.heap_size,
        seconds: Math.round((Date.now() - begun) / 1000) };
      samples.push(sample);
      console.log(JSON.stringify(sample));
      next = heap.autoplayed - (heap.autoplayed % every) + every;
    } else if (heap.autoplay_left === 0) {
      throw new Failure(`the bot stopped after ${heap.autoplayed} levels (the console says why)`);
    } else {
      await pause(100);
    }
  }
  const from = samples.find((s) => s.level >= warm) || samples[samples.length - 1];
  const highest = Math.max(...samples.filter((s) => s.level >= from.level).map((s) => s.in_use));
  const last = samples[samples.length - 1];
  const growth = (100 * (highest - from.in_use)) / from.in_use;
  const state = await ask(page, 'state');
  const summary = `heap in use ${from.in_use} bytes after drawn level ${from.level}, ${last.in_use} after level ${last.level}, ` +
    `at most ${highest} (${growth.toFixed(2)} % over the warm level); heap size ${last.heap_size} bytes; ` +
    `game level ${state.level}, frame ${state.frame}`;
  if (growth > MAX_GROWTH_PERCENT) throw new Failure('the heap grows: ' + summary);
  return `heap flat over ${last.level} drawn levels in Chromium: ${summary}`;
}, ANGLE_NOTE);
