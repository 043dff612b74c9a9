// What the page itself does around the game: the seed each launch draws, the console's levels,
// a bad address, a cancelled touch, sound in a hidden tab and the clock a dump reads.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { serve, launch, open, dump, until, clock_reaches } from "./support.mjs";

let server, browser;
before(async () => {
  server = await serve();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  server?.close();
});

const small = { width: 320, height: 180 };

test("each launch draws its own seed and logs it; ?seed= and ?fixed=1 keep theirs", async () => {
  const seeds = [];
  for (const query of ["?scene=Town", "?scene=Town", "?scene=Town&seed=77", "?scene=Town&fixed=1"]) {
    const { page, context } = await open(browser, server.url, query, small);
    const d = await dump(page);
    const logged = d.log.filter((l) => /^seed \d+ drawn at launch/.test(l.text)).map((l) => l.text.split(" ")[1]);
    seeds.push({ dumped: d.seed, logged });
    await context.close();
  }
  const [first, second, asked, fixed] = seeds;
  assert.deepEqual(first.logged, [first.dumped]);
  assert.deepEqual(second.logged, [second.dumped]);
  assert.notEqual(first.dumped, second.dumped);
  assert.deepEqual(asked, { dumped: "77", logged: [] });
  assert.deepEqual(fixed, { dumped: "1", logged: [] });
});

test("twenty fresh launches start the street in more than one place and pay more than one daily reward", async () => {
  const starts = new Set(), rewards = new Set();
  // A few at a time: each is a fresh browser profile, its progress empty.
  for (let round = 0; round < 5; ++round)
    await Promise.all(
      [0, 1, 2, 3].map(async () => {
        const town = await open(browser, server.url, "?scene=Town", small);
        const { player } = await dump(town.page);
        starts.add(`${player.x},${player.z}`);
        await town.context.close();

        const menu = await open(browser, server.url, "?scene=Menu", small);
        const before = (await dump(menu.page)).prefs.totalcoins;
        for (const line of ["click dailyrewardbutton", "click claimbutton"])
          assert.equal(await menu.page.evaluate((l) => Module.hoofshot.command(l), line), "");
        rewards.add((await dump(menu.page)).prefs.totalcoins - before);
        await menu.context.close();
      }),
    );
  assert.ok(starts.size >= 2, `every street started at ${[...starts]}`);
  assert.ok(rewards.size >= 2, `every daily reward paid ${[...rewards]}`);
});

test("the game's info lines reach the console as info, its errors as warnings", async () => {
  const context = await browser.newContext({ viewport: small });
  const page = await context.newPage();
  const lines = [];
  page.on("console", (m) => lines.push({ type: m.type(), text: m.text() }));
  await page.goto(server.url + "?scene=Town");
  await page.waitForFunction(() => window.hoofshotFirstFrame !== undefined);
  const info = lines.filter((l) => l.text.startsWith("info: "));
  assert.ok(info.length > 0, "no info line reached the console");
  assert.deepEqual([...new Set(info.map((l) => l.type))], ["info"]);
  await context.close();
});

test("a bad page parameter shows its error on the page", async () => {
  for (const [query, why] of [
    ["?seed=abc", /could not start: bad argument "--seed" abc/],
    ["?scene=Nowhere", /could not start: no scene named "Nowhere"/],
  ]) {
    const context = await browser.newContext({ viewport: small });
    const page = await context.newPage();
    await page.goto(server.url + query);
    await page.waitForFunction(() => /could not start/.test(document.getElementById("status").textContent));
    assert.match(await page.locator("#status").textContent(), why);
    await context.close();
  }
});

test("a cancelled touch presses nothing; the same touch ended presses the button", async () => {
  const { page, context } = await open(browser, server.url, "?scene=Menu&fixed=1");
  await until(page, (d) => d.promo.close, 30000);
  await page.mouse.click(((1920 - 24 - 55) * 2) / 3, ((24 + 55) * 2) / 3);  // its close button
  await until(page, (d) => !d.promo.card, 5000);
  const cdp = await context.newCDPSession(page);
  // UPGRADES, in canvas units of 1920 x 1080 drawn at 1280 x 720.
  const at = [{ x: (1443 * 2) / 3, y: (499 * 2) / 3, id: 1 }];
  const later = async () => {
    const t = (await dump(page)).t + 0.5;
    return until(page, (d) => d.t >= t, 10000);
  };
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: at });
  await cdp.send("Input.dispatchTouchEvent", { type: "touchCancel", touchPoints: [] });
  assert.ok(!(await later()).active.includes("UpgradePanel"), "the cancelled touch opened the upgrades");
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: at });
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await until(page, (d) => d.active.includes("UpgradePanel"), 5000);
  await context.close();
});

