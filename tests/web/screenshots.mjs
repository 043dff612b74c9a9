// Pictures of the game on a phone for the README: node tests/web/screenshots.mjs (after
// scripts/web --build-only). A ride of the autopilot on the fixed step, portrait and landscape.
import path from "node:path";
import { serve, launch, open, clock_reaches, root } from "./support.mjs";

const phones = [
  { name: "web-phone-landscape.png", width: 844, height: 390 },
  { name: "web-phone-portrait.png", width: 390, height: 844 },
];
const server = await serve();
const browser = await launch();
try {
  for (const p of phones) {
    const context = await browser.newContext({
      viewport: { width: p.width, height: p.height }, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
    });
    const { page } = await open(browser, server.url, "?scene=Town&fixed=1&autopilot=1&seed=3&seconds=5.5", { context });
    await clock_reaches(page, 5.5);
    await page.screenshot({ path: path.join(root, "docs/screenshots", p.name) });
    await context.close();
  }
} finally {
  await browser.close();
  server.close();
}
