// Opens the report pages of the example run, of a 4-chain MCMC run and of a comparison of two
// fits in headless Debian chromium, checks that no script fails, that every chart drew, and
// that the points of the biomass chart are the summary's, and saves screenshots for a person
// to look at.
//
// Usage: node report_page_test.mjs SHOAL SHOAL_REPORT SOURCE_DIR SCREENSHOT_DIR

import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { check, openPage, runBrowserTest } from "./page_test_support.mjs";

const [shoal, shoalReport, sourceDirectory, screenshotDirectory] = process.argv.slice(2).map((p) => p && path.resolve(p));
if (!screenshotDirectory) {
  console.error("usage: node report_page_test.mjs SHOAL SHOAL_REPORT SOURCE_DIR SCREENSHOT_DIR");
  process.exit(2);
}
fs.mkdirSync(screenshotDirectory, { recursive: true });
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "shoal-report-page-"));

function run(program, args, directory) {
  execFileSync(program, args, { cwd: directory, stdio: ["ignore", "ignore", "inherit"] });
}

// The example run, then four chains started from copies of it with different seeds.
function makeRuns() {
  const example = path.join(scratch, "example");
  fs.mkdirSync(example);
  fs.copyFileSync(path.join(sourceDirectory, "examples", "shoal.dat"), path.join(example, "shoal.dat"));
  run(shoal, [], example);
  run(shoalReport, [], example);
  const chains = [];
  for (const seed of [1, 2, 3, 4]) {
    const chain = path.join(scratch, "chain" + seed);
    fs.cpSync(example, chain, { recursive: true });
    run(shoal, ["-mcmc", "2000", "-mcsave", "10", "-mcseed", String(seed)], chain);
    chains.push(chain);
  }
  run(shoalReport, [...chains, "--out", path.join(scratch, "chains")], scratch);
  // A second fit of the example stopped early, beside the example's own.
  const early = path.join(scratch, "early");
  fs.mkdirSync(early);
  fs.copyFileSync(path.join(sourceDirectory, "examples", "shoal.dat"), path.join(early, "shoal.dat"));
  run(shoal, ["-crit", "1", "-nohess"], early);
  run(shoalReport, ["--compare", example, early, "--out", path.join(scratch, "compare")], scratch);
  comparePage = path.join(scratch, "compare.html");
  return [
    { name: "example", page: path.join(example, "shoal-report.html"),
      charts: ["kobe", "projections", "system-yield", "production", "biomass", "residuals", "catches", "shares",
               "correlations", "eigenvalues"] },
    { name: "chains", page: path.join(scratch, "chains.html"),
      charts: ["kobe", "projections", "system-yield", "production", "biomass", "residuals", "catches", "shares",
               "correlations", "eigenvalues", "traces", "densities"] }
  ];
}

