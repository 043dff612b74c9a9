// One replay, two builds: a ride recorded by the desktop build verifies on the browser build under
// node, and one recorded by the browser build verifies on the desktop build, line for line; a ride
// in the page, on its touches and measured frame times, verifies on both.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, existsSync, writeFileSync } from "node:fs";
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
