// The game as an app: installable from localhost, playing offline once installed, taking a new
// build at the launch after it appears, and scripts/webserve sending it packed.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { cp, mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { get } from "node:http";
import { tmpdir } from "node:os";
import path from "node:path";
import { gunzipSync } from "node:zlib";
import { serve, launch, open, dump, root, site } from "./support.mjs";

let browser, copy;
before(async () => {
  browser = await launch();
  // A build of its own, for the next build to replace.
  copy = await mkdtemp(path.join(tmpdir(), "hoofshot-site-"));
  for (const f of ["index.html", "hoofshot.js", "hoofshot.wasm", "manifest.webmanifest", "sw.js"])
    await cp(path.join(site, f), path.join(copy, f));
});
after(async () => {
  await browser?.close();
  if (copy) await rm(copy, { recursive: true, force: true });
});

const small = { width: 320, height: 180 };

// Resolves once the worker controls the page and keeps one build, named `version` if given.
async function installed(page, version) {
  for (const start = Date.now(); Date.now() - start < 60000; await page.waitForTimeout(200)) {
    const [controlled, kept] = await page.evaluate(async () => [
      navigator.serviceWorker.controller !== null,
      await caches.keys(),
    ]);
    if (controlled && kept.length === 1 && (!version || kept[0] === "hoofshot-" + version)) return;
  }
  throw new Error("the worker never kept the build");
}

test("the page is an installable app: its manifest, its worker, nothing the browser misses but icons", async () => {
  const server = await serve(copy);
  const { page, context } = await open(browser, server.url, "", small);
  await installed(page);
  const manifest = await page.evaluate(async () => (await fetch(document.querySelector("link[rel=manifest]").href)).json());
  assert.equal(manifest.name, "Hoofshot");
  assert.equal(manifest.display, "fullscreen");
  assert.equal(manifest.orientation, "landscape");
  assert.match(manifest.theme_color, /^#[0-9a-f]{6}$/);
  assert.deepEqual(
    manifest.icons.map((i) => [i.src, i.sizes, i.purpose]),
    [
      ["icons/icon-192.png", "192x192", "any"],
      ["icons/icon-512.png", "512x512", "any"],
      ["icons/icon-maskable-512.png", "512x512", "maskable"],
    ],
  );
  // The icons are drawn by the build when it draws them; everything else an install needs is here.
  const cdp = await context.newCDPSession(page);
  const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
  // A test browser's context is a private window, where nothing installs.
  const missing = installabilityErrors.map((e) => e.errorId).filter((id) => !/icon|incognito/.test(id));
  assert.deepEqual(missing, []);
  await context.close();
  server.close();
});

test("installed, the game starts offline; a new build is played from the launch after it appears", async () => {
  const server = await serve(copy);
  const { page, context } = await open(browser, server.url, "?scene=Town&fixed=1", small);
  await installed(page);
  const relaunch = async () => {
    await page.evaluate(() => delete window.hoofshotFirstFrame);
    await page.reload();
    await page.waitForFunction(() => window.hoofshotFirstFrame !== undefined, null, { timeout: 60000 });
  };

  await context.setOffline(true);
  await relaunch();
  assert.equal((await dump(page)).scene, "Town");
  await context.setOffline(false);

  // The next build: another page and another worker version.
  const html = await readFile(path.join(copy, "index.html"), "utf8");
  await writeFile(path.join(copy, "index.html"), html.replace("<title>", '<meta name="build" content="next"><title>'));
  const worker = await readFile(path.join(copy, "sw.js"), "utf8");
  await writeFile(path.join(copy, "sw.js"), worker.replace(/const version = "[^"]*"/, 'const version = "next"'));
  const built = () => page.evaluate(() => document.querySelector("meta[name=build]") !== null);

  await relaunch();
  assert.equal(await built(), false, "the launch that finds the new build plays the one it started");
  await installed(page, "next");
  await relaunch();
  assert.equal(await built(), true);
  await context.close();
  server.close();
});

// GET `file` from the server at `port` with these headers: status, headers and the body's bytes.
const fetched = (port, file, headers = {}) =>
  new Promise((done, fail) =>
    get({ host: "127.0.0.1", port, path: "/" + file, headers }, (res) => {
      const chunks = [];
      res.on("data", (c) => chunks.push(c));
      res.on("end", () => done({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    }).on("error", fail),
  );

test("scripts/webserve sends the build packed to a browser that accepts it, with its type and caching", async () => {
  const server = spawn("python3", [path.join(root, "scripts/webserve"), "--port", "0", site], { stdio: ["ignore", "pipe", "inherit"] });
  try {
    const port = Number(await new Promise((done) => server.stdout.once("data", (d) => done(String(d).trim()))));
    const wasm = await readFile(path.join(site, "hoofshot.wasm"));

    const packed = await fetched(port, "hoofshot.wasm", { "accept-encoding": "gzip, br" });
    assert.equal(packed.status, 200);
    assert.equal(packed.headers["content-encoding"], "gzip");
    assert.equal(packed.headers["content-type"], "application/wasm");
    assert.equal(packed.headers["vary"], "Accept-Encoding");
    assert.equal(packed.headers["cache-control"], "no-cache");
    assert.equal(Number(packed.headers["x-decoded-length"]), wasm.length);
    assert.ok(packed.body.length < wasm.length / 2, `${packed.body.length} bytes on the wire`);
    assert.ok(gunzipSync(packed.body).equals(wasm));

    const plain = await fetched(port, "hoofshot.wasm");
    assert.equal(plain.headers["content-encoding"], undefined);
    assert.ok(plain.body.equals(wasm));
    const again = await fetched(port, "hoofshot.wasm", { "accept-encoding": "gzip", "if-none-match": packed.headers.etag });
    assert.equal(again.status, 304);

    for (const [file, type] of [
      ["", "text/html; charset=utf-8"],
      ["manifest.webmanifest", "application/manifest+json"],
      ["sw.js", "text/javascript; charset=utf-8"],
    ])
      assert.equal((await fetched(port, file)).headers["content-type"], type, file);
    for (const file of ["../CMakeCache.txt", "nothing.js", "%2e%2e/%2e%2e/README.md"])
      assert.equal((await fetched(port, file)).status, 404, file);

    // A browser plays the packed build.
    const { page, context } = await open(browser, `http://127.0.0.1:${port}/`, "?scene=Town&fixed=1", small);
    assert.equal((await dump(page)).scene, "Town");
    await context.close();
  } finally {
    server.kill();
  }
});
