// What the browser tests share: a server for build/web on a free localhost port, Debian's Chromium
// driven by Playwright (WebGL 2 through SwiftShader), and the same build run headless under node.
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { execFileSync } from "node:child_process";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, "../..");
export const site = path.join(root, "build/web");

const types = { ".html": "text/html", ".js": "text/javascript", ".cjs": "text/javascript", ".wasm": "application/wasm",
                ".webmanifest": "application/manifest+json", ".png": "image/png" };

// Serves `from` (default build/web).
export async function serve(from = site) {
  const server = createServer(async (req, res) => {
    const name = new URL(req.url, "http://x").pathname;
    const file = path.join(from, name === "/" ? "index.html" : name);
    if (!file.startsWith(from + path.sep)) { res.writeHead(403).end(); return; }
    try {
      const body = await readFile(file);
      res.writeHead(200, { "content-type": types[path.extname(file)] || "application/octet-stream" }).end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}

export async function launch() {
  return chromium.launch({
    executablePath: process.env.HOOFSHOT_CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist"],
  });
}

// A page of the game at `query`, `width` x `height`, with touch; resolves once the first frame is drawn.
export async function open(browser, url, query = "", { width = 1280, height = 720, context } = {}) {
  const ctx = context || (await browser.newContext({ viewport: { width, height }, hasTouch: true }));
  const page = await ctx.newPage();
  const problems = [];
  page.on("pageerror", (e) => problems.push(String(e)));
  await page.goto(url + query);
  await page.waitForFunction(() => window.hoofshotFirstFrame !== undefined, null, { timeout: 30000 });
  return { page, context: ctx, problems };
}

export async function dump(page) {
  return JSON.parse(await page.evaluate(() => Module.hoofshot.dump()));
}

// Waits until the game's clock has reached `seconds`, without taking a dump's events on the way.
export async function clock_reaches(page, seconds, timeout = 120000) {
  await page.waitForFunction((s) => Module.hoofshot.clock() >= s - 1e-9, seconds, { timeout, polling: 100 });
}

// Waits until `test(dump)` holds, reading the dump every 100 ms.
export async function until(page, test, timeout = 20000) {
  const start = Date.now();
  for (;;) {
    const d = await dump(page);
    if (test(d)) return d;
    if (Date.now() - start > timeout) throw new Error("gave up waiting; last dump at t=" + d.t);
    await page.waitForTimeout(100);
  }
}

// The same build headless under node: the dump it prints.
export function headless(args) {
  const out = execFileSync("node", [path.join(site, "headless.cjs"), ...args], { cwd: site, stdio: ["ignore", "pipe", "ignore"] });
  return JSON.parse(out.toString());
}
