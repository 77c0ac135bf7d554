// Runs a jitter, a retro, a simulate, a chains study (until converged) and a profile study of
// the example data (and a profile of the small data that finds a better minimum) and opens their pages in
// headless Debian chromium: no script may fail, every chart must draw what the summary holds,
// and the page must say what a reader needs (two colours with a legend and a labelled base
// line for jitter, the full run darkest with a mark at each peel's end for retro, failures
// grouped below the results for simulate; the 1.92 line, the quadratic and the terms that
// change for profile, and its warning of a better minimum). Leaves screenshots for a person to
// look at.
//
// Usage: node study_page_test.mjs SHOAL_STUDY SOURCE_DIR SCREENSHOT_DIR

import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { check, openPage, runBrowserTest } from "./page_test_support.mjs";

const [shoalStudy, sourceDirectory, screenshotDirectory] = process.argv.slice(2).map((p) => p && path.resolve(p));
if (!screenshotDirectory) {
  console.error("usage: node study_page_test.mjs SHOAL_STUDY SOURCE_DIR SCREENSHOT_DIR");
  process.exit(2);
}
fs.mkdirSync(screenshotDirectory, { recursive: true });
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "shoal-study-page-"));

// A study whose fits fail exits 1; its page is made all the same.
function study(kind, options, allowedCodes, data = path.join("examples", "shoal.dat"), out = "studies") {
  const args = [kind, "--data", path.join(sourceDirectory, data), "--out", out, "--jobs", "2", ...options];
  try {
    execFileSync(shoalStudy, args, { cwd: scratch, stdio: ["ignore", "ignore", "ignore"] });
  } catch (error) {
    if (!allowedCodes.includes(error.status)) throw error;
  }
  return path.join(scratch, out, kind, "study.html");
}

// Profile points hold their parameter with shoal's -ctl; a shoal without it cannot make them.
function shoalTakesControlFiles() {
  execFileSync(shoalStudy, ["profile", "--data", path.join(sourceDirectory, "examples", "shoal.dat"), "--out", "probe",
                            "--parameter", "log_r_B_GB", "--dry-run"], { cwd: scratch, stdio: "ignore" });
  const plan = JSON.parse(fs.readFileSync(path.join(scratch, "probe", "profile", "plan.json"), "utf8"));
  const help = execFileSync(plan.programs.shoal.path, ["--help-all"], { cwd: scratch, encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] });
  return help.includes(" -ctl ");
}

// The growth rate of B in GB on the example: its profile stays below 1.92 down to the lower
// end of the range. B0 of P on the small data: a point held away from the estimate finds a
// lower minimum than the base fit.
function profileStudies() {
  if (!shoalTakesControlFiles()) {
    console.error("SKIPPED: the profile pages (this shoal has no -ctl)");
    return [];
  }
  return [
    { name: "profile", page: study("profile", ["--parameter", "log_r_B_GB"], [0]), charts: ["profile", "profile-components"],
      verify: verifyProfile },
    { name: "profile-better-minimum",
      page: study("profile", ["--parameter", "log_B0_P_tot", "--points", "9"], [0], path.join("tests", "fixtures", "small.dat"), "small"),
      charts: ["profile", "profile-components"], verify: verifyProfile }
  ];
}

// Fits whose Hessian is not positive definite (about a quarter of 40 simulated data sets) are
// results, so three fits are failed by hand, two with one message and one with another, and
// the study summarized again.
function failSimulatedFits() {
  const directory = path.join(scratch, "studies", "simulate");
  [["0003", "shoal-simulate: disk full\n"], ["0007", "shoal-simulate: disk full\n"], ["0011", "shoal: killed\n"]]
    .forEach(([task, message]) => {
      fs.writeFileSync(path.join(directory, task, "exit_code"), "1\n");
      fs.writeFileSync(path.join(directory, task, "stderr.log"), message);
    });
  try {
    execFileSync(shoalStudy, ["summarize", directory], { cwd: scratch, stdio: ["ignore", "ignore", "ignore"] });
  } catch (error) {
    if (error.status !== 1) throw error;
  }
  return path.join(directory, "study.html");
}

