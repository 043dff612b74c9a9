// One replay, two builds: a ride recorded by the desktop build verifies on the browser build under
// node, and one recorded by the browser build verifies on the desktop build, line for line; a ride
// in the page, on its touches and measured frame times, verifies on both.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, existsSync, writeFileSync, readdirSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { root, site, serve, launch, open, until } from "./support.mjs";

const native = process.env.HOOFSHOT_NATIVE || path.join(root, "build/debug-asan/hoofshot");
const ride = ["--scene", "Town", "--autopilot", "--give-up-at", "20", "--seconds", "40"];

function desktop(args) {
  const r = spawnSync(native, args, { encoding: "utf8", env: { ...process.env, ASAN_OPTIONS: "detect_leaks=0" } });
  return { code: r.status, out: r.stdout };
}

function browser(args) {
  const r = spawnSync("node", [path.join(site, "headless.cjs"), ...args], { cwd: site, encoding: "utf8" });
  return { code: r.status, out: r.stdout };
}

test("a replay of either build verifies on both, with the same line", { skip: !existsSync(native) && "no desktop build" }, () => {
  const dir = mkdtempSync(path.join(tmpdir(), "hoofshot-replays-"));
  try {
    assert.equal(desktop(["--build-id"]).out, browser(["--build-id"]).out);
    assert.equal(desktop(["--headless", "--prefs", path.join(dir, "desktop", "prefs.sqlite3"), ...ride]).code, 0);
    assert.equal(browser([...ride, "--keep-replays", path.join(dir, "browser")]).code, 0);
    for (const file of [path.join(dir, "desktop", "replays", "last.hsr"), path.join(dir, "browser", "last.hsr")]) {
      const here = desktop(["--verify", file]), there = browser(["--verify", file]);
      assert.match(here.out, /^verify: agree score=(\d+)\/\1 units=(\d+)\/\2 coins=(\d+)\/\3\n$/, file);
      assert.equal(here.code, 0);
      assert.deepEqual(there, here, file);
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

test("a ride in the page, swiped by touch and left from the pause panel, verifies on both", { skip: !existsSync(native) && "no desktop build" }, async () => {
  const server = await serve();
  const chromium = await launch();
  const dir = mkdtempSync(path.join(tmpdir(), "hoofshot-replays-"));
  try {
    const { page } = await open(chromium, server.url, "?scene=Town&seed=4");
    await until(page, (d) => d.run.speed > 1);
    const cdp = await page.context().newCDPSession(page);
    const touch = (type, x) =>
      cdp.send("Input.dispatchTouchEvent", { type, touchPoints: type === "touchEnd" ? [] : [{ x, y: 400, id: 1 }] });
    await touch("touchStart", 700);
    for (const x of [650, 560, 470, 380]) await touch("touchMove", x);
    await touch("touchEnd");
    await page.keyboard.press("ArrowRight");
    await page.waitForTimeout(700);
    await page.keyboard.press("Escape");
    // The pause panel's Menu button, once the panel is up; then the interstitial on the way out.
    const command = (line) => page.evaluate((l) => Module.hoofshot.command(l), line);
    for (let i = 0; i < 50 && (await command("click menubutton")) !== ""; ++i) await page.waitForTimeout(100);
    await until(page, (d) => {
      if (d.scene === "Menu") return true;
      command("ad close");
      return false;
    }, 15000);
    const bytes = await page.evaluate(() => Array.from(Module.hoofshot.replay("last.hsr") || []));
    assert.ok(bytes.length > 100, `the page kept ${bytes.length} bytes`);
    const file = path.join(dir, "page.hsr");
    writeFileSync(file, Buffer.from(bytes));
    const here = desktop(["--verify", file]);
    assert.match(here.out, /^verify: agree score=(\d+)\/\1 units=(\d+)\/\2 coins=(\d+)\/\3\n$/);
    assert.deepEqual(browser(["--verify", file]), here);
    await page.context().close();
  } finally {
    await chromium.close();
    server.close();
    rmSync(dir, { recursive: true, force: true });
  }
});

// A ride in a desktop window (under Xvfb), on the frame times the window measured.
const xvfb = spawnSync("sh", ["-c", "command -v xvfb-run"]).status === 0;
test("a window ride verifies on both builds", { skip: (!existsSync(native) && "no desktop build") || (!xvfb && "no xvfb-run") }, () => {
  const dir = mkdtempSync(path.join(tmpdir(), "hoofshot-replays-"));
  try {
    const r = spawnSync("xvfb-run", ["-a", "-s", "-screen 0 1280x720x24", native, "--prefs", path.join(dir, "prefs.sqlite3"),
                                     "--scene", "Town", "--autopilot", "--give-up-at", "3", "--seconds", "16", "--size", "640x360"],
                        { encoding: "utf8", env: { ...process.env, ASAN_OPTIONS: "detect_leaks=0", LIBGL_ALWAYS_SOFTWARE: "1" } });
    assert.equal(r.status, 0, r.stderr);
    const file = path.join(dir, "replays", "last.hsr");
    const here = desktop(["--verify", file]);
    assert.match(here.out, /^verify: agree score=(\d+)\/\1 units=(\d+)\/\2 coins=(\d+)\/\3\n$/);
    assert.deepEqual(browser(["--verify", file]), here);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

// The C++ suite's window rides, on real SDL mouse, key and focus events under Xvfb, keep their
// replays beside the desktop binary (scripts/test runs that suite first).
const windowRides = path.join(path.dirname(native), "window-rides");
const kept = existsSync(windowRides) ? readdirSync(windowRides).filter((f) => f.endsWith(".hsr")) : [];
test("the desktop's window rides on real SDL input verify on the browser build too", { skip: kept.length === 0 && "no window rides kept: run ctest first" }, () => {
  for (const name of kept) {
    const file = path.join(windowRides, name);
    const here = desktop(["--verify", file]);
    if (here.out.startsWith("verify: refused reason=build")) continue;  // kept by an older build
    assert.match(here.out, /^verify: agree score=(\d+)\/\1 units=(\d+)\/\2 coins=(-?\d+)\/\3\n$/, name);
    assert.deepEqual(browser(["--verify", file]), here, name);
  }
});

// The page's replays in its own storage: base64 under "hoofshot-replay-<name>".
const stored = (page, name) => page.evaluate((n) => localStorage.getItem("hoofshot-replay-" + n), name);
const command = (page, line) => page.evaluate((l) => Module.hoofshot.command(l), line);
const ridesToItsEnd = "?scene=Town&fixed=1&autopilot=1&seed=3&giveup=3";

test("the page keeps its replays across a reload, and watches them", { skip: !existsSync(native) && "no desktop build" }, async () => {
  const server = await serve();
  const chromium = await launch();
  const dir = mkdtempSync(path.join(tmpdir(), "hoofshot-replays-"));
  try {
    const { page, context } = await open(chromium, server.url, ridesToItsEnd);
    await until(page, (d) => "finalwatch" in d.buttons, 60000);
    // The recorder sees the final panel with the rider's next tenth of a second.
    await page.waitForFunction(() => localStorage.getItem("hoofshot-replay-last.hsr") !== null);
    const last = await stored(page, "last.hsr");
    assert.ok(last, "the page stored no replay");
    assert.equal(await stored(page, "best.hsr"), last, "a first run's game over writes the best distance");
    const file = path.join(dir, "page.hsr");
    writeFileSync(file, Buffer.from(last, "base64"));
    const here = desktop(["--verify", file]);
    assert.match(here.out, /^verify: agree score=(\d+)\/\1 units=(\d+)\/\2 coins=(\d+)\/\3\n$/);
    assert.deepEqual(browser(["--verify", file]), here);
    // The run just ended plays in front of the game.
    assert.equal(await command(page, "click finalwatch"), "");
    await page.waitForTimeout(300);
    assert.equal(await command(page, "watch x2"), "");
    assert.equal(await command(page, "watch back"), "");

    // A new page of the same site finds the best run in the menu, and plays it.
    await page.close();
    const again = await open(chromium, server.url, "?fixed=1", { context });
    const menu = await until(again.page, (d) => d.scene === "Menu" && d.t > 0.5);
    assert.ok("bestrunbutton" in menu.buttons, "BEST RUN is not offered");
    assert.equal(await stored(again.page, "best.hsr"), last);
    assert.equal(await command(again.page, "click bestrunbutton"), "");
    await again.page.waitForTimeout(300);
    assert.equal(await command(again.page, "watch pause"), "", "no replay plays");
    await context.close();
  } finally {
    await chromium.close();
    server.close();
    rmSync(dir, { recursive: true, force: true });
  }
});

test("a storage that refuses a replay costs that replay only: logged, the progress kept, watched on this page", async () => {
  const server = await serve();
  const chromium = await launch();
  try {
    const context = await chromium.newContext({ viewport: { width: 640, height: 360 }, hasTouch: true });
    await context.addInitScript(() => {
      const set = Storage.prototype.setItem;
      Storage.prototype.setItem = function (k, v) {
        if (String(k).startsWith("hoofshot-replay-")) throw new DOMException("full", "QuotaExceededError");
        return set.call(this, k, v);
      };
    });
    const { page } = await open(chromium, server.url, ridesToItsEnd, { context });
    // Each dump takes the log lines since the one before: the refusal may come with the final panel.
    const refused = [];
    await until(page, (d) => {
      refused.push(...d.log.filter((l) => l.text.includes("the page's storage refused")));
      return "finalwatch" in d.buttons && refused.length > 0;
    }, 60000);
    assert.equal(await stored(page, "last.hsr"), null);
    assert.equal(refused.filter((l) => l.text.includes("the page's storage refused last.hsr")).length, 1);
    assert.ok(await page.evaluate(() => localStorage.getItem("hoofshot/heighestscore")), "the progress was not saved");
    assert.equal(await page.locator("#notice").isVisible(), false);
    assert.equal(await command(page, "click finalwatch"), "");
    await page.waitForTimeout(300);
    assert.equal(await command(page, "watch back"), "");
    await context.close();
  } finally {
    await chromium.close();
    server.close();
  }
});

// What a damaged stored replay does: it is reported, dropped from the page's storage, and the
// menu offers no BEST RUN; the game plays on.
test("a damaged stored replay is reported and dropped, and the game plays on", async () => {
  const server = await serve();
  const chromium = await launch();
  try {
    for (const [what, text, said] of [
      ["not base64", "not base64!", "the page's stored best.hsr is damaged"],
      ["not a replay", Buffer.from("HSRP not a replay").toString("base64"), "best.hsr is damaged (version)"],
    ]) {
      const context = await chromium.newContext({ viewport: { width: 640, height: 360 } });
      await context.addInitScript((t) => {
        if (sessionStorage.getItem("seeded")) return;
        sessionStorage.setItem("seeded", "1");
        localStorage.setItem("hoofshot-replay-best.hsr", t);
      }, text);
      const { page, problems } = await open(chromium, server.url, "?fixed=1", { context });
      const d = await until(page, (d) => d.scene === "Menu");
      assert.ok(d.log.some((l) => l.text.includes(said)), `${what}: ${JSON.stringify(d.log)}`);
      assert.equal(await stored(page, "best.hsr"), null, what);
      assert.ok(!("bestrunbutton" in d.buttons), what);
      assert.deepEqual(problems, [], what);
      await context.close();
    }
  } finally {
    await chromium.close();
    server.close();
  }
});
