// One replay, two builds: a ride recorded by the desktop build verifies on the browser build under
// node, and one recorded by the browser build verifies on the desktop build, line for line.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { root, site } from "./support.mjs";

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
