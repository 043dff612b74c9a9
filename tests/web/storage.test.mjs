// Saved progress in the browser when the browser will not keep it, or another tab already does.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { serve, launch, open, dump, clock_reaches } from "./support.mjs";

let server, browser;
before(async () => {
  server = await serve();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  server?.close();
});

// Counts the game's writes to localStorage, on every page of `context` from now on.
const countWrites = (context) =>
  context.addInitScript(() => {
    window.hoofshotWrites = 0;
    const set = Storage.prototype.setItem;
    Storage.prototype.setItem = function (k, v) {
      if (String(k).startsWith("hoofshot/")) ++window.hoofshotWrites;
      return set.call(this, k, v);
    };
  });

// Tabs agree through Web Locks where the page is a secure context, and on a channel where it is
// not (a plain-http address on the network, as a phone on the same network uses).
for (const [how, init] of [
  ["Web Locks", null],
  ["a channel, without Web Locks", () => Object.defineProperty(Navigator.prototype, "locks", { get: () => undefined })],
]) {
  test(`a second tab plays without writing and says why (${how})`, async () => {
    const context = await browser.newContext({ viewport: { width: 640, height: 360 } });
    if (init) await context.addInitScript(init);
    await countWrites(context);
    const first = await open(browser, server.url, "?scene=Town&fixed=1", { context });
    await clock_reaches(first.page, 1);
    assert.ok((await first.page.evaluate(() => window.hoofshotWrites)) > 0, "the first tab saved nothing");
    assert.equal(await first.page.locator("#notice").isVisible(), false);

    const second = await open(browser, server.url, "?scene=Town&fixed=1", { context });
    await clock_reaches(second.page, 1);
    assert.match(await second.page.locator("#notice").textContent(), /open in another tab/);
    assert.equal(await second.page.evaluate(() => window.hoofshotWrites), 0);
    // It still reads what the first tab saved.
    assert.deepEqual((await dump(second.page)).prefs, (await dump(first.page)).prefs);
    await context.close();
  });
}

test("storage the browser refuses is logged once, the page says so and the game plays on", async () => {
  const context = await browser.newContext({ viewport: { width: 640, height: 360 } });
  await context.addInitScript(() => {
    Storage.prototype.setItem = () => {
      throw new DOMException("full", "QuotaExceededError");
    };
  });
  const { page } = await open(browser, server.url, "?scene=Town&fixed=1", { context });
  await clock_reaches(page, 4);
  assert.match(await page.locator("#notice").textContent(), /will not be saved/);
  const d = await dump(page);
  assert.equal(d.log.filter((l) => l.text.includes("refused to store")).length, 1);
  assert.equal(d.labels.CountDownText, undefined);  // the countdown ran out: the ride is on
  assert.notEqual(d.prefs.totalcoins, undefined);  // what it cannot keep it holds for this page
  await context.close();
});

test("saved entries keep their type: an int, a string (line breaks and all), and what is neither", async () => {
  const context = await browser.newContext({ viewport: { width: 640, height: 360 } });
  await context.addInitScript(() => {
    if (sessionStorage.getItem("seeded")) return;
    sessionStorage.setItem("seeded", "1");
    localStorage.setItem("hoofshot/kept", "i:-77");
    localStorage.setItem("hoofshot/note", "s:i:12 is text");
    localStorage.setItem("hoofshot/lines", "s:two\nlines, 100% kept");
    localStorage.setItem("hoofshot/broken", "77");
    localStorage.setItem("someone else", "i:1");
  });
  const { page } = await open(browser, server.url, "?scene=Town&fixed=1", { context });
  await clock_reaches(page, 0.5);
  const d = await dump(page);
  assert.equal(d.prefs.kept, -77);
  assert.equal(d.prefs.note, "i:12 is text");
  assert.equal(d.prefs.lines, "two\nlines, 100% kept");
  assert.equal(d.prefs.broken, undefined);
  assert.equal(d.prefs["someone else"], undefined);
  assert.equal(d.log.filter((l) => l.text.includes('malformed entry "broken"')).length, 1);
  await context.close();
});

test("a group of writes the tab was cut off in is finished at the next load: the first-run defaults stay whole", async () => {
  const context = await browser.newContext({ viewport: { width: 640, height: 360 } });
  // The first tab dies two entries into the first group it writes out: from then on the browser
  // keeps nothing of it.
  await context.addInitScript(() => {
    if (localStorage.getItem("test:died")) return;
    const set = Storage.prototype.setItem;
    let written = -1;  // entries set since the group's list
    Storage.prototype.setItem = function (k, v) {
      if (k === "hoofshot:commit") written = 0;
      else if (written >= 0 && ++written > 2) {
        set.call(this, "test:died", "1");
        Storage.prototype.setItem = () => {
          throw new DOMException("gone", "InvalidStateError");
        };
        throw new DOMException("gone", "InvalidStateError");
      }
      return set.call(this, k, v);
    };
  });
  const first = await open(browser, server.url, "?scene=Town&fixed=1", { context });
  await clock_reaches(first.page, 0.5);
  const left = await first.page.evaluate(() => ({
    list: localStorage.getItem("hoofshot:commit") !== null,
    entries: Object.keys(localStorage).filter((k) => k.startsWith("hoofshot/")).length,
  }));
  assert.deepEqual(left, { list: true, entries: 2 });
  await first.page.close();

  const second = await open(browser, server.url, "?scene=Town&fixed=1", { context });
  await clock_reaches(second.page, 0.5);
  const { prefs } = await dump(second.page);
  const defaults = { magnetduration: 0, boosttime: 0, sheildtime: 0, isttime: 2, totalgems: 3, arrowbought: 0,
                     bowbought: 0, horsebought: 0, arrowselected: 0, bowselected: 0, showcap: 0 };
  for (const [key, value] of Object.entries(defaults)) assert.equal(prefs[key], value, key);
  assert.equal(await second.page.evaluate(() => localStorage.getItem("hoofshot:commit")), null);
  await context.close();
});

