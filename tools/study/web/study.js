// Builds the study page from study.json embedded in it: the tasks, the chart of the study's
// kind, then the failures. Every chart is a Vega-Lite spec over a named dataset, so that what
// is drawn can be compared with the summary.
(function () {
  "use strict";
  const study = JSON.parse(document.getElementById("report-data").textContent);
  const { element, number, section, chart } = window.shoalPage;

  // A cell is its text, or { text, class } for a flagged one. A table shows all its rows, with
  // no inner scroll box that would hide the flagged ones from a reader or a printout.
  function table(parent, name, headers, rows) {
    const head = element("tr", {}, headers.map(function (h) { return element("th", { text: h }); }));
    const body = rows.map(function (row) {
      return element("tr", {}, row.map(function (cell) {
        return typeof cell === "object" ? element("td", { text: cell.text, class: cell.class }) : element("td", { text: cell });
      }));
    });
    parent.appendChild(element("div", { class: "table-wrap", style: "max-height: none" }, [
      element("table", { "data-table": name }, [element("thead", {}, [head]), element("tbody", {}, body)])]));
  }

  function note(parent, text) {
    parent.appendChild(element("p", { class: "note", text: text }));
  }

  function percent(share, digits) {
    return share === null || share === undefined ? "—" : number(100 * share, digits) + " %";
  }

  function signedPercent(share) {
    if (share === null || share === undefined) return "—";
    return (share > 0 ? "+" : "") + number(100 * share, 3) + " %";
  }

  function range(low, high) {
    const a = number(low, 5);
    const b = number(high, 5);
    return a === b ? a : a + " … " + b;
  }

  function overview() {
    const node = section("overview", "shoal-study: " + study.kind, study.directory);
    const done = study.tasks.filter(function (t) { return t.exit_code === 0; }).length;
    const failed = study.tasks.filter(function (t) { return t.exit_code !== null && t.exit_code !== 0; }).length;
    table(node, "overview", ["Tasks", "Complete", "Failed", "Unfinished", "Options"], [[
      String(study.tasks.length), String(done), String(failed),
      String(study.tasks.length - done - failed), JSON.stringify(study.options)]]);
  }

  // Below the results, so that a page of many failures still opens on what the study found.
  // Tasks that failed with the same standard error tail are one group.
  function failures() {
    if (!study.failures.length) return;
    const groups = [];
    study.failures.forEach(function (f) {
      let group = groups.find(function (g) { return g.message === f.stderr_tail; });
      if (!group) { group = { message: f.stderr_tail, ids: [], codes: [] }; groups.push(group); }
      group.ids.push(f.id);
      if (group.codes.indexOf(f.exit_code) < 0) group.codes.push(f.exit_code);
    });
    groups.sort(function (a, b) { return b.ids.length - a.ids.length; });
    const node = section("failures", "Failed tasks: " + study.failures.length + " of " + study.tasks.length,
      "Tasks whose standard error ends in the same lines are grouped, the largest group first; each task's own files are in its directory.");
    groups.forEach(function (g) {
      node.appendChild(element("h3", { text: g.ids.length + (g.ids.length === 1 ? " task" : " tasks") +
        " (exit code " + g.codes.join(", ") + ")" }));
      node.appendChild(element("p", { class: "note", text: "Tasks " + g.ids.join(", ") }));
      node.appendChild(element("pre", { text: g.message }));
    });
  }

  // ---- Jitter -----------------------------------------------------------------------
  function jitter() {
    const s = study.summary;
    const node = section("jitter", "Objective by start",
      "Base fit f = " + number(s.base_f, 10) + "; best f = " + number(s.best_f, 10) + ", reached by " +
      s.reached_best + " of " + s.starts.length + " starts (within " + s.tolerance.toExponential() + " relative)." +
      (s.beats_base ? " A start beats the base fit: the base fit is not the minimum." : " No start beats the base fit."));
    if (s.best_f === null) return;
    // A log axis has no place for 0, the best start's own difference: every start within the
    // tolerance of the best f is drawn on one floor line, named as such.
    const floor = s.tolerance * Math.max(Math.abs(s.best_f), 1);
    const rows = s.starts.map(function (start) {
      const gap = start.f - s.best_f;
      return { id: start.id, f: start.f, gap: gap, drawn: Math.max(gap, floor), max_gradient: start.max_gradient,
               status: start.converged ? "converged" : "not converged" };
    });
    const baseGap = s.base_f - s.best_f;
    const baseDrawn = baseGap > floor ? baseGap : (baseGap >= -floor ? floor : null);
    const rules = [{ y: floor, label: "at the best f (f − f_best ≤ " + number(floor, 2) + ")", colour: "#8c959f", dash: [2, 2] }];
    if (baseDrawn !== null) {
      rules.push({ y: baseDrawn, colour: "#1f2328", dash: [6, 4],
                   label: baseDrawn === floor ? "base fit (at the best f)" : "base fit: f − f_best = " + number(baseGap, 3) });
    }
    const one = { values: [{}] };
    const ruleLayers = [];
    rules.forEach(function (r, k) {
      ruleLayers.push({ data: one, mark: { type: "rule", color: r.colour, strokeDash: r.dash, strokeWidth: 1.5 },
                        encoding: { y: { datum: r.y } } });
      // The two labels sit on either side of their lines when the lines coincide.
      ruleLayers.push({ data: one, mark: { type: "text", text: r.label, color: r.colour, align: k === 0 ? "left" : "right",
                                           baseline: "bottom", dx: k === 0 ? 4 : -4, dy: -3, fontSize: 12 },
                        encoding: { x: { datum: k === 0 ? 0.5 : s.starts.length + 0.5 }, y: { datum: r.y } } });
    });
    chart(node, "objective-by-start", {
      width: 900, height: 320,
      datasets: { starts: rows },
      layer: ruleLayers.concat([
        { data: { name: "starts" }, mark: { type: "point", filled: true, size: 46, opacity: 0.85 },
          encoding: {
            x: { field: "id", type: "quantitative", title: "Start", scale: { domain: [0.5, s.starts.length + 0.5], nice: false }, axis: { tickMinStep: 1 } },
            y: { field: "drawn", type: "quantitative", title: "f − f_best (log scale)", scale: { type: "log" }, axis: { format: ".0e" } },
            color: { field: "status", type: "nominal", title: "Fit",
                     scale: { domain: ["converged", "not converged"], range: ["#0969da", "#e36209"] } },
            shape: { field: "status", type: "nominal", title: "Fit",
                     scale: { domain: ["converged", "not converged"], range: ["circle", "triangle-up"] } },
            tooltip: [{ field: "id", title: "Start" }, { field: "f", format: ".10g" }, { field: "gap", title: "f − f_best", format: ".3e" },
                      { field: "max_gradient", title: "max |g|", format: ".3e" }, { field: "status", title: "Fit" }] } }
      ])
    });
    note(node, "Log axis of f − f_best. The best start itself, at exactly the best f, has f − f_best = 0, which a log axis cannot place: " +
      "it and every start within the tolerance of the best f (" + s.tolerance.toExponential() + " of max(|f_best|, 1)) are drawn on the bottom line, labelled “at the best f”." +
      (baseDrawn === null ? " The base fit lies below every start (f − f_best = " + number(baseGap, 3) + "), so it has no line." : ""));
    minimaSection(s);
    spreadSection(s);
  }

  function minimaSection(s) {
    const node = section("minima", "Distinct minima among the converged starts",
      "Converged starts whose f lie within " + s.tolerance.toExponential() + " of max(|f|, 1) above a minimum's least f are one minimum; " +
      "starts that did not converge but ended at its f are counted beside it.");
    if (!s.minima.length) { note(node, "No start converged."); return; }
    table(node, "minima", ["Minimum", "f", "f − f_best", "Converged starts", "Not converged, same f", "Starts"],
      s.minima.map(function (m, k) {
        const ids = m.starts.concat(m.not_converged).sort(function (a, b) { return a - b; });
        return [String(k + 1) + (k === 0 ? " (lowest)" : ""), number(m.f, 10), number(m.f - s.best_f, 3),
                String(m.starts.length), String(m.not_converged.length),
                ids.length > 16 ? ids.slice(0, 16).join(", ") + ", … (" + ids.length + ")" : ids.join(", ")];
      }));
  }

  // Only the first few minima get a column; study.json holds every one.
  const minimaColumns = 4;

  function spreadSection(s) {
    const node = section("spread", "Parameters at each minimum",
      "Range (min … max) of each active parameter over the converged starts of each minimum. Flagged as a flat ridge: a range at the lowest minimum over " +
      percent(s.ridge_share, 2) + " of the parameter's width, its bound range (for a parameter without bounds, max(|base|, 1)): at one value of f the starts " +
      "left it far apart, so the objective does not determine it there.");
    if (!s.minima.length) return;
    const shown = s.minima.slice(0, minimaColumns);
    const ridges = {};
    s.flat_ridges.forEach(function (r) { ridges[r.name] = r; });
    const headers = ["Parameter", "Base"].concat(shown.map(function (m, k) {
      return (k === 0 ? "Lowest minimum" : "Minimum " + (k + 1)) + ": " + m.starts.length + (m.starts.length === 1 ? " start" : " starts");
    }));
    headers.splice(3, 0, "Flat ridge");
    table(node, "spread", headers, s.parameters.map(function (p, i) {
      const cells = [p.name, number(p.base, 6)];
      shown.forEach(function (m, k) {
        const q = m.parameters[i];
        const ridge = k === 0 ? ridges[p.name] : undefined;
        cells.push(ridge ? { text: range(q.min, q.max), class: "flag" } : range(q.min, q.max));
        if (k === 0) cells.push(ridge ? { text: percent(ridge.share, 2) + " of " + number(ridge.width, 4), class: "flag" } : "");
      });
      return cells;
    }));
    if (s.minima.length > minimaColumns) note(node, (s.minima.length - minimaColumns) + " more minima are in study.json (summary.minima).");
  }

  // ---- Retro ------------------------------------------------------------------------
  // The full run near black and drawn last; the peels in hues of equal weight.
  const peelColours = ["#4c78a8", "#f58518", "#54a24b", "#e45756", "#b279a2", "#72b7b2", "#eeca3b", "#ff9da6", "#9d755d"];

  function retro() {
    const s = study.summary;
    const order = Object.keys(s.mohns_rho);
    const panel = {};
    const mase = s.mase || {};
    order.forEach(function (series) {
      const rho = s.mohns_rho[series];
      panel[series] = series + "   ρ = " + (rho === null ? "—" : (rho > 0 ? "+" : "") + rho.toFixed(4)) +
        (series in mase ? "   MASE = " + (mase[series] === null ? "—" : mase[series].toFixed(2)) : "");
    });
    const lastYear = {};
    s.trajectories.forEach(function (t) { if (t.year.length) lastYear[t.peel] = t.year[t.year.length - 1]; });
    const peels = Object.keys(lastYear).map(Number).sort(function (a, b) { return a - b; });
    const runName = function (peel) { return peel === 0 ? "full run (to " + lastYear[0] + ")" : "peel " + peel + " (to " + lastYear[peel] + ")"; };
    const rows = [];
    s.trajectories.forEach(function (t) {
      t.year.forEach(function (year, i) {
        rows.push({ series: t.series, panel: panel[t.series], peel: t.peel, run: runName(t.peel), year: year,
                    predicted: t.predicted[i], terminal: t.peel > 0 && i === t.year.length - 1 });
      });
    });
    // Each peel's one-step forecast of its first withheld year, beside the year's observation.
    (s.hindcast || []).forEach(function (h) {
      rows.push({ series: h.series, panel: panel[h.series], peel: h.peel, run: runName(h.peel), year: h.year,
                  predicted: h.predicted, forecast: true });
      rows.push({ series: h.series, panel: panel[h.series], peel: h.peel, run: "Observed", year: h.year,
                  predicted: h.observed, observed_point: true });
    });
    const colour = { field: "run", type: "nominal", title: "Run",
                     scale: { domain: peels.map(runName),
                              range: peels.map(function (p) { return p === 0 ? "#1f2328" : peelColours[(p - 1) % peelColours.length]; }) } };
    if ((s.hindcast || []).length) {
      colour.scale.domain = colour.scale.domain.concat(["Observed"]);
      colour.scale.range = colour.scale.range.concat(["#8c959f"]);
    }
    const node = section("peels", "Retrospective peels",
      "Predicted biomass of each series: the full run (black, thick, under the others) and each peel without its last years (coloured). " +
      "Dots: each peel's terminal year, where Mohn's rho compares it with the full run. Crosses: each peel's one-step forecast of its first withheld year, by the model's year step from its last year; grey squares: that year's observation. " +
      "Panels in the report's order; ρ and the hindcast MASE (below 1: the forecast beats \"next year as this year\") in each panel's title.");
    chart(node, "peel-plot", {
      datasets: { trajectories: rows }, data: { name: "trajectories" },
      facet: { field: "panel", type: "nominal", title: null, sort: order.map(function (k) { return panel[k]; }) },
      columns: 4,
      resolve: { scale: { y: "independent" } },
      spec: { width: 215, height: 150,
              encoding: { x: { field: "year", type: "quantitative", title: "Year", axis: { format: "d", tickCount: 5 }, scale: { zero: false } },
                          y: { field: "predicted", type: "quantitative", title: "Predicted biomass", scale: { zero: false } }, color: colour },
              layer: [
                { transform: [{ filter: "datum.peel === 0" }], mark: { type: "line", strokeWidth: 3 } },
                { transform: [{ filter: "datum.peel > 0 && !datum.forecast && !datum.observed_point" }], mark: { type: "line", strokeWidth: 1.5 }, encoding: { detail: { field: "peel" } } },
                { transform: [{ filter: "datum.forecast" }], mark: { type: "point", shape: "cross", filled: true, size: 70 },
                  encoding: { tooltip: [{ field: "series" }, { field: "run" }, { field: "year" }, { field: "predicted", title: "one-step forecast", format: ".4g" }] } },
                { transform: [{ filter: "datum.observed_point" }], mark: { type: "point", shape: "square", filled: false, size: 40, strokeWidth: 1.2 } },
                { transform: [{ filter: "datum.terminal" }], mark: { type: "point", filled: true, size: 48, opacity: 1, stroke: "#fff", strokeWidth: 0.8 },
                  encoding: { tooltip: [{ field: "series" }, { field: "run" }, { field: "year" }, { field: "predicted", format: ".4g" }] } }
              ] }
    });
    const rho = section("rho", "Mohn's rho and hindcast skill");
    const fr = s.forecast_rho || {};
    const adj = s.mase_adj || {};
    table(rho, "rho", ["Series", "Mohn's rho", "MASE", "MASE.adj", "Forecast rho"], order.map(function (k) {
      return [k, number(s.mohns_rho[k], 4), number(mase[k], 3), number(adj[k], 3), number(fr[k], 4)];
    }));
    if (s.joint_mase !== undefined) rho.appendChild(element("p", { class: "note", text: "Joint MASE over all series: " + number(s.joint_mase, 3) + "." }));
  }

  // ---- Simulate ---------------------------------------------------------------------
  function simulate() {
    const s = study.summary;
    const node = section("errors", "Relative errors of the estimates",
      "Converged: " + percent(s.converged, 3) + " of the fits. Every fit with an estimate counts (" + s.fits + "), " +
      s.fits_without_interval + " of them without intervals (no positive-definite Hessian). " +
      "Relative error: exp(estimate − truth) − 1 for a log_ parameter, " +
      "(estimate − truth) / |truth| otherwise. Each parameter has its own panel and its own scale, so that one parameter's large errors " +
      "do not flatten the others: read each axis (relative error in %). Box: quartiles; whiskers: 1.5 IQR; dots beyond: single fits. Line: no error.");
    const rows = [];
    const names = s.parameters.map(function (p) { return p.name; });
    s.parameters.forEach(function (p) { p.relative_errors.forEach(function (e) { rows.push({ name: p.name, error: e }); }); });
    chart(node, "error-boxes", {
      datasets: { errors: rows }, data: { name: "errors" },
      facet: { field: "name", type: "nominal", title: null, sort: names, header: { labelFontSize: 11 } },
      columns: 6,
      resolve: { scale: { y: "independent" } },
      spec: { width: 130, height: 110, layer: [
        { mark: { type: "rule", color: "#8c959f" }, encoding: { y: { datum: 0 } } },
        { mark: { type: "boxplot", extent: 1.5, size: 40 },
          encoding: { y: { field: "error", type: "quantitative", title: null, axis: { format: ",~%" } } } }
      ] }
    });
    const cover = section("coverage", "Coverage of the calibrated 95 % intervals",
      "The share of the fits with an interval whose calibrated 95 % interval holds the truth: the .std sd scaled by sqrt(2 f / y), " +
      "f the fit's objective and y = 8 × years its observations. The table gives the coverage of the .std intervals too. " +
      "The dashed line is the nominal 95 %.");
    chart(cover, "coverage-bars", {
      width: 900, height: 260,
      datasets: { coverage: s.parameters.map(function (p) { return { name: p.name, coverage: p.coverage95, intervals: p.intervals }; }) },
      data: { name: "coverage" },
      layer: [
        { mark: "bar", encoding: { x: { field: "name", type: "nominal", title: "Parameter", sort: names },
                                  y: { field: "coverage", type: "quantitative", title: "Coverage", scale: { domain: [0, 1] }, axis: { format: "%" } },
                                  tooltip: [{ field: "name" }, { field: "coverage", format: ".1%" }, { field: "intervals", title: "fits with an interval" }] } },
        { mark: { type: "rule", color: "#c0392b", strokeDash: [4, 4] }, encoding: { y: { datum: 0.95 } } }
      ]
    });
    table(cover, "simulate", ["Parameter", "Truth", "Median rel. error", "5 % quantile", "95 % quantile", "Coverage of the 95 % intervals",
                              "Coverage of the .std intervals", "Fits with an interval", "Fits without one"],
      s.parameters.map(function (p) {
        return [p.name, number(p.truth, 6), signedPercent(p.median_relative_error), signedPercent(p.q05), signedPercent(p.q95),
                percent(p.coverage95, 3), percent(p.coverage95_fixed_sigma, 3), String(p.intervals), String(p.no_interval)];
      }));
  }

  // ---- Chains run until converged ---------------------------------------------------
  // The verdict first: whether the pooled draws describe the posterior at all.
  function chainsVerdict() {
    const s = study.summary;
    const node = section("verdict", "MCMC verdict",
      s.available ? s.chains + " chains; goals: every R-hat at most " + s.goals.max_rhat + ", every bulk and tail ESS at least " + s.goals.min_ess + "." : null);
    const verdict = s.available ? s.verdict : "not-converged";
    const banner = element("div", { class: "verdict " + verdict, "data-verdict": "mcmc" }, [
      element("h2", { text: s.conclusion.charAt(0).toUpperCase() + s.conclusion.slice(1) })]);
    const reasons = s.available ? s.reasons : [s.reason];
    if (reasons.length) {
      banner.appendChild(element("ul", {}, reasons.map(function (reason) { return element("li", { text: reason }); })));
    }
    node.appendChild(banner);
    if (s.advice) node.appendChild(element("p", { "data-advice": "", text: s.advice }));
  }

  function chains() {
    const s = study.summary;
    if (!s.rounds) {
      section("chains", "MCMC chains", s.available ? s.chains + " chains" : "Not available: " + s.reason);
      return;
    }
    const rounds = section("rounds", "Rounds",
      "Each round continues every chain by as many draws as all the rounds before it; the burn-in is the first round's alone. " +
      "Draws per chain count every draw, burn-in included; " + number(s.seconds, 4) + " s in all.");
    table(rounds, "rounds", ["Round", "Draws per chain", "Largest R-hat", "Least bulk ESS", "Least tail ESS", "Seconds"],
      s.rounds.map(function (r, k) {
        return [String(k + 1), String(r.draws_per_chain), number(r.max_rhat, 4), number(r.min_ess_bulk, 4),
                number(r.min_ess_tail, 4), number(r.seconds, 3)];
      }));
    if (s.slowest_parameters && s.slowest_parameters.length) {
      const slow = section("slowest", "Parameters that miss a goal", "The slowest first: those without diagnostics, then by their smaller ESS.");
      table(slow, "slowest", ["Parameter", "R-hat", "Bulk ESS", "Tail ESS"], s.slowest_parameters.map(function (p) {
        return [p.name, number(p.rhat, 4), number(p.ess_bulk, 4), number(p.ess_tail, 4)];
      }));
    }
    if (s.available) {
      const pooled = section("posterior", "The pooled chains", "The posterior summaries, traces and bands of the chains together:");
      pooled.appendChild(element("p", {}, [element("a", { href: "chains-report.html", text: "chains-report.html" })]));
    }
  }


  // ---- Profile ----------------------------------------------------------------------
  // Components that change by less than this share of the objective's own change over the
  // profile are left out of the component chart.
  const componentShare = 0.01;

  function profile() {
    const s = study.summary;
    const baseF = study.provenance.base.f;
    const wald = s.wald_ci95;
    const estimate = wald ? (wald[0] + wald[1]) / 2 : null;
    const sd = wald ? (wald[1] - wald[0]) / (2 * 1.959963984540054) : null;
    // Below the base fit by more than the summary's tolerance, as better_minimum counts them.
    const isBelow = function (f) { return f !== null && f < baseF - 1e-6 * Math.max(Math.abs(baseF), 1); };
    const below = s.points.filter(function (p) { return isBelow(p.f); });
    if (s.better_minimum) {
      const warning = element("div", { class: "verdict not-converged", "data-warning": "better-minimum" }, [
        element("h2", { text: "A better minimum: the base fit is not the minimum" }),
        element("p", { text: "At " + below.map(function (p) { return s.parameter + " = " + number(p.value, 6) + " (f = " + number(p.f, 10) + ")"; }).join(", ") +
          " the fit with " + s.parameter + " held fixed ends below the base fit's f = " + number(baseF, 10) +
          ". Refit the base from there: the profile and both intervals are taken against a fit that is not the best." })]);
      document.getElementById("report").appendChild(warning);
    }
    const node = section("profile", "Likelihood profile of " + s.parameter,
      "ΔNLL = NLL − NLL of the base fit, NLL = (y/2) log f with y = 8 × years, each point a refit with " + s.parameter +
      " held at its value and every other parameter estimated. Dashed red: ΔNLL = 1.92, where the 95 % profile interval ends. " +
      "Grey: the quadratic approximation ½ ((x − estimate) / sd)² of the calibrated sd, whose 1.92 crossings are the Wald interval. " +
      "Hollow triangles: points whose fit did not converge; they are left out of the interval. " +
      "Red diamonds: points whose f lies below the base fit's, a better minimum.");
    const rows = s.points.filter(function (p) { return p.delta_nll !== null; }).map(function (p) {
      return { value: p.value, delta_nll: p.delta_nll, f: p.f, status: p.converged ? "converged" : "not converged",
               below: isBelow(p.f) };
    });
    const values = s.points.map(function (p) { return p.value; });
    const low = Math.min.apply(null, values), high = Math.max.apply(null, values);
    const top = Math.max(3, Math.max.apply(null, rows.map(function (r) { return r.delta_nll; }).concat([0])) * 1.1);
    const quadratic = [];
    if (wald) {
      for (let i = 0; i <= 200; ++i) {
        const x = low + (high - low) * i / 200;
        const q = 0.5 * Math.pow((x - estimate) / sd, 2);
        if (q <= top) quadratic.push({ value: x, quadratic: q });
      }
    }
    const one = { values: [{}] };
    const layers = [
      { data: one, mark: { type: "rule", color: "#c0392b", strokeDash: [6, 4], strokeWidth: 1.5 }, encoding: { y: { datum: 1.92 } } },
      { data: one, mark: { type: "text", text: "ΔNLL = 1.92", color: "#c0392b", align: "left", baseline: "bottom", dx: 4, dy: -3 },
        encoding: { x: { datum: low }, y: { datum: 1.92 } } },
      { data: { name: "quadratic" }, mark: { type: "line", color: "#8c959f", strokeWidth: 2, strokeDash: [2, 2] },
        encoding: { x: { field: "value", type: "quantitative" }, y: { field: "quadratic", type: "quantitative" } } },
      { data: { name: "points" }, mark: { type: "line", color: "#0969da", strokeWidth: 2 },
        transform: [{ filter: "datum.status === 'converged'" }],
        encoding: { x: { field: "value", type: "quantitative" }, y: { field: "delta_nll", type: "quantitative" } } },
      { data: { name: "points" }, mark: { type: "point", size: 60, opacity: 1, strokeWidth: 1.5 },
        encoding: {
          x: { field: "value", type: "quantitative", title: s.parameter, scale: { domain: [low, high], nice: false, zero: false },
               axis: { tickCount: 8, labelOverlap: true } },
          y: { field: "delta_nll", type: "quantitative", title: "ΔNLL", scale: { domainMax: top } },
          color: { field: "status", type: "nominal", title: "Fit", scale: { domain: ["converged", "not converged"], range: ["#0969da", "#e36209"] } },
          shape: { field: "status", type: "nominal", title: "Fit", scale: { domain: ["converged", "not converged"], range: ["circle", "triangle-up"] } },
          fill: { condition: { test: "datum.status === 'converged'", value: "#0969da" }, value: "transparent" },
          tooltip: [{ field: "value", format: ".6g" }, { field: "delta_nll", title: "ΔNLL", format: ".4f" }, { field: "f", format: ".10g" },
                    { field: "status", title: "Fit" }] } },
      { data: { name: "points" }, transform: [{ filter: "datum.below" }],
        mark: { type: "point", shape: "diamond", size: 220, color: "#b3261e", strokeWidth: 2.5, filled: false },
        encoding: { x: { field: "value", type: "quantitative" }, y: { field: "delta_nll", type: "quantitative" } } }
    ];
    chart(node, "profile", { width: 900, height: 340, datasets: { points: rows, quadratic: quadratic }, layer: layers });
    const end = function (value) { return value === null ? "open (not reached in the range)" : number(value, 6); };
    table(node, "intervals", ["Interval", "Lower", "Upper"], [
      ["95 % profile interval (ΔNLL = 1.92)", end(s.profile_ci95[0]), end(s.profile_ci95[1])],
      ["95 % calibrated Wald interval", wald ? number(wald[0], 6) : "—", wald ? number(wald[1], 6) : "—"]]);
    components(s);
    table(section("points", "Points", "Each point's refit; f and the fit terms as its report and its console give them."),
      "points", ["Value", "f", "NLL", "ΔNLL", "Converged"], s.points.map(function (p) {
        return [number(p.value, 6), isBelow(p.f) ? { text: number(p.f, 10), class: "flag" } : number(p.f, 10),
                number(p.nll, 6), number(p.delta_nll, 4), p.delta_nll === null ? "no result" : (p.converged ? "yes" : { text: "no", class: "warnflag" })];
      }));
  }

  // Each fit term's change from its own least value over the profile (r4ss's convention),
  // beside that of f, their sum.
  function components(s) {
    const fitted = s.points.filter(function (p) { return p.ssq !== null; });
    const node = section("components", "Fit terms along the profile",
      "Δssq of each series' fit term from its least value over the points, and Δf of their sum; the terms as shoal's console prints them " +
      "(6 significant digits). Terms that change by less than " + number(100 * componentShare, 2) + " % of f's change are left out.");
    if (fitted.length < 2) { note(node, "Fewer than two points have a fit."); return; }
    const series = Object.keys(fitted[0].ssq);
    const spread = function (key) {
      const v = fitted.map(function (p) { return key === null ? p.f : p.ssq[key]; });
      return { least: Math.min.apply(null, v), range: Math.max.apply(null, v) - Math.min.apply(null, v) };
    };
    const total = spread(null);
    const kept = series.filter(function (k) { return spread(k).range >= componentShare * total.range; });
    const left = series.filter(function (k) { return kept.indexOf(k) < 0; });
    const rows = [];
    fitted.forEach(function (p) {
      rows.push({ value: p.value, term: "f (all terms)", delta: p.f - total.least });
      kept.forEach(function (k) { rows.push({ value: p.value, term: k, delta: p.ssq[k] - spread(k).least }); });
    });
    const domain = ["f (all terms)"].concat(kept);
    chart(node, "profile-components", {
      width: 900, height: 320, datasets: { components: rows }, data: { name: "components" },
      mark: { type: "line", point: true, strokeWidth: 2 },
      encoding: {
        x: { field: "value", type: "quantitative", title: s.parameter, scale: { zero: false, nice: false },
             axis: { tickCount: 8, labelOverlap: true } },
        y: { field: "delta", type: "quantitative", title: "Δssq" },
        color: { field: "term", type: "nominal", title: "Term", scale: { domain: domain, range: ["#1f2328"].concat(peelColours) } },
        strokeWidth: { condition: { test: "datum.term === 'f (all terms)'", value: 3.5 }, value: 2 },
        tooltip: [{ field: "term" }, { field: "value", format: ".6g" }, { field: "delta", title: "Δssq", format: ".4g" }] }
    });
    if (left.length) note(node, "Left out, changing by less than " + number(100 * componentShare, 2) + " % of f's change: " + left.join(", ") + ".");
  }

  if (study.kind === "chains" && study.summary.rounds) chainsVerdict();

  overview();
  ({ jitter: jitter, retro: retro, simulate: simulate, chains: chains, profile: profile })[study.kind]();
  failures();
  window.shoalPage.finish();
})();
