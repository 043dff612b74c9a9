// The browser build, run headless under node: node headless.cjs --scene Town --seed 3 --dump-at 5
// prints the dumps a desktop --headless run would. This Emscripten fetches the .wasm whenever a
// fetch exists, and node's cannot read a file, so it reads it from disk instead.
delete globalThis.fetch;
require("./hoofshot.js");