// 30 starts of the example drawn from seed 3 find its second minimum (f = 4.96542), its flat
// ridges and starts that do not converge.
function makeStudies() {
  return [
    { name: "jitter", page: study("jitter", ["--fits", "30", "--spread", "0.2", "--seed", "3"], [0]),
      charts: ["objective-by-start"], verify: verifyJitter },
    { name: "retro", page: study("retro", ["--peels", "5"], [0]), charts: ["peel-plot"], verify: verifyRetro },
    { name: "simulate", page: study("simulate", ["--fits", "40", "--seed", "1"], [0]) && failSimulatedFits(),
      charts: ["error-boxes", "coverage-bars"], verify: verifySimulate },
    // Three rounds far too short for the goals: the cap is reached.
    { name: "chains", page: study("chains", ["--chains", "2", "--draws", "2000", "--burn-in", "1000", "--save", "10",
                                             "--sampler", "adaptive", "--until-converged", "--max-draws", "8000"], [0]),
      charts: [], verify: verifyChains },
    ...profileStudies()
  ];
}

async function verifyJitter(page) {
  const result = await page.evaluate(() => {
    const study = JSON.parse(document.getElementById("report-data").textContent);
    const s = study.summary;
    const drawn = document.querySelector('[data-chart="objective-by-start"]').vegaView.data("starts");
    const floor = s.tolerance * Math.max(Math.abs(s.best_f), 1);
    const same = drawn.length === s.starts.length && drawn.every((row, k) =>
      row.id === s.starts[k].id && row.f === s.starts[k].f && row.drawn === Math.max(s.starts[k].f - s.best_f, floor) &&
      row.status === (s.starts[k].converged ? "converged" : "not converged"));
    const svg = document.querySelector('[data-chart="objective-by-start"] svg');
    const texts = Array.from(svg.querySelectorAll("text")).map((t) => t.textContent);
    const fills = new Set(Array.from(svg.querySelectorAll(".mark-symbol.role-mark path")).map((p) => p.getAttribute("fill")));
    return {
      same, statuses: new Set(s.starts.map((t) => t.converged)).size, fills: fills.size,
      legend: texts.includes("converged") && texts.includes("not converged"),
      baseLabel: texts.some((t) => t.startsWith("base fit")), floorLabel: texts.some((t) => t.startsWith("at the best f")),
      minima: s.minima.length, minimaRows: document.querySelectorAll('table[data-table="minima"] tbody tr').length,
      ridges: s.flat_ridges.length, flagged: document.querySelectorAll('table[data-table="spread"] td.flag').length,
      rows: document.querySelectorAll('table[data-table="spread"] tbody tr').length, parameters: s.parameters.length
    };
  });
  check(result.same, "jitter: the starts drawn are the summary's, at max(f - f_best, floor)");
  check(result.statuses === 2 && result.fills === 2 && result.legend,
        `jitter: converged and not converged in two colours (${result.fills}) with a legend (${result.legend})`);
  check(result.baseLabel && result.floorLabel, "jitter: the base line and the floor line are labelled");
  check(result.minima >= 2 && result.minimaRows === result.minima,
        `jitter: every minimum listed (${result.minimaRows} of ${result.minima}; the example has at least 2)`);
  check(result.ridges >= 1 && result.flagged === 2 * result.ridges && result.rows === result.parameters,
        `jitter: each flat ridge flagged (${result.flagged} cells for ${result.ridges}) in a row per parameter`);
}