test("a hidden tab is silent in the menu, and sounds again when it is back", async () => {
  const { page, context } = await open(browser, server.url, "?scene=Menu&fixed=1");
  const states = () => page.evaluate(() => window.hoofshotAudio.map((c) => c.state));
  await page.touchscreen.tap(10, 10);
  await page.waitForFunction(() => window.hoofshotAudio.every((c) => c.state === "running"));
  const show = (hidden) =>
    page.evaluate((hidden) => {
      Object.defineProperty(document, "visibilityState", { value: hidden ? "hidden" : "visible", configurable: true });
      Object.defineProperty(document, "hidden", { value: hidden, configurable: true });
      document.dispatchEvent(new Event("visibilitychange"));
    }, hidden);
  await show(true);
  await page.waitForFunction(() => window.hoofshotAudio.every((c) => c.state === "suspended"));
  // A touch on a hidden page (a test's, or one the browser still delivers) does not wake it.
  await page.evaluate(() => window.dispatchEvent(new Event("touchend")));
  assert.ok((await states()).every((s) => s === "suspended"));
  await show(false);
  await page.waitForFunction(() => window.hoofshotAudio.every((c) => c.state === "running"));
  await context.close();
});

test("a dump's t in the page is the launch clock's seconds", async () => {
  const { page, context } = await open(browser, server.url, "?scene=Town", small);
  await clock_reaches(page, 1);
  const [t, clock] = await page.evaluate(() => [JSON.parse(Module.hoofshot.dump()).t, Module.hoofshot.clock()]);
  assert.equal(t, clock);
  await context.close();
});

test("the page's own controls keep inside the notch's safe area", async () => {
  const context = await browser.newContext({ viewport: { width: 844, height: 390 }, hasTouch: true, isMobile: true });
  // The notch on the left and the home bar below, as env(safe-area-inset-*) reports them.
  await context.addInitScript(() =>
    document.addEventListener("DOMContentLoaded", () => {
      document.documentElement.style.setProperty("--inset-left", "47px");
      document.documentElement.style.setProperty("--inset-bottom", "21px");
    }),
  );
  const { page } = await open(browser, server.url, "?scene=Town&fixed=1", { context });
  const box = await page.locator("#full").boundingBox();
  assert.ok(box.x >= 47, `the full-screen button starts at x = ${box.x}`);
  assert.ok(box.y + box.height <= 390 - 21, `the full-screen button ends at y = ${box.y + box.height}`);
  await context.close();
});

test("on a notched phone every tap target is a thumb's size and clear of the notch", async () => {
  for (const [scene, at] of [["Menu", 1.5], ["Town", 5]]) {
    const context = await browser.newContext({
      viewport: { width: 844, height: 390 },
      deviceScaleFactor: 3,
      hasTouch: true,
      isMobile: true,
    });
    // A notch on either side (the phone turned either way) and the home bar below.
    await context.addInitScript(() =>
      document.addEventListener("DOMContentLoaded", () => {
        for (const [side, px] of [["left", 47], ["right", 47], ["bottom", 21]])
          document.documentElement.style.setProperty(`--inset-${side}`, `${px}px`);
      }),
    );
    const { page } = await open(browser, server.url, `?scene=${scene}&fixed=1`, { context });
    await clock_reaches(page, at);
    const rects = await page.evaluate(() => JSON.parse(Module.hoofshot.dump()).rects);
    assert.ok(rects.length >= 2, `${scene}: ${JSON.stringify(rects)}`);
    for (const r of rects) {
      const what = `${scene}: ${r.name} at ${r.x}, ${r.y}, ${r.w} x ${r.h}`;
      assert.ok(r.w >= 44 && r.h >= 44, what);
      assert.ok(r.x >= 47 - 0.5 && r.x + r.w <= 844 - 47 + 0.5 && r.y >= 0 && r.y + r.h <= 390 - 21 + 0.5, what);
    }
    await context.close();
  }
});