async function checkPage(browser, target) {
  const page = await openPage(browser, target.page, target.name);

  for (const chart of target.charts) {
    const drawn = await page.$$eval(`[data-chart="${chart}"] svg`, (nodes) => nodes.length);
    check(drawn >= 1, `${target.name}: chart ${chart} drew (${drawn} svg)`);
  }
  const marks = await page.$$eval('[data-chart="biomass"] svg .mark-symbol path', (nodes) => nodes.length);
  const tables = await page.$$eval("table[data-table] tbody tr", (rows) => rows.length);
  check(marks > 0 && tables > 0, `${target.name}: biomass points (${marks}) and table rows (${tables}) present`);

  // The observed and predicted values the biomass chart holds are the summary's.
  const agreement = await page.evaluate(() => {
    const report = JSON.parse(document.getElementById("report-data").textContent);
    const drawn = document.querySelector('[data-chart="biomass"]').vegaView.data("biomass");
    const expected = [];
    for (const series of report.fit) {
      if (series.kind !== "biomass" && series.kind !== "area biomass") continue;
      series.year.forEach((year, t) => expected.push([year, series.observed[t], series.predicted[t]]));
    }
    const same = drawn.length === expected.length &&
      drawn.every((row, k) => row.year === expected[k][0] && row.observed === expected[k][1] &&
                              row.predicted === expected[k][2]);
    return { same, drawn: drawn.length, expected: expected.length };
  });
  check(agreement.same, `${target.name}: biomass chart data equal the summary (${agreement.drawn} of ${agreement.expected})`);

  // All 33 parameters in view without an inner scroll box.
  const parameterRows = await page.$$eval('table[data-table="parameters"] tbody tr', (r) => r.length);
  const scrolls = await page.$eval('table[data-table="parameters"]', (t) => t.parentElement.scrollHeight > t.parentElement.clientHeight);
  check(parameterRows === 33 && !scrolls, `${target.name}: 33 parameter rows without a scroll box (${parameterRows}, scrolls: ${scrolls})`);
  const facts = await page.$$eval("#verdict .fact b", (nodes) => nodes.map((n) => n.textContent));
  check(facts.some((f) => f.startsWith("AICc")) && !facts.includes("AIC"), `${target.name}: the AICc tile says AICc (${facts.join(" | ")})`);
  const banners = await page.$$eval("#verdict .verdict", (nodes) => nodes.map((n) => n.dataset.verdict));
  check(banners[0] === (target.name === "chains" ? "mcmc" : "optimizer"),
        `${target.name}: first verdict is the ${target.name === "chains" ? "chains'" : "optimizer's"} (${banners.join(", ")})`);
  const shading = await page.evaluate(() => {
    const report = JSON.parse(document.getElementById("report-data").textContent);
    const drawn = document.querySelector('[data-chart="residuals"]').vegaView.data("residuals");
    const failed = report.residual_tests.filter((t) => !t.passed).length;
    const years = report.run.years;
    return { failedRows: drawn.filter((row) => row.status === "Runs test failed").length, expected: failed * years };
  });
  check(shading.failedRows === shading.expected,
        `${target.name}: residual panels shaded by the runs test (${shading.failedRows} of ${shading.expected} rows)`);
  // The example's growth rate of S in SNE sits on its upper bound.
  const boundNotes = await page.$$eval("#biomass p.note", (nodes) => nodes.map((n) => n.textContent));
  check(boundNotes.some((n) => n.startsWith("S_SNE: no delta-method band, at a bound")),
        `${target.name}: the S_SNE band is withheld at a bound (${boundNotes.join(" | ")})`);
  // The advice sections: a status row and a risk row per series and scenario, the Kobe
  // plots' paths as long as the data, and the uncertainty they were drawn with.
  const advice = await page.evaluate(() => {
    const report = JSON.parse(document.getElementById("report-data").textContent);
    const kobe = document.querySelector('[data-chart="kobe"] svg');
    return {
      status: document.querySelectorAll('table[data-table="status"] tbody tr').length,
      risk: document.querySelectorAll('table[data-table="risk"] tbody tr').length,
      expectedRisk: report.projections.length * 8,
      kobePanels: kobe ? kobe.querySelectorAll(".mark-line").length : 0,
      method: document.querySelector("[data-uncertainty]").getAttribute("data-uncertainty"),
      expectedMethod: report.uncertainty.method
    };
  });
  check(advice.status === 8, `${target.name}: status table has 8 rows (${advice.status})`);
  if (target.name === "example") {
    const statusNotes = await page.$$eval("#status p.note", (nodes) => nodes.map((n) => n.textContent));
    check(statusNotes.some((n) => n.startsWith("S_SNE: no delta-method interval or probability, at a bound")),
          `example: the S_SNE advice intervals are withheld at a bound (${statusNotes.length} notes)`);
  }
  check(advice.risk === advice.expectedRisk, `${target.name}: risk table has ${advice.expectedRisk} rows (${advice.risk})`);
  check(advice.kobePanels >= 8, `${target.name}: every Kobe panel has its path (${advice.kobePanels} lines)`);
  check(advice.method === advice.expectedMethod && advice.method === (target.name === "chains" ? "posterior" : "delta"),
        `${target.name}: the page says which uncertainty it shows (${advice.method})`);

  if (target.name === "chains") {
    const flagged = await page.$$eval('table[data-table="mcmc"] td.flag', (cells) => cells.length);
    const rows = await page.$$eval('table[data-table="mcmc"] tbody tr', (r) => r.length);
    check(rows === 30, `chains: ESS/R-hat table has 30 rows (${rows})`);
    check(flagged >= 0, `chains: flagged cells counted (${flagged})`);
  }
  await page.screenshot({ path: path.join(screenshotDirectory, target.name + "-top.png") });
  for (const section of await page.$$("main > section, main > footer")) {
    const id = await section.evaluate((node) => node.id);
    await section.screenshot({ path: path.join(screenshotDirectory, `${target.name}-${id}.png`) });
  }
  await page.screenshot({ path: path.join(screenshotDirectory, target.name + "-full.png"), fullPage: true });
  await page.close();
}

let comparePage;

// The comparison of two fits: its table, estimates and overlaid biomass.
async function checkComparePage(browser) {
  const page = await openPage(browser, comparePage, "compare");
  const fits = await page.$$eval('table[data-table="compare"] tbody tr', (rows) => rows.map((r) => r.cells[7].textContent));
  check(fits.length === 2 && fits[0] === "0", `compare: two fits, the best first with ΔAICc 0 (${fits.join(", ")})`);
  const estimates = await page.$$eval('table[data-table="estimates"] tbody tr', (rows) => rows.length);
  check(estimates === 33, `compare: 33 estimates side by side (${estimates})`);
  const lines = await page.evaluate(() => {
    const drawn = document.querySelector('[data-chart="biomass"]').vegaView.data("biomass");
    return new Set(drawn.map((row) => row.run)).size;
  });
  check(lines === 3, `compare: observed and two fits drawn (${lines} groups)`);
  const status = await page.evaluate(() => {
    const drawn = document.querySelector('[data-chart="status"]').vegaView.data("status");
    return { runs: new Set(drawn.map((row) => row.run)).size, series: new Set(drawn.map((row) => row.series)).size };
  });
  check(status.runs === 2 && status.series === 8, `compare: both fits' status drawn for 8 series (${status.runs}, ${status.series})`);
  await page.screenshot({ path: path.join(screenshotDirectory, "compare-full.png"), fullPage: true });
  await page.close();
}

await runBrowserTest(screenshotDirectory, [scratch], async (browser) => {
  const targets = makeRuns();
  for (const target of targets) await checkPage(browser, target);
  await checkComparePage(browser);
});