async function verifyRetro(page) {
  const result = await page.evaluate(() => {
    const s = JSON.parse(document.getElementById("report-data").textContent).summary;
    const view = document.querySelector('[data-chart="peel-plot"]').vegaView;
    const rows = view.data("trajectories");
    // Every trajectory's years, and each one-step forecast with the year's observation.
    const expected = s.trajectories.reduce((n, t) => n + t.year.length, 0) + 2 * s.hindcast.length;
    const svg = document.querySelector('[data-chart="peel-plot"] svg');
    const headers = Array.from(svg.querySelectorAll(".role-title-text text"))
      .map((t) => t.textContent.split(" ")[0]).filter((t) => t in s.mohns_rho);
    const terminals = svg.querySelectorAll(".mark-symbol.role-mark path").length;
    const peels = new Set(s.trajectories.filter((t) => t.peel > 0).map((t) => t.peel)).size;
    const fullRunStroke = Array.from(svg.querySelectorAll(".mark-line path"))
      .filter((p) => p.getAttribute("stroke-width") === "3").map((p) => p.getAttribute("stroke"));
    const titles = Array.from(svg.querySelectorAll(".role-title-text text")).map((t) => t.textContent);
    const withMase = titles.filter((t) => /MASE = \d/.test(t)).length;
    return { drawn: rows.length, expected, headers, order: Object.keys(s.mohns_rho), terminals, peels,
             series: Object.keys(s.mohns_rho).length, fullRunStroke: Array.from(new Set(fullRunStroke)),
             forecasts: s.hindcast.length, withMase };
  });
  check(result.drawn === result.expected, `retro: every trajectory point drawn (${result.drawn} of ${result.expected})`);
  check(JSON.stringify(result.headers) === JSON.stringify(result.order),
        `retro: panels in the report's order (${result.headers.join(" ")})`);
  check(result.terminals === result.peels * result.series + 2 * result.forecasts,
        `retro: each peel's terminal year, forecast and the year's observation marked in each panel (${result.terminals})`);
  check(result.forecasts === result.peels * result.series && result.withMase === result.series,
        `retro: a forecast per peel and series (${result.forecasts}), MASE in every panel's title (${result.withMase})`);
  check(result.fullRunStroke.length === 1 && result.fullRunStroke[0] === "#1f2328",
        `retro: the full run drawn thick and darkest (${result.fullRunStroke.join(" ")})`);
}

async function verifySimulate(page) {
  const result = await page.evaluate(() => {
    const study = JSON.parse(document.getElementById("report-data").textContent);
    const sections = Array.from(document.querySelectorAll("main > section")).map((s) => s.id);
    const groups = new Set(study.failures.map((f) => f.stderr_tail)).size;
    const drawn = document.querySelector('[data-chart="error-boxes"]').vegaView.data("errors").length;
    const expected = study.summary.parameters.reduce((n, p) => n + p.relative_errors.length, 0);
    const coverageAxis = Array.from(document.querySelectorAll('[data-chart="coverage-bars"] svg .role-axis-label text'))
      .map((t) => t.textContent).filter((t) => t.endsWith("%"));
    return { sections, failures: study.failures.length, groups, headings: document.querySelectorAll("#failures h3").length,
             drawn, expected, coverageAxis: coverageAxis.length,
             percentCells: Array.from(document.querySelectorAll('table[data-table="simulate"] tbody tr td:nth-child(6)'))
               .every((td) => td.textContent === "—" || td.textContent.endsWith(" %")) };
  });
  check(result.failures > 0 && result.headings === result.groups,
        `simulate: ${result.failures} failures in ${result.headings} groups (${result.groups} distinct messages)`);
  check(result.sections.indexOf("failures") > result.sections.indexOf("coverage"),
        `simulate: failures below the results (${result.sections.join(" ")})`);
  check(result.drawn === result.expected, `simulate: every relative error drawn (${result.drawn} of ${result.expected})`);
  check(result.coverageAxis > 0 && result.percentCells, "simulate: coverage as a percentage on the axis and in the table");
}

async function verifyChains(page) {
  const result = await page.evaluate(() => {
    const s = JSON.parse(document.getElementById("report-data").textContent).summary;
    return { sections: Array.from(document.querySelectorAll("main > section")).map((node) => node.id),
             banner: document.querySelector('[data-verdict="mcmc"] h2').textContent,
             rounds: s.rounds.length, rows: document.querySelectorAll('table[data-table="rounds"] tbody tr').length,
             draws: Array.from(document.querySelectorAll('table[data-table="rounds"] tbody tr td:nth-child(2)')).map((td) => td.textContent),
             advice: (document.querySelector("[data-advice]") || {}).textContent || "", summaryAdvice: s.advice,
             link: !!document.querySelector('a[href="chains-report.html"]') };
  });
  check(result.sections[0] === "verdict", `chains: the MCMC verdict at the top (${result.sections.join(" ")})`);
  check(result.banner.startsWith("Not converged within 8000 draws per chain"), `chains: the verdict says so (${result.banner})`);
  check(result.rows === result.rounds && result.draws.join(" ") === "2000 4000 8000",
        `chains: a row per round (${result.draws.join(" ")})`);
  check(result.advice === result.summaryAdvice && result.advice.includes("-ctl"), "chains: the advice on the slowest parameters");
  check(result.link, "chains: a link to the pooled chains' report");
}

