// The exported-world module as the site ships it, in headless Chromium: world-archive.js and
// fflate.js loaded from the site into the page, under its Content-Security-Policy, reading a File
// zipped there and writing the edited world. Run by scripts/test-web, which builds the site
// first.

import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";

import { launchBrowser, openSite, withPage } from "./PageDriver.mjs";

let browser;

before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

describe("the site's world-archive.js and fflate.js in Chromium", () => {
  it("read a world from a chosen zip File and write the edited world beside its entries", async () => {
    await withPage(browser, async (page) => {
      await openSite(page);
      // world-archive.js first: it looks for fflate only when it needs it.
      await page.addScriptTag({ url: "world-archive.js" });
      await page.addScriptTag({ url: "fflate.js" });
      const result = await page.evaluate(async () => {
        const text = (string) => new TextEncoder().encode(string);
        const world = {
          "zorv world/level.dat": text("zorv level ".repeat(30)),
          "zorv world/db/CURRENT": text("MANIFEST-000002\n"),
          "zorv world/db/000005.ldb": text("zorv:stone ".repeat(500)),
        };
        const file = new File([fflate.zipSync(world)], "zorv world.world");
        const opened = await WorldArchive.openWorld(file);
        const read = [];
        for (const { path } of opened.files) {
          read.push([path, new TextDecoder().decode(await opened.read(path))]);
        }
        const edited = await WorldArchive.writeEditedWorld(opened, [
          { path: "level.dat", bytes: text("zorv new level") },
          { path: "db/000007.log", bytes: text("zorv log") },
        ]);
        const unzipped = fflate.unzipSync(new Uint8Array(await edited.arrayBuffer()));
        let refusal = null;
        try {
          await WorldArchive.openWorld(
            new File([fflate.zipSync({ "zorv.txt": text("x") })], "zorv.zip"),
          );
        } catch (error) {
          refusal = error.message;
        }
        return {
          root: opened.root,
          read,
          name: WorldArchive.editedName(file.name),
          unzipped: Object.fromEntries(
            Object.entries(unzipped).map(([name, bytes]) => [
              name,
              new TextDecoder().decode(bytes),
            ]),
          ),
          refusal,
        };
      });
      assert.equal(result.root, "zorv world/");
      assert.deepEqual(result.read, [
        ["level.dat", "zorv level ".repeat(30)],
        ["db/CURRENT", "MANIFEST-000002\n"],
        ["db/000005.ldb", "zorv:stone ".repeat(500)],
      ]);
      assert.equal(result.name, "zorv world (edited).world");
      assert.deepEqual(result.unzipped, {
        "zorv world/level.dat": "zorv new level",
        "zorv world/db/CURRENT": "MANIFEST-000002\n",
        "zorv world/db/000005.ldb": "zorv:stone ".repeat(500),
        "zorv world/db/000007.log": "zorv log",
      });
      assert.equal(
        result.refusal,
        "That file is not a world: choose level.dat or a world the game exported.",
      );
    });
  });
});