test("the canvas draws at most 2 pixels a CSS pixel and a full-HD screen's pixels in all", async () => {
  for (const [width, height, deviceScaleFactor, drawn] of [
    [844, 390, 3, [1688, 780]],
    [1280, 720, 1, [1280, 720]],
    [1600, 900, 2, [1920, 1080]],
  ]) {
    const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor, hasTouch: true });
    const { page } = await open(browser, server.url, "?scene=Town&fixed=1", { context });
    const canvas = () => page.evaluate(() => [document.getElementById("canvas").width, document.getElementById("canvas").height]);
    assert.deepEqual(await canvas(), drawn, `${width} x ${height} at ${deviceScaleFactor}`);
    await context.close();
  }
});

test("frames that run long lower the canvas's pixels, down to one a CSS pixel", async () => {
  const context = await browser.newContext({ viewport: { width: 844, height: 390 }, deviceScaleFactor: 2, hasTouch: true });
  const { page } = await open(browser, server.url, "?scene=Town&fixed=1", { context });
  // Every animation frame takes 45 ms more, as on a slow phone.
  await page.evaluate(() => {
    const slow = () => {
      const until = performance.now() + 45;
      while (performance.now() < until);
      requestAnimationFrame(slow);
    };
    requestAnimationFrame(slow);
  });
  await page.waitForFunction(() => document.getElementById("canvas").width === 844, null, { timeout: 60000, polling: 500 });
  const d = await dump(page);
  assert.equal(d.scene, "Town");
  await context.close();
});

const phone = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
const overlaps = (a, b) => a.x < b.x + b.w && b.x < a.x + a.width && a.y < b.y + b.h && b.y < a.y + a.height;

test("on a phone a tap on the middle of a button's rectangle in the dump presses it", async () => {
  const context = await browser.newContext(phone);
  const { page } = await open(browser, server.url, "?scene=Menu&fixed=1", { context });
  const d = await until(page, (d) => d.promo.close, 30000);
  const press = async (name) => {
    const r = (await dump(page)).rects.find((r) => r.name === name);
    assert.ok(r, `${name} is not in the rects of ${JSON.stringify(d.rects.map((r) => r.name))}`);
    await page.touchscreen.tap(r.x + r.w / 2, r.y + r.h / 2);
  };
  await press("fullpromoclose");
  await until(page, (d) => !d.promo.card, 5000);
  await press("dailyrewardbutton");
  await until(page, (d) => d.active.includes("DailyRewardPanel"), 5000);
  await context.close();
});

test("the page's own controls lie over none of the buttons of the menu or of a ride", async () => {
  const context = await browser.newContext(phone);
  // The notice up, as in a second tab.
  await context.addInitScript(() => Object.defineProperty(Navigator.prototype, "locks", { get: () => undefined }));
  await open(browser, server.url, "?scene=Menu&fixed=1", { context });
  for (const [scene, ready] of [
    ["Menu", (d) => d.promo.index >= 0 && !d.promo.card && d.rects.length > 5],
    ["Town", (d) => d.run.speed > 1],
  ]) {
    const { page } = await open(browser, server.url, `?scene=${scene}&fixed=1`, { context });
    if (scene === "Menu") {
      const d = await until(page, (d) => d.promo.close, 30000);
      const close = d.rects.find((r) => r.name === "fullpromoclose");
      await page.touchscreen.tap(close.x + close.w / 2, close.y + close.h / 2);
    }
    const d = await until(page, ready, 30000);
    assert.equal(await page.locator("#notice").isVisible(), true);
    for (const id of ["#full", "#notice"]) {
      const box = await page.locator(id).boundingBox();
      for (const r of d.rects) assert.ok(!overlaps(box, r), `${scene}: ${id} lies over ${r.name}`);
    }
  }
  await context.close();
});

