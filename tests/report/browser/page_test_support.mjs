// What the browser tests of the pages share: counting checks, opening a page in headless
// Debian chromium with every script error it reports kept, and the run of a whole test.

import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";

let passed = 0;
let failed = 0;

export function check(condition, what) {
  if (condition) {
    passed += 1;
  } else {
    failed += 1;
    console.error("FAILED: " + what);
  }
}

// Opens the page file and waits until its charts are drawn; checks that no script failed,
// no console error was logged and no request failed, naming the page by name.
export async function openPage(browser, file, name) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1366, height: 768 });
  const errors = [];
  page.on("pageerror", (error) => errors.push(String(error)));
  page.on("console", (message) => { if (message.type() === "error") errors.push(message.text()); });
  page.on("requestfailed", (request) => errors.push("request failed: " + request.url()));
  await page.goto(pathToFileURL(file).href, { waitUntil: "load" });
  const chartErrors = await page.evaluate(() => window.shoalReportReady);
  check(errors.length === 0 && chartErrors.length === 0,
        name + ": no script error (" + errors.concat(chartErrors).join("; ") + ")");
  return page;
}

// Runs body(browser) with a chromium of its own profile, counts a thrown error as a failed
// check, removes the scratch directories, and sets the exit status from the checks.
export async function runBrowserTest(screenshotDirectory, scratchDirectories, body) {
  const userDataDirectory = fs.mkdtempSync(path.join(os.tmpdir(), "shoal-page-chromium-"));
  let browser;
  try {
    browser = await puppeteer.launch({
      executablePath: "/usr/bin/chromium",
      headless: true,
      userDataDir: userDataDirectory,
      args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync"]
    });
    await body(browser);
  } catch (error) {
    failed += 1;
    console.error("FAILED: " + (error && error.stack ? error.stack : error));
  } finally {
    if (browser) await browser.close();
    fs.rmSync(userDataDirectory, { recursive: true, force: true });
    for (const directory of scratchDirectories) fs.rmSync(directory, { recursive: true, force: true });
  }
  console.log(`Screenshots: ${screenshotDirectory}`);
  console.log(`${passed} passed, ${failed} failed`);
  process.exitCode = failed === 0 ? 0 : 1;
}
