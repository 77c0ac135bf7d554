// Builds the report page from the summary embedded in it. Every chart is a Vega-Lite spec
// whose data is a named dataset, so that a test can compare what is drawn with the summary.
(function () {
  "use strict";
  const report = JSON.parse(document.getElementById("report-data").textContent);
  const { root, element, number, section, unavailable, chart } = window.shoalPage;

  // ---- Verdict -----------------------------------------------------------------------
  // On a report over chains the chains' verdict comes first: it says whether the posterior
  // summaries can be used, which the optimizer's verdict cannot.
  function mcmcBanner() {
    const mcmc = report.mcmc;
    const banner = element("div", { class: "verdict " + mcmc.verdict, "data-verdict": "mcmc" }, [
      element("h2", { text: "MCMC verdict: " + mcmc.verdict.replace(/-/g, " ") })
    ]);
    banner.appendChild(mcmc.reasons.length
      ? element("ul", {}, mcmc.reasons.map(function (reason) { return element("li", { text: reason }); }))
      : element("div", { text: "Every R-hat at most 1.01 and every bulk and tail ESS at least 400, from " + mcmc.chains + " chains." }));
    return banner;
  }

  function verdictSection() {
    const convergence = report.convergence;
    const node = element("section", { id: "verdict", "data-section": "verdict" });
    if (report.mcmc.available) node.appendChild(mcmcBanner());
    const banner = element("div", { class: "verdict " + convergence.verdict, "data-verdict": "optimizer" }, [
      element("h2", { text: (report.mcmc.available ? "Optimizer verdict: " : "Verdict: ") + convergence.verdict.replace(/-/g, " ") })
    ]);
    if (convergence.reasons.length) {
      banner.appendChild(element("ul", {}, convergence.reasons.map(function (reason) {
        return element("li", { text: reason });
      })));
    } else {
      banner.appendChild(element("div", { text: "Gradient below the criterion, Hessian positive definite, no parameter at a bound, no CV above 100 %, no correlation beyond ±0.95." }));
    }
    node.appendChild(banner);
    const facts = [
      ["Objective f", number(report.objective.f, 8)],
      ["−log L = (y/2)·log f, without constant terms", number(report.objective.nll, 6)],
      ["AICc (p = " + report.objective.parameters + ", y = " + report.objective.observations + ")", number(report.objective.aicc, 6)],
      ["Largest |gradient| at the estimate", number(convergence.max_gradient)],
      ["Criterion of the last phase", number(convergence.criterion)],
      ["Expected decrease ½ gᵀH⁻¹g", number(convergence.expected_decrease)],
      ["Hessian eigenvalues (min … max)", convergence.min_eigenvalue === null ? "—" :
        number(convergence.min_eigenvalue) + " … " + number(convergence.max_eigenvalue)],
      ["Condition number", number(convergence.condition_number)],
      ["Years of data", String(report.run.years)],
      ["Active parameters", String(report.run.active_parameters)]
    ];
    if (report.objective.aicc_estimated !== undefined) {
      facts.splice(3, 0, ["AICc with p = " + report.objective.estimated_parameters + " estimated", number(report.objective.aicc_estimated, 6)]);
    }
    node.appendChild(element("div", { class: "facts" }, facts.map(function (fact) {
      return element("div", { class: "fact" }, [element("b", { text: fact[0] }), document.createTextNode(fact[1])]);
    })));
    root.appendChild(node);
  }

  // ---- Fit --------------------------------------------------------------------------
  function biomassRows() {
    const rows = [];
    for (const series of report.fit) {
      if (series.kind !== "biomass" && series.kind !== "area biomass") continue;
      const label = series.series + (series.kind === "area biomass" ? " (share × total)" : "");
      series.year.forEach(function (year, t) {
        const row = { series: label, year: year, observed: series.observed[t], predicted: series.predicted[t] };
        if (series.band95.length) { row.lower = series.band95[t][0]; row.upper = series.band95[t][1]; }
        if (series.posterior95) { row.posterior_lower = series.posterior95[t][0]; row.posterior_upper = series.posterior95[t][1]; }
        rows.push(row);
      });
    }
    return rows;
  }

  // One shared colour scale names every layer in one legend; only the layers drawn are named.
  function colours() {
    const domain = ["Observed", "Predicted"];
    const range = ["#1f2328", "#0969da"];
    if (report.sections.covariance.available) { domain.push("95 % delta-method band"); range.push("#9ecae9"); }
    if (report.mcmc.available) { domain.push("95 % posterior band"); range.push("#fdae6b"); }
    return { domain: domain, range: range };
  }

  function seriesOrder(kinds) {
    return report.fit.filter(function (series) { return kinds.indexOf(series.kind) >= 0; })
      .map(function (series) { return series.series + (series.kind === "area biomass" ? " (share × total)" : ""); })
      .filter(function (name, i, all) { return all.indexOf(name) === i; });
  }

  function fitSection() {
    const node = section("biomass", "Observed and predicted biomass",
      "Points: observed biomass. Line: predicted at the estimate. Bands: 95 % intervals of the prediction, by the delta method on log biomass with the parameters' covariance" +
      (report.mcmc.available ? ", and from the posterior draws." : ".") +
      " The area series of P and F are the model's total split by the observed shares. Biomass in the units of the data file.");
    const rows = biomassRows();
    const layers = [];
    if (report.sections.covariance.available) {
      layers.push({ mark: { type: "area", opacity: 0.55 },
                    encoding: { y: { field: "lower", type: "quantitative" }, y2: { field: "upper" },
                                color: { datum: "95 % delta-method band" } } });
    } else {
      unavailable(node, "no delta-method band: " + report.sections.covariance.reason);
    }
    if (report.mcmc.available) {
      layers.push({ mark: { type: "area", opacity: 0.45 },
                    encoding: { y: { field: "posterior_lower", type: "quantitative" }, y2: { field: "posterior_upper" },
                                color: { datum: "95 % posterior band" } } });
    }
    layers.push({ mark: { type: "line", strokeWidth: 2 },
                  encoding: { y: { field: "predicted", type: "quantitative" }, color: { datum: "Predicted" } } });
    layers.push({ mark: { type: "point", filled: true, size: 28 },
                  encoding: { y: { field: "observed", type: "quantitative", title: "Biomass" },
                              color: { datum: "Observed", scale: colours(), title: null },
                              tooltip: [{ field: "series" }, { field: "year" }, { field: "observed", format: ".4g" },
                                        { field: "predicted", format: ".4g" }] } });
    for (const series of report.fit) {
      if (series.band_reason) node.appendChild(element("p", { class: "note", text: series.series + ": no delta-method band, " + series.band_reason + "." }));
    }
    chart(node, "biomass", {
      datasets: { biomass: rows }, data: { name: "biomass" },
      facet: { field: "series", type: "nominal", title: null, sort: seriesOrder(["biomass", "area biomass"]) }, columns: 3,
      spec: { width: 340, height: 170,
              encoding: { x: { field: "year", type: "quantitative", title: "Year", axis: { format: "d", tickCount: 5, labelOverlap: true }, scale: { zero: false } } },
              layer: layers },
      resolve: { scale: { y: "independent" } }
    });
  }

  // Each fitted series' panel, labelled with its runs test.
  function residualLabels() {
    const labels = {};
    for (const test of report.residual_tests) {
      labels[test.series] = test.series + " · runs test " +
        (test.p_value === null ? "failed (" + test.reason + ")" : "p = " + number(test.p_value, 2) + (test.passed ? ", passed" : ", failed"));
    }
    return labels;
  }

  function residualSection() {
    const node = section("residuals", "Log residuals by year",
      "log(observed + 0.001) − log(predicted + 0.001) for every fitted series; their squares add up to the fit terms of the objective. " +
      "Panels are shaded by the runs test of their signs (one-sided for positive autocorrelation, passed at p ≥ 0.05); dashed lines at ±3σ, σ from the average moving range; residuals beyond them are marked. " +
      "Joint RMSE " + number(report.residual_joint_rmse, 3) + ".");
    const labels = residualLabels();
    const tests = {};
    for (const test of report.residual_tests) tests[test.series] = test;
    const rows = [];
    for (const series of report.fit) {
      if (series.kind !== "biomass") continue;
      const test = tests[series.series];
      series.year.forEach(function (year, t) {
        const residual = series.log_residual[t];
        rows.push({ series: labels[series.series], year: year, residual: residual, sigma3: test.sigma3,
                    status: test.passed ? "Runs test passed" : "Runs test failed", beyond: Math.abs(residual) > test.sigma3 });
      });
    }
    const order = seriesOrder(["biomass"]).map(function (name) { return labels[name]; });
    chart(node, "residuals", {
      datasets: { residuals: rows }, data: { name: "residuals" },
      facet: { field: "series", type: "nominal", title: null, sort: order, header: { labelLimit: 300 } }, columns: 4,
      spec: { width: 240, height: 130, layer: [
        { transform: [{ aggregate: [{ op: "min", field: "status", as: "status" }], groupby: ["series"] }],
          mark: { type: "rect", opacity: 0.14 },
          encoding: { x: { value: 0 }, x2: { value: "width" }, y: { value: 0 }, y2: { value: "height" },
                      color: { field: "status", type: "nominal", title: null,
                               scale: { domain: ["Runs test passed", "Runs test failed"], range: ["#2da44e", "#cf222e"] } } } },
        { mark: { type: "rule", color: "#8c959f" }, encoding: { y: { datum: 0 } } },
        { mark: { type: "rule", color: "#57606a", strokeDash: [4, 3] }, encoding: { y: { field: "sigma3", aggregate: "min" } } },
        { transform: [{ calculate: "-datum.sigma3", as: "lower3" }],
          mark: { type: "rule", color: "#57606a", strokeDash: [4, 3] }, encoding: { y: { field: "lower3", aggregate: "min" } } },
        { mark: { type: "bar", width: { band: 0.7 }, color: "#0969da" },
          encoding: { x: { field: "year", type: "ordinal", title: "Year", axis: { labelOverlap: "greedy", labelAngle: 0 } },
                      y: { field: "residual", type: "quantitative", title: "Log residual" },
                      tooltip: [{ field: "series" }, { field: "year" }, { field: "residual", format: ".3f" }] } },
        { transform: [{ filter: "datum.beyond" }],
          mark: { type: "point", shape: "triangle-up", filled: true, size: 60, color: "#cf222e" },
          encoding: { x: { field: "year", type: "ordinal" }, y: { field: "residual", type: "quantitative" } } }
      ] }
    });
  }

  function catchSection() {
    const node = section("catches", "Catches and area shares",
      "Observed catches (units of the data file), which the model takes as given, and the observed shares by which it splits stocks P and F into areas.");
    const catches = [];
    const shares = [];
    for (const series of report.fit) {
      if (series.kind === "catch") {
        series.year.forEach(function (year, t) { catches.push({ series: series.series, year: year, catch: series.observed[t] }); });
      } else if (series.kind === "share") {
        const parts = series.series.split("_");
        series.year.forEach(function (year, t) {
          shares.push({ stock: "Stock " + parts[0], area: parts[1], year: year, share: series.observed[t] });
        });
      }
    }
    chart(node, "catches", {
      datasets: { catches: catches }, data: { name: "catches" },
      facet: { field: "series", type: "nominal", title: null, sort: seriesOrder(["catch"]) }, columns: 4,
      spec: { width: 240, height: 120, mark: { type: "line", point: { size: 12 } },
              encoding: { x: { field: "year", type: "quantitative", title: "Year", axis: { format: "d", tickCount: 5, labelOverlap: true }, scale: { zero: false } },
                          y: { field: "catch", type: "quantitative", title: "Catch" },
                          tooltip: [{ field: "series" }, { field: "year" }, { field: "catch", format: ".4g" }] } },
      resolve: { scale: { y: "independent" } }
    });
    chart(node, "shares", {
      datasets: { shares: shares }, data: { name: "shares" },
      facet: { field: "stock", type: "nominal", title: null }, columns: 2,
      spec: { width: 420, height: 160, mark: { type: "area" },
              encoding: { x: { field: "year", type: "quantitative", title: "Year", axis: { format: "d", tickCount: 5, labelOverlap: true }, scale: { zero: false } },
                          y: { field: "share", type: "quantitative", stack: "zero", title: "Share of the stock's biomass", scale: { domain: [0, 1] } },
                          color: { field: "area", type: "nominal", title: "Area" },
                          tooltip: [{ field: "stock" }, { field: "area" }, { field: "year" }, { field: "share", format: ".3f" }] } }
    });
  }

  // ---- Parameters -------------------------------------------------------------------
  function table(parent, name, headers, rows, options) {
    const head = element("tr", {}, headers.map(function (h) { return element("th", { text: h }); }));
    const body = rows.map(function (row) {
      const tr = element("tr", row.class ? { class: row.class } : {});
      for (const cell of row.cells) {
        const attributes = { text: cell.text };
        if (cell.class) attributes.class = cell.class;
        if (cell.title) attributes.title = cell.title;
        tr.appendChild(element("td", attributes));
      }
      return tr;
    });
    parent.appendChild(element("div", { class: options && options.whole ? "table-wrap whole" : "table-wrap" }, [
      element("table", { "data-table": name }, [element("thead", {}, [head]), element("tbody", {}, body)])
    ]));
  }

  function parameterSection() {
    const node = section("parameters", "Parameters",
      "Values from the final binary parameter file, on the parameters' own (log) scale. Intervals: 95 %, on the minimizer's scale mapped back, so that none crosses a bound. " +
      "CV: of X for a parameter log X, √(exp(sd²) − 1); of the value itself otherwise. " +
      "Flags: within 1 % of the bound range of a bound, where the delta method does not apply" +
      (report.mcmc.available ? " (the interval shown there is the posterior's)" : "") + "; CV above 100 %.");
    if (!report.sections.sd_report.available) unavailable(node, "no standard deviations: " + report.sections.sd_report.reason);
    const rows = report.parameters.map(function (p, i) {
      const flags = [];
      const delta = p.delta_method !== false;
      if (!delta) flags.push(p.delta_method_reason);
      else if (p.at_bound) flags.push("at bound");
      if (delta && p.cv !== null && p.cv > 1) flags.push("CV > 100 %");
      const posterior = !delta && p.posterior_ci95 ? p.posterior_ci95 : null;
      const interval = posterior || (delta ? p.ci95 : null);
      const note = posterior ? " (posterior)" : "";
      return {
        class: p.active ? "" : "inactive",
        cells: [
          { text: (i + 1) + "  " + p.name }, { text: String(p.phase) }, { text: p.active ? "yes" : "fixed" },
          { text: number(p.value, 6), class: p.at_bound ? "flag" : "" },
          { text: number(p.lower) }, { text: number(p.upper) },
          { text: delta ? number(p.sd) : "—", title: delta ? "" : p.delta_method_reason },
          { text: !delta || p.cv === null ? "—" : p.cv > 1e4 ? "> 10⁶" : (100 * p.cv).toFixed(1), class: delta && p.cv !== null && p.cv > 1 ? "warnflag" : "" },
          { text: interval ? number(interval[0], 5) + note : "—" }, { text: interval ? number(interval[1], 5) + note : "—" },
          { text: flags.join(", "), class: flags.length ? "flag" : "" }
        ]
      };
    });
    table(node, "parameters", ["Parameter", "Phase", "Active", "Value", "Lower", "Upper", "SD", "CV %", "95 % low", "95 % high", "Flags"], rows, { whole: true });
  }

  function correlationSection() {
    const node = section("correlations", "Correlations of the estimates",
      "Correlations of the active parameters from the covariance of the estimates; pairs beyond ±0.95 are outlined.");
    const correlations = report.correlations;
    if (!correlations.available) { unavailable(node, correlations.reason); return; }
    const rows = [];
    correlations.names.forEach(function (a, i) {
      correlations.names.forEach(function (b, j) {
        rows.push({ row: a, column: b, r: correlations.matrix[i][j], strong: i !== j && Math.abs(correlations.matrix[i][j]) > 0.95 });
      });
    });
    const order = correlations.names;
    chart(node, "correlations", {
      datasets: { correlations: rows }, data: { name: "correlations" },
      width: 16 * order.length, height: 16 * order.length,
      layer: [
        { mark: "rect",
          encoding: { x: { field: "column", type: "nominal", sort: order, title: null, axis: { labelAngle: -60 } },
                      y: { field: "row", type: "nominal", sort: order, title: null },
                      color: { field: "r", type: "quantitative", title: "Correlation r",
                               scale: { scheme: "redblue", domain: [-1, 1], reverse: true } },
                      tooltip: [{ field: "row" }, { field: "column" }, { field: "r", format: ".3f" }] } },
        { transform: [{ filter: "datum.strong" }], mark: { type: "rect", fill: null, stroke: "#1f2328", strokeWidth: 1.5 },
          encoding: { x: { field: "column", type: "nominal", sort: order }, y: { field: "row", type: "nominal", sort: order } } }
      ]
    });
  }

  function eigenSection() {
    const node = section("eigenvalues", "Eigenvalue spectrum of the Hessian",
      "Eigenvalues of the symmetrized Hessian of the objective on the minimizer's scale, smallest first, on a log scale. A minimum needs them all positive; a wide spread means some combinations of parameters are poorly determined.");
    const convergence = report.convergence;
    if (!convergence.hessian.available) { unavailable(node, convergence.hessian.reason); return; }
    const rows = convergence.eigenvalues.map(function (value, i) {
      return { rank: i + 1, magnitude: Math.abs(value), sign: value > 0 ? "positive" : "zero or negative", eigenvalue: value };
    });
    chart(node, "eigenvalues", {
      datasets: { eigenvalues: rows }, data: { name: "eigenvalues" },
      width: 640, height: 240, mark: { type: "point", filled: true, size: 60 },
      encoding: { x: { field: "rank", type: "quantitative", title: "Rank (smallest first)", axis: { tickMinStep: 1 } },
                  y: { field: "magnitude", type: "quantitative", scale: { type: "log" }, axis: { format: "~e" }, title: "|Eigenvalue| (log scale)" },
                  color: { field: "sign", type: "nominal", title: "Sign", scale: { domain: ["positive", "zero or negative"], range: ["#0969da", "#cf222e"] } },
                  tooltip: [{ field: "rank" }, { field: "eigenvalue", format: ".4g" }] }
    });
  }

  // ---- MCMC -------------------------------------------------------------------------
  function mcmcSection() {
    const node = section("mcmc", "MCMC",
      "Posterior draws saved by the sampler, on the parameters' own (log) scale. ESS and R-hat after Vehtari et al. (2021): flagged when R-hat > 1.01 or an ESS < 400.");
    const mcmc = report.mcmc;
    if (!mcmc.available) { unavailable(node, mcmc.reason); return; }
    node.appendChild(element("p", { text: mcmc.chains + " chain(s) of " + mcmc.draws_per_chain + " saved draws each. Acceptance rate: " +
      (mcmc.acceptance_rate === null ? "not known (" + mcmc.acceptance_rate_reason + ")" : number(mcmc.acceptance_rate)) +
      ". Share of saved states that moved: " + number(mcmc.moved_share) + "." }));
    for (const note of mcmc.notes) node.appendChild(element("p", { class: "note", text: note }));
    const rows = mcmc.parameters.map(function (p) {
      const badR = p.rhat === null || p.rhat > 1.01;
      const badBulk = p.ess_bulk === null || p.ess_bulk < 400;
      const badTail = p.ess_tail === null || p.ess_tail < 400;
      return { cells: [
        { text: p.name }, { text: number(p.mean, 5) }, { text: number(p.sd) }, { text: number(p["q2.5"], 5) },
        { text: number(p.q50, 5) }, { text: number(p["q97.5"], 5) },
        { text: p.ess_bulk === null ? "—" : p.ess_bulk.toFixed(0), class: badBulk ? "flag" : "" },
        { text: p.ess_tail === null ? "—" : p.ess_tail.toFixed(0), class: badTail ? "flag" : "" },
        { text: p.rhat === null ? "—" : p.rhat.toFixed(3), class: badR ? "flag" : "" }
      ] };
    });
    table(node, "mcmc", ["Parameter", "Mean", "SD", "2.5 %", "50 %", "97.5 %", "ESS bulk", "ESS tail", "R-hat"], rows);

    const traces = [];
    const densities = [];
    for (const p of mcmc.parameters) {
      p.trace.forEach(function (trace, c) {
        trace.values.forEach(function (value, k) {
          traces.push({ parameter: p.name, chain: "chain " + (c + 1), draw: k * trace.step + 1, value: value });
        });
      });
      for (const bin of p.density) densities.push({ parameter: p.name, x0: bin.x0, x1: bin.x1, density: bin.density });
    }
    const order = mcmc.parameters.map(function (p) { return p.name; });
    node.appendChild(element("h3", { text: "Traces, per chain" }));
    chart(node, "traces", {
      datasets: { traces: traces }, data: { name: "traces" },
      facet: { field: "parameter", type: "nominal", title: null, sort: order }, columns: 3,
      spec: { width: 330, height: 90, mark: { type: "line", strokeWidth: 0.8, opacity: 0.85 },
              encoding: { x: { field: "draw", type: "quantitative", title: "Saved draw" },
                          y: { field: "value", type: "quantitative", title: "Value", scale: { zero: false } },
                          color: { field: "chain", type: "nominal", title: "Chain" } } },
      resolve: { scale: { y: "independent" } }
    });
    node.appendChild(element("h3", { text: "Posterior densities, chains pooled" }));
    chart(node, "densities", {
      datasets: { densities: densities }, data: { name: "densities" },
      facet: { field: "parameter", type: "nominal", title: null, sort: order }, columns: 4,
      spec: { width: 230, height: 90, mark: { type: "rect", color: "#8250df", opacity: 0.8 },
              encoding: { x: { field: "x0", type: "quantitative", title: "Value", scale: { zero: false } }, x2: { field: "x1" },
                          y: { field: "density", type: "quantitative", title: "Density" } } },
      resolve: { scale: { x: "independent", y: "independent" } }
    });
  }

  function provenance() {
    const rows = report.inputs.map(function (input) {
      return { cells: [{ text: input.file }, { text: String(input.bytes) }, { text: input.sha256 }] };
    });
    const footer = element("footer", { id: "provenance" }, [
      element("h2", { text: "Inputs" }),
      element("p", { text: "shoal-report " + report.version + ", made " + report.created + "." })
    ]);
    root.appendChild(footer);
    table(footer, "inputs", ["File", "Bytes", "SHA-256"], rows);
  }

  root.appendChild(element("h1", { text: "Shoal run: " + report.run.directories.join(", ") }));
  root.appendChild(element("nav", {}, [["verdict", "Verdict"], ["biomass", "Biomass"], ["residuals", "Residuals"],
    ["catches", "Catches"], ["parameters", "Parameters"], ["correlations", "Correlations"],
    ["eigenvalues", "Eigenvalues"], ["mcmc", "MCMC"], ["provenance", "Inputs"]].map(function (link) {
      return element("a", { href: "#" + link[0], text: link[1] });
    })));
  verdictSection();
  fitSection();
  residualSection();
  catchSection();
  parameterSection();
  correlationSection();
  eigenSection();
  mcmcSection();
  provenance();
  window.shoalPage.finish();
})();
