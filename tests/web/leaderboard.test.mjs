// One leaderboard for the page and the desktop: hoofshot-server serves the browser build, the
// page finds the server on its own origin, and a page's ride and a headless desktop ride, each
// proven by the desktop build's --verify, show on both leaderboard screens.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, existsSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { root, site, launch, open, until } from "./support.mjs";

const built = process.env.HOOFSHOT_NATIVE_DIR || path.join(root, "build/debug-asan");
const native = path.join(built, "hoofshot");
const serverBinary = path.join(built, "hoofshot-server");
const env = { ...process.env, ASAN_OPTIONS: "detect_leaks=0" };

// hoofshot-server on a free loopback port (or `port`, for a server back where it was), serving
// build/web and verifying with the desktop build; stop() resolves once it has gone.
async function startServer(dir, port = 0) {
  const child = spawn(serverBinary, ["--port", String(port), "--database", path.join(dir, "leaderboard.db"), "--web", site,
                                     "--verifier", native, "--workers", "2", "--scratch", path.join(dir, "scratch")],
                      { env, stdio: ["ignore", "pipe", "ignore"] });
  const url = await new Promise((ok, fail) => {
    let out = "";
    child.stdout.on("data", (d) => {
      out += d;
      const m = out.match(/listening on (http:\/\/[^\s]+)/);
      if (m) ok(m[1] + "/");
    });
    child.on("exit", (code) => fail(new Error(`hoofshot-server stopped (${code})`)));
  });
  const gone = new Promise((ok) => child.on("exit", ok));
  return { url, stop: () => { child.kill("SIGTERM"); return gone; } };
}

function desktop(args) {
  const r = spawnSync(native, ["--headless", ...args], { env, encoding: "utf8" });
  return r.stdout + r.stderr;
}

// The desktop's leaderboard screen, opened from the menu of a headless run.
function desktopLabels(dir, url) {
  writeFileSync(path.join(dir, "lb.txt"), "1 click leaderboardbutton\n2 dump\n");
  const out = desktop(["--scene", "Menu", "--seconds", "3", "--prefs", path.join(dir, "prefs.sqlite3"),
                       "--services-url", url.replace(/\/$/, ""), "--input", path.join(dir, "lb.txt")]);
  const dumps = out.split("\n").filter((l) => l.startsWith("{")).map((l) => JSON.parse(l));
  return dumps.length ? dumps[dumps.length - 1].labels : {};
}

// The verified top, asked as the desktop's install.
async function top(url, dir, account = readFileSync(path.join(dir, "leaderboard-account"), "utf8")) {
  const [player, secret] = account.trim().split(":");
  const r = await fetch(url + "v1/leaderboard?n=10", { headers: { Authorization: `Bearer ${player}:${secret}` } });
  return (await r.json()).entries;
}

test("a page and a desktop game on one server see each other's verified scores",
     { skip: !(existsSync(native) && existsSync(serverBinary)) && "no desktop build" }, async () => {
  const dir = mkdtempSync(path.join(tmpdir(), "hoofshot-shared-"));
  const server = await startServer(dir);
  const chromium = await launch();
  try {
    const ride = desktop(["--scene", "Town", "--autopilot", "--give-up-at", "3", "--seconds", "18",
                          "--prefs", path.join(dir, "prefs.sqlite3"), "--services-url", server.url.replace(/\/$/, "")]);
    const desktopScore = Number(ride.match(/played: score (\d+),/)[1]);

    const { page, context } = await open(chromium, server.url, "?scene=Town&autopilot=1&giveup=8&fixed=1");
    const ended = await until(page, (d) => d.labels && d.labels.finaltitle !== undefined, 90000);
    const pageScore = ended.run.score;
    assert.ok(pageScore > 0 && pageScore !== desktopScore, `page ${pageScore}, desktop ${desktopScore}`);
    let entries = [];
    for (let i = 0; i < 600 && entries.length < 2; ++i) {
      entries = await top(server.url, dir);
      if (entries.length < 2) await page.waitForTimeout(100);
    }
    assert.deepEqual(entries.map((e) => e.score), [desktopScore, pageScore].sort((a, b) => b - a));
    const account = await page.evaluate(() => localStorage.getItem("hoofshot-leaderboard-account"));
    assert.match(account || "", /^[0-9a-f]{16}:[0-9a-f]{64}$/, "the page keeps its install in its own storage");
    const secret = account.split(":")[1];
    const inProgress = await page.evaluate((x) => Object.keys(localStorage).some((k) =>
      k.startsWith("hoofshot/") && localStorage.getItem(k).includes(x)), secret);
    assert.ok(!inProgress, "the secret stays out of the saved progress");

    // The page's leaderboard screen, from its menu: both scores and its own rank.
    await page.goto(server.url + "?scene=Menu");
    await page.waitForFunction(() => window.hoofshotFirstFrame !== undefined, null, { timeout: 30000 });
    await page.evaluate(() => Module.hoofshot.command("click leaderboardbutton"));
    const shown = await until(page, (d) => d.labels && /^Your rank/.test(d.labels.lbstatus || ""), 20000);
    const pageRank = pageScore > desktopScore ? 1 : 2;
    assert.equal(shown.labels.lbstatus, `Your rank: ${pageRank}`);
    assert.deepEqual([shown.labels.lbscore1, shown.labels.lbscore2], entries.map((e) => String(e.score)));

    const there = desktopLabels(dir, server.url);
    assert.equal(there.lbstatus, `Your rank: ${3 - pageRank}`);
    assert.deepEqual([there.lbscore1, there.lbscore2], entries.map((e) => String(e.score)));
    await context.close();
  } finally {
    await chromium.close();
    server.stop();
    rmSync(dir, { recursive: true, force: true });
  }
});

