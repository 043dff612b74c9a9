// Frames a second of the autopilot's ride on an emulated phone: 844 x 390 CSS pixels at device
// pixel ratio 3, touch, WebGL 2 through SwiftShader. Run it on two cores as docs/performance.md
// does: taskset -c 0,1 node tests/web/phonebench.mjs (after scripts/web --build-only).
// The ride plays on the fixed step, so the clock's seconds times 60 are frames drawn.
import { serve, launch, open, clock_reaches } from "./support.mjs";

const server = await serve();
const browser = await launch();
try {
  const context = await browser.newContext({
    viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
  });
  const { page } = await open(browser, server.url, "?scene=Town&fixed=1&autopilot=1&seed=3&giveup=1000", { context });
  // The countdown, then 20 s of riding.
  await clock_reaches(page, 4);
  const from = await page.evaluate(() => Module.hoofshot.clock());
  const t0 = Date.now();
  await clock_reaches(page, from + 20, 600000);
  const fps = (20 * 60) / ((Date.now() - t0) / 1000);
  const size = await page.evaluate(() => [document.getElementById("canvas").width, document.getElementById("canvas").height]);
  console.log(`${fps.toFixed(1)} frames a second, the canvas ${size[0]} x ${size[1]} pixels`);
  await context.close();
} finally {
  await browser.close();
  server.close();
}
