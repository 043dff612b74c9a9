// The game in Debian's Chromium, headless, WebGL 2 through SwiftShader: what a player on a phone
// or a desktop browser meets, read through the same dumps the headless tests read.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { serve, launch, open, dump, until, clock_reaches, headless } from "./support.mjs";

let server, browser;
before(async () => {
  server = await serve();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  server?.close();
});

const lane = (d) => d.rider.lane;

test("the page draws a first frame that is not blank, then the countdown", async () => {
  const { page, problems } = await open(browser, server.url, "?scene=Town&fixed=1&seed=3");
  const shot = await page.locator("#canvas").screenshot();
  // A blank canvas compresses to almost nothing; the street, houses and sky do not.
  assert.ok(shot.length > 20000, `the first frame is ${shot.length} bytes of PNG`);
  const d = await until(page, (d) => d.labels.CountDownText !== undefined);
  assert.match(d.labels.CountDownText, /^[123]$/);
  console.log(`first frame ${Math.round(await page.evaluate(() => window.hoofshotFirstFrame))} ms after navigation`);
  assert.deepEqual(problems, []);
  await page.context().close();
});

test("a touch swipe changes lane the moment it is long enough, and so do the keys", async () => {
  const { page } = await open(browser, server.url, "?scene=Town&fixed=1&seed=3");
  await until(page, (d) => d.run.speed > 1);  // the countdown is over and the rider runs
  const start = lane(await dump(page));
  // Playwright's touchscreen only taps: the protocol's touch events make a drag, never released.
  const cdp = await page.context().newCDPSession(page);
  const touch = (type, x) =>
    cdp.send("Input.dispatchTouchEvent", { type, touchPoints: type === "touchEnd" ? [] : [{ x, y: 400, id: 1 }] });
  await touch("touchStart", 700);
  for (const x of [650, 560, 470, 380]) await touch("touchMove", x);
  await until(page, (d) => lane(d) === start - 1, 5000);
  await touch("touchEnd");

  await page.keyboard.press("ArrowRight");
  await until(page, (d) => lane(d) === start, 5000);
  await page.keyboard.press("ArrowRight");
  await until(page, (d) => lane(d) === start + 1, 5000);
  await page.context().close();
});

test("hiding the tab or losing focus during a ride presses pause", async () => {
  const { page, context } = await open(browser, server.url, "?scene=Town&fixed=1&seed=3");
  await until(page, (d) => d.run.speed > 1);
  await page.evaluate(() => window.dispatchEvent(new Event("blur")));
  await until(page, (d) => d.active.includes("pausepanel"), 5000);
  await context.close();

  const second = await open(browser, server.url, "?scene=Town&fixed=1&seed=3");
  await until(second.page, (d) => d.run.speed > 1);
  await second.page.evaluate(() => {
    Object.defineProperty(document, "hidden", { value: true, configurable: true });
    Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
    document.dispatchEvent(new Event("visibilitychange"));
  });
  await until(second.page, (d) => d.active.includes("pausepanel"), 5000);
  await second.context.close();
});

test("an advert over a ride presses pause and the game stands still behind it until it closes", async () => {
  const { page } = await open(browser, server.url, "?scene=Town&fixed=1&seed=3");
  await until(page, (d) => d.run.speed > 1 && d.ads.initialized);
  // Away and back: the app-open advert comes up on the return.
  for (const line of ["app background", "app foreground"])
    assert.equal(await page.evaluate((l) => Module.hoofshot.command(l), line), "");
  const up = await until(page, (d) => d.ads.showing === "appopen", 5000);
  assert.ok(up.active.includes("pausepanel"));
  await clock_reaches(page, up.t + 1);
  const held = await dump(page);
  assert.equal(held.frame, up.frame);
  assert.equal(held.ads.showing, "appopen");
  assert.equal(await page.evaluate(() => Module.hoofshot.command("ad close")), "");
  await until(page, (d) => d.frame > up.frame && d.ads.showing === "", 5000);
  await page.context().close();
});

test("a ride to the final panel dumps what the same build dumps headless under node, and its coins stay", async () => {
  const seconds = 16;
  const ride = ["--scene", "Town", "--autopilot", "--seed", "3", "--give-up-at", "3", "--seconds", String(seconds)];
  const { page, context } = await open(browser, server.url, `?scene=Town&fixed=1&autopilot=1&seed=3&giveup=3&seconds=${seconds}`);
  const t0 = Date.now(), clock0 = await page.evaluate(() => Module.hoofshot.clock());
  await clock_reaches(page, seconds);
  // The fixed step is 1/60 s: clock and frames go together.
  console.log(`the autopilot's ride at 1280x720: ${((seconds - clock0) * 60 / ((Date.now() - t0) / 1000)).toFixed(1)} frames a second`);
  const inBrowser = await dump(page);
  assert.equal(inBrowser.labels.finalrestartlabel, "Again");
  // Where the buttons are drawn is the page's screen's; under node there is none.
  const { rects, ...rest } = inBrowser;
  assert.ok(rects.length > 0);
  const { rects: _, ...underNode } = headless([...ride, "--dump-at", String(seconds)]);
  assert.deepEqual(rest, underNode);

  assert.ok(inBrowser.prefs.totalcoins > 10, `coins after the ride: ${inBrowser.prefs.totalcoins}`);
  await page.reload();
  await page.waitForFunction(() => window.hoofshotFirstFrame !== undefined);
  assert.equal((await dump(page)).prefs.totalcoins, inBrowser.prefs.totalcoins);
  await context.close();
});

test("sound runs after the first tap", async () => {
  const { page, context } = await open(browser, server.url, "?scene=Town&fixed=1");
  const states = () => page.evaluate(() => window.hoofshotAudio.map((c) => c.state));
  assert.ok((await states()).length > 0, "the game opened no audio context");
  await page.touchscreen.tap(640, 360);
  await page.waitForFunction(() => window.hoofshotAudio.every((c) => c.state === "running"));
  await context.close();
});

test("a tap lands on what is drawn on top: the upgrades panel's blank space presses nothing beneath", async () => {
  const { page, context } = await open(browser, server.url, "?scene=Menu&fixed=1");
  // Canvas units to the page's pixels at 1280 x 720: two thirds.
  const tap = (x, y) => page.mouse.click((x * 2) / 3, (y * 2) / 3);
  await until(page, (d) => d.promo.close, 30000);  // the full-screen card and its close button
  await tap(1920 - 24 - 55, 24 + 55);
  await until(page, (d) => !d.promo.card, 5000);
  await tap(1443, 499);  // UPGRADES
  await until(page, (d) => d.active.includes("UpgradePanel"), 5000);
  await tap(1780, 200);  // the panel's blank space, over PLAY
  const later = (await dump(page)).t + 1;
  const d = await until(page, (d) => d.t >= later, 10000);
  assert.ok(d.active.includes("UpgradePanel"));
  assert.ok(!d.active.includes("HorseSelectionPanel"), "PLAY beneath the panel was pressed");
  await context.close();
});