const withoutLocks = () => Object.defineProperty(Navigator.prototype, "locks", { get: () => undefined });
const command = (page, line) => page.evaluate((l) => Module.hoofshot.command(l), line);

test("two tabs opened together without Web Locks: exactly one writes, the other says why", async () => {
  for (let attempt = 0; attempt < 3; ++attempt) {
    const context = await browser.newContext({ viewport: { width: 320, height: 180 } });
    await context.addInitScript(withoutLocks);
    await countWrites(context);
    const tabs = await Promise.all([0, 1].map(() => open(browser, server.url, "?scene=Menu&fixed=1", { context })));
    await Promise.all(tabs.map((t) => clock_reaches(t.page, 1)));
    const seen = await Promise.all(
      tabs.map(async (t) => ({
        writes: (await t.page.evaluate(() => window.hoofshotWrites)) > 0,
        notice: await t.page.locator("#notice").isVisible(),
      })),
    );
    assert.deepEqual(seen.map((s) => s.writes).sort(), [false, true], `attempt ${attempt}`);
    for (const s of seen) assert.equal(s.notice, !s.writes);
    await context.close();
  }
});

test("a tab that finds another one named the writer stops writing at once and says why", async () => {
  const context = await browser.newContext({ viewport: { width: 320, height: 180 } });
  await context.addInitScript(withoutLocks);
  await countWrites(context);
  const { page } = await open(browser, server.url, "?scene=Menu&fixed=1", { context });
  await clock_reaches(page, 0.5);
  assert.equal(await command(page, "click Open_PopUpPanel SettingsPanel"), "");
  assert.equal(await command(page, "click soundswitch"), "");
  assert.equal((await dump(page)).prefs.sound, "off");
  assert.equal(await page.locator("#notice").isVisible(), false);
  // A tab that won an election this one was too frozen to hear.
  const before = await page.evaluate(() => {
    localStorage.setItem("hoofshot:writer", "1");
    return window.hoofshotWrites;
  });
  assert.equal(await command(page, "click soundswitch"), "");
  assert.equal(await page.evaluate(() => window.hoofshotWrites), before);
  assert.equal(await page.evaluate(() => localStorage.getItem("hoofshot/sound")), "s:off");
  assert.match(await page.locator("#notice").textContent(), /open in another tab/);
  await page.locator("#notice button").click();
  assert.equal(await page.locator("#notice").isVisible(), false);
  await context.close();
});

test("a full storage keeps a purchase whole or not at all", async () => {
  const context = await browser.newContext({ viewport: { width: 640, height: 360 } });
  await context.addInitScript(() => {
    if (sessionStorage.getItem("seeded")) return;
    sessionStorage.setItem("seeded", "1");
    localStorage.setItem("hoofshot/totalcoins", "i:5000");
  });
  const { page } = await open(browser, server.url, "?scene=Menu&fixed=1", { context });
  await clock_reaches(page, 0.5);
  // Filled to the last byte: a value of the same length still fits in place, a new key does not.
  await page.evaluate(() => {
    let n = 0;
    for (let size = 1 << 20; size >= 1; size >>= 1)
      for (;;)
        try {
          localStorage.setItem("test:fill" + n++, "x".repeat(size));
        } catch {
          break;
        }
  });
  for (const line of ["click clickonhorseselectionbutton", "click clickonbuyhorsebutton 1"])
    assert.equal(await command(page, line), "");
  const bought = (await dump(page)).prefs;
  assert.deepEqual([bought.totalcoins, bought.horse2], [4500, 1], "the purchase did not go through");
  assert.match(await page.locator("#notice").textContent(), /will not be saved/);

  await page.reload();
  await page.waitForFunction(() => window.hoofshotFirstFrame !== undefined);
  const kept = (await dump(page)).prefs;
  assert.deepEqual([kept.totalcoins, kept.horse2 ?? 0], [5000, 0]);
  await context.close();
});

test("clearing the site's storage while the game runs starts it over as a fresh install", async () => {
  const fresh = async (context) => {
    const { page } = await open(browser, server.url, "?scene=Menu&fixed=1", { context });
    await clock_reaches(page, 0.5);
    return page;
  };
  const first = await browser.newContext({ viewport: { width: 320, height: 180 } });
  const installed = (await dump(await fresh(first))).prefs;
  await first.close();

  for (const quiet of [false, true]) {
    const context = await browser.newContext({ viewport: { width: 320, height: 180 } });
    const page = await fresh(context);
    for (const line of ["click dailyrewardbutton", "click claimbutton"]) assert.equal(await command(page, line), "");
    assert.notEqual((await dump(page)).prefs.LastRewarded, undefined);
    const reloaded = page.waitForEvent("load");
    // The next write finds the storage cleared; with none, the page looks within a second.
    if (!quiet) assert.equal(await command(page, "click Open_PopUpPanel SettingsPanel"), "");
    await page.evaluate((quiet) => {
      localStorage.clear();
      if (!quiet && Module.hoofshot.command("click soundswitch")) throw new Error("no sound switch");
    }, quiet);
    await reloaded;
    await page.waitForFunction(() => window.hoofshotFirstFrame !== undefined);
    await clock_reaches(page, 0.5);
    assert.deepEqual((await dump(page)).prefs, installed, quiet ? "found by the page" : "found by a write");
    await context.close();
  }
});