async function verifyProfile(page) {
  const result = await page.evaluate(() => {
    const study = JSON.parse(document.getElementById("report-data").textContent);
    const s = study.summary;
    const baseF = study.provenance.base.f;
    const view = (name) => document.querySelector(`[data-chart="${name}"]`).vegaView;
    const drawn = view("profile").data("points");
    const withFit = s.points.filter((p) => p.delta_nll !== null);
    const same = drawn.length === withFit.length &&
      drawn.every((row, k) => row.value === withFit[k].value && row.delta_nll === withFit[k].delta_nll);
    const wald = s.wald_ci95;
    const estimate = (wald[0] + wald[1]) / 2;
    const sd = (wald[1] - wald[0]) / (2 * 1.959963984540054);
    const quadratic = view("profile").data("quadratic");
    const onParabola = quadratic.length > 0 &&
      quadratic.every((row) => Math.abs(row.quadratic - 0.5 * ((row.value - estimate) / sd) ** 2) < 1e-9);
    const texts = Array.from(document.querySelectorAll('[data-chart="profile"] svg text')).map((t) => t.textContent);
    // The terms kept: those whose range over the points reaches 1 % of f's.
    const fitted = s.points.filter((p) => p.ssq !== null);
    const range = (values) => Math.max(...values) - Math.min(...values);
    const fRange = range(fitted.map((p) => p.f));
    const expectedTerms = Object.keys(fitted[0].ssq).filter((k) => range(fitted.map((p) => p.ssq[k])) >= 0.01 * fRange);
    const terms = Array.from(new Set(view("profile-components").data("components").map((r) => r.term)));
    const leftOut = Object.keys(fitted[0].ssq).filter((k) => !expectedTerms.includes(k));
    const note = Array.from(document.querySelectorAll("#components p.note")).map((p) => p.textContent).join(" ");
    const below = s.points.filter((p) => p.f !== null && p.f < baseF - 1e-6 * Math.max(Math.abs(baseF), 1)).length;
    const intervalCells = Array.from(document.querySelectorAll('table[data-table="intervals"] tbody tr:first-child td'))
      .slice(1).map((td) => td.textContent);
    return { same, onParabola, rule: texts.includes("ΔNLL = 1.92"), terms, expectedTerms, leftOut,
             noted: leftOut.every((k) => note.includes(k)), better: s.better_minimum, below,
             warning: document.querySelectorAll('[data-warning="better-minimum"]').length,
             flagged: document.querySelectorAll('table[data-table="points"] td.flag').length,
             openEnds: s.profile_ci95.filter((e) => e === null).length,
             openCells: intervalCells.filter((t) => t.startsWith("open")).length };
  });
  check(result.same, "profile: the points drawn are the summary's");
  check(result.onParabola, "profile: the quadratic is that of the calibrated Wald interval");
  check(result.rule, "profile: the 1.92 line is labelled");
  check(JSON.stringify(result.terms) === JSON.stringify(["f (all terms)", ...result.expectedTerms]) && result.noted,
        `profile: the terms changing by 1 % of f or more drawn (${result.terms.join(" ")}), the others named (${result.leftOut.join(" ")})`);
  check(result.warning === (result.better ? 1 : 0) && result.flagged === result.below && result.better === (result.below > 0),
        `profile: a better minimum warned of (${result.warning}) and its ${result.below} points flagged (${result.flagged})`);
  check(result.openCells === result.openEnds, `profile: ${result.openEnds} open ends of the interval shown as open`);
}

async function checkPage(browser, target) {
  const page = await openPage(browser, target.page, target.name);
  for (const chart of target.charts) {
    const drawn = await page.$$eval(`[data-chart="${chart}"] svg`, (nodes) => nodes.length);
    check(drawn >= 1, `${target.name}: chart ${chart} drew (${drawn} svg)`);
  }
  await target.verify(page);
  for (const section of await page.$$("main > section")) {
    const id = await section.evaluate((node) => node.id);
    await section.screenshot({ path: path.join(screenshotDirectory, `study-${target.name}-${id}.png`) });
  }
  await page.screenshot({ path: path.join(screenshotDirectory, `study-${target.name}-full.png`), fullPage: true });
  await page.close();
}

await runBrowserTest(screenshotDirectory, [scratch], async (browser) => {
  const targets = makeStudies();
  for (const target of targets) await checkPage(browser, target);
});