// Resolves once the page's worker keeps the build, so a launch with the server gone still starts.
async function installed(page) {
  for (const start = Date.now(); Date.now() - start < 60000; await page.waitForTimeout(200))
    if (await page.evaluate(async () => navigator.serviceWorker.controller !== null && (await caches.keys()).length > 0))
      return;
  throw new Error("the worker never kept the build");
}

// The page's leaderboard screen, opened from its menu at a fresh launch, once `shown` holds.
async function pageLeaderboard(page, url, shown) {
  await page.evaluate(() => delete window.hoofshotFirstFrame);
  await page.goto(url + "?scene=Menu");
  await page.waitForFunction(() => window.hoofshotFirstFrame !== undefined, null, { timeout: 60000 });
  await page.evaluate(() => Module.hoofshot.command("click leaderboardbutton"));
  return (await until(page, (d) => d.labels && shown(d.labels), 30000)).labels;
}

test("with its server gone the page says offline over its last list and sends its best once the server is back",
     { skip: !(existsSync(native) && existsSync(serverBinary)) && "no desktop build" }, async () => {
  const dir = mkdtempSync(path.join(tmpdir(), "hoofshot-offline-"));
  let server = await startServer(dir);
  const chromium = await launch();
  try {
    const ride = desktop(["--scene", "Town", "--autopilot", "--give-up-at", "3", "--seconds", "18",
                          "--prefs", path.join(dir, "prefs.sqlite3"), "--services-url", server.url.replace(/\/$/, "")]);
    const desktopScore = Number(ride.match(/played: score (\d+),/)[1]);
    const { page, context } = await open(chromium, server.url, "?scene=Menu");
    await installed(page);
    let listed = [];
    for (let i = 0; i < 600 && listed.length < 1; ++i) {
      listed = await top(server.url, dir);
      if (listed.length < 1) await page.waitForTimeout(100);
    }
    const online = await pageLeaderboard(page, server.url, (l) => l.lbstatus === "No verified score yet");
    assert.equal(online.lbscore1, String(desktopScore));

    await server.stop();
    await page.evaluate(() => delete window.hoofshotFirstFrame);
    await page.goto(server.url + "?scene=Town&autopilot=1&giveup=8&fixed=1");
    await page.waitForFunction(() => window.hoofshotFirstFrame !== undefined, null, { timeout: 60000 });
    const ended = await until(page, (d) => d.labels && d.labels.finaltitle !== undefined, 90000);
    const pageScore = ended.run.score;
    assert.ok(pageScore > 0 && pageScore !== desktopScore, `page ${pageScore}, desktop ${desktopScore}`);
    const queued = () => page.evaluate(() => JSON.parse(localStorage.getItem("hoofshot-leaderboard-outbox") || "{}").waiting);
    for (let i = 0; i < 100 && !(await queued())?.length; ++i) await page.waitForTimeout(100);
    assert.deepEqual((await queued()).map((w) => w.score), [pageScore], "the best waits with its replay");

    const offline = await pageLeaderboard(page, server.url, (l) => l.lbstatus === "offline");
    assert.equal(offline.lbscore1, String(desktopScore), "the last list it had");
    assert.equal(offline.lbscore2, undefined);

    // Back on the same address: the page, still on its menu, tries again and the best goes.
    server = await startServer(dir, new URL(server.url).port);
    const account = await page.evaluate(() => localStorage.getItem("hoofshot-leaderboard-account"));
    let entries = [];
    for (let i = 0; i < 600 && entries.length < 2; ++i) {
      entries = await top(server.url, dir, account);
      if (entries.length < 2) await page.waitForTimeout(100);
    }
    assert.deepEqual(entries.map((e) => e.score), [desktopScore, pageScore].sort((a, b) => b - a));
    assert.deepEqual(await queued(), []);
    const rank = pageScore > desktopScore ? 1 : 2;
    const back = await pageLeaderboard(page, server.url, (l) => /^Your rank/.test(l.lbstatus || ""));
    assert.equal(back.lbstatus, `Your rank: ${rank}`);
    assert.deepEqual([back.lbscore1, back.lbscore2], entries.map((e) => String(e.score)));
    await context.close();
  } finally {
    await chromium.close();
    await server.stop();
    rmSync(dir, { recursive: true, force: true });
  }
});
