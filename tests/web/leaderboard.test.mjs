// One leaderboard for the page and the desktop: hoofshot-server serves the browser build, the
// page finds the server on its own origin, and a page's ride and headless desktop rides, each
// proven by the desktop build's --verify, show on every leaderboard screen; a page whose server
// has gone says "offline" and keeps its best until the server is back.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, existsSync, readFileSync, writeFileSync } from "node:fs";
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

// A headless desktop install in `dir` rides until it gives up at `giveUp` s: its score.
function desktopRide(dir, url, giveUp) {
  mkdirSync(dir, { recursive: true });
  const ride = desktop(["--scene", "Town", "--autopilot", "--give-up-at", String(giveUp), "--seconds",
                        String(giveUp + 15), "--prefs", path.join(dir, "prefs.sqlite3"),
                        "--services-url", url.replace(/\/$/, "")]);
  return Number(ride.match(/played: score (\d+),/)[1]);
}

// The desktop's leaderboard screen, opened from the menu of a headless run.
function desktopLabels(dir, url) {
  writeFileSync(path.join(dir, "lb.txt"), "1 click leaderboardbutton\n2 dump\n");
  const out = desktop(["--scene", "Menu", "--seconds", "3", "--prefs", path.join(dir, "prefs.sqlite3"),
                       "--services-url", url.replace(/\/$/, ""), "--input", path.join(dir, "lb.txt")]);
  const dumps = out.split("\n").filter((l) => l.startsWith("{")).map((l) => JSON.parse(l));
  return dumps.length ? dumps[dumps.length - 1].labels : {};
}

// The verified top, asked as the desktop install in `dir` (or as `account`).
async function top(url, dir, account = readFileSync(path.join(dir, "leaderboard-account"), "utf8")) {
  const [player, secret] = account.trim().split(":");
  const r = await fetch(url + "v1/leaderboard?n=10", { headers: { Authorization: `Bearer ${player}:${secret}` } });
  return (await r.json()).entries;
}

// The verified top once it holds `count` entries.
async function topOf(count, url, dir, account) {
  let entries = [];
  for (let i = 0; i < 600 && entries.length < count; ++i) {
    entries = await top(url, dir, account);
    if (entries.length < count) await new Promise((ok) => setTimeout(ok, 100));
  }
  return entries;
}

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

const descending = (scores) => [...scores].sort((a, b) => b - a);
const rankOf = (score, scores) => descending(scores).indexOf(score) + 1;

// Runs `ride` with a folder of its own, a server keeping its board there and Chromium; all three
// go afterwards, and `run.server` is whichever server is up by then.
async function onOneServer(ride) {
  const dir = mkdtempSync(path.join(tmpdir(), "hoofshot-shared-"));
  const run = { dir, server: await startServer(dir) };
  const chromium = await launch();
  try {
    await ride(run, chromium);
  } finally {
    await chromium.close();
    await run.server.stop();
    rmSync(dir, { recursive: true, force: true });
  }
}

const needsDesktop = { skip: !(existsSync(native) && existsSync(serverBinary)) && "no desktop build" };

test("two desktop games and a page on one server see each other's verified scores", needsDesktop, () =>
  onOneServer(async ({ dir, server }, chromium) => {
    // Each gives up at its own time, so the three scores differ.
    const desktops = [path.join(dir, "a"), path.join(dir, "b")];
    const desktopScores = [desktopRide(desktops[0], server.url, 3), desktopRide(desktops[1], server.url, 12)];

    const { page, context } = await open(chromium, server.url, "?scene=Town&autopilot=1&giveup=8&fixed=1");
    const ended = await until(page, (d) => d.labels && d.labels.finaltitle !== undefined, 90000);
    const pageScore = ended.run.score;
    const scores = [...desktopScores, pageScore];
    assert.equal(new Set(scores).size, 3, `scores ${scores}`);
    const entries = await topOf(3, server.url, desktops[0]);
    assert.deepEqual(entries.map((e) => e.score), descending(scores));
    const account = await page.evaluate(() => localStorage.getItem("hoofshot-leaderboard-account"));
    assert.match(account || "", /^[0-9a-f]{16}:[0-9a-f]{64}$/, "the page keeps its install in its own storage");
    const secret = account.split(":")[1];
    const inProgress = await page.evaluate((x) => Object.keys(localStorage).some((k) =>
      k.startsWith("hoofshot/") && localStorage.getItem(k).includes(x)), secret);
    assert.ok(!inProgress, "the secret stays out of the saved progress");

    // Every leaderboard screen lists all three and knows its own place.
    const listed = entries.map((e) => String(e.score));
    const shown = await pageLeaderboard(page, server.url, (l) => /^Your rank/.test(l.lbstatus || ""));
    assert.equal(shown.lbstatus, `Your rank: ${rankOf(pageScore, scores)}`);
    assert.deepEqual([shown.lbscore1, shown.lbscore2, shown.lbscore3], listed);
    desktops.forEach((d, i) => {
      const there = desktopLabels(d, server.url);
      assert.equal(there.lbstatus, `Your rank: ${rankOf(desktopScores[i], scores)}`);
      assert.deepEqual([there.lbscore1, there.lbscore2, there.lbscore3], listed);
    });
    await context.close();
  }));

test("with its server gone the page says offline over its last list and sends its best once the server is back",
     needsDesktop, () => onOneServer(async (run, chromium) => {
    const { dir, server } = run;
    const desktopScore = desktopRide(dir, server.url, 3);
    const { page, context } = await open(chromium, server.url, "?scene=Menu");
    await installed(page);
    await topOf(1, server.url, dir);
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
    run.server = await startServer(dir, new URL(server.url).port);
    const account = await page.evaluate(() => localStorage.getItem("hoofshot-leaderboard-account"));
    const entries = await topOf(2, run.server.url, dir, account);
    assert.deepEqual(entries.map((e) => e.score), descending([desktopScore, pageScore]));
    assert.deepEqual(await queued(), []);
    const back = await pageLeaderboard(page, server.url, (l) => /^Your rank/.test(l.lbstatus || ""));
    assert.equal(back.lbstatus, `Your rank: ${rankOf(pageScore, [desktopScore, pageScore])}`);
    assert.deepEqual([back.lbscore1, back.lbscore2], entries.map((e) => String(e.score)));
    await context.close();
  }));