// Every screen a player can open on a notched phone: each widget inside the screen, inside the
// widget it is drawn on and on its panel's backdrop, unless it is marked to stand outside (or
// shows only its part inside a scroll view).
test("on a notched phone no widget of any screen stands outside the screen, its parent or its panel", async () => {
  const context = await browser.newContext(phone);
  await context.addInitScript(() =>
    document.addEventListener("DOMContentLoaded", () => {
      for (const [side, px] of [["left", 47], ["right", 47], ["bottom", 21]])
        document.documentElement.style.setProperty(`--inset-${side}`, `${px}px`);
    }),
  );
  const inside = (r, o) => r.x >= o.x - 0.5 && r.y >= o.y - 0.5 && r.x + r.w <= o.x + o.w + 0.5 && r.y + r.h <= o.y + o.h + 0.5;
  const screen = { x: 0, y: 0, w: 844, h: 390 };
  const strays = [];
  const check = async (page, shown, panel) => {
    const widgets = JSON.parse(await page.evaluate(() => Module.hoofshot.dump({ widgets: true }))).widgets;
    const byId = new Map(widgets.map((w) => [w.id, w]));
    const mine = widgets.filter((w) => w.name === panel || w.under.includes(panel));
    if (!mine.length) strays.push(`${shown}: nothing shown under ${panel}`);
    for (const w of mine) {
      const what = `${shown}: ${w.name} at ${w.x}, ${w.y}, ${w.w} x ${w.h}`;
      if (!inside(w, screen)) strays.push(`${what} leaves the screen`);
      if (w.outside || w.clipped) continue;
      for (const [holder, how] of [["parent", "outside"], ["backdrop", "off"]]) {
        const h = byId.get(w[holder]);
        if (h && !inside(w, h)) strays.push(`${what} ${how} ${h.name}`);
      }
    }
  };
  // Presses by name, then waits out the slides.
  const click = async (page, name) => {
    assert.equal(await page.evaluate((n) => Module.hoofshot.command("click " + n), name), "", name);
    await clock_reaches(page, (await page.evaluate(() => Module.hoofshot.clock())) + 0.8);
  };

  const menu = (await open(browser, server.url, "?scene=Menu&fixed=1", { context })).page;
  await until(menu, (d) => d.promo.close, 30000);
  await check(menu, "promotion card", "FullSizeAd");
  await click(menu, "fullpromoclose");
  // From the main menu: the presses that open a screen, its panel, the presses back.
  for (const [there, panel, back] of [
    [[], "MainMenuPanel", []],
    [["dailyrewardbutton"], "DailyRewardPanel", ["dailyclose"]],
    [["settingsbutton"], "SettingsPanel", ["settingsclose"]],
    [["exitbutton"], "ExitPanel", ["exitno"]],
    [["leaderboardbutton"], "gameservicesscreen", ["gameservicesclose"]],
    [["playbutton"], "HorseSelectionPanel", ["horsebackbutton"]],
    [["playbutton", "coat3", "BuyButton"], "NotEnoughCoins", ["NotEnoughCoinsok", "horsebackbutton"]],
    [["playbutton", "nextbutton"], "SceneSelectionPanel", ["scenebackbutton", "horsebackbutton"]],
    [["horseshopbutton"], "horseselection", ["horsebackbutton"]],
    [["horseshopbutton", "horselock3"], "horsecoinend", ["horsecoinendok", "horsebackbutton"]],
    [["bowshopbutton"], "bowselction", ["bowbackbutton"]],
    [["arrowshopbutton"], "arrowselection", ["arrowbackbutton"]],
    [["upgradesbutton"], "UpgradePanel", ["upgradebackbutton"]],
    [["upgradesbutton", "buymagnetbutton"], "coinsendpanel", ["coinsendpanelok", "upgradebackbutton"]],
  ]) {
    for (const name of there) await click(menu, name);
    await check(menu, panel, panel);
    for (const name of back) await click(menu, name);
  }

  const ride = (await open(browser, server.url, "?scene=Town&fixed=1", { context })).page;
  await check(ride, "countdown", "Canvas");
  await until(ride, (d) => d.run.speed > 1, 30000);
  await check(ride, "ride", "gameplay");
  await click(ride, "pausebutton");
  await check(ride, "pause", "pausepanel");
  await click(ride, "quitbutton");
  await check(ride, "quit question", "pausepanel");
  assert.deepEqual(strays, []);
  await context.close();
});
