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
      ["σ̂ = √(f̂/y), log scale", number(report.uncertainty.sigma_hat)],
      ["Scale of shoal's sd, √(2f̂/y)", number(report.uncertainty.sd_scale)],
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

  // ---- Advice -----------------------------------------------------------------------
  const kobeColours = { green: "#2da44e", yellow: "#e3b341", orange: "#f08c36", red: "#d1242f" };

  function quantityText(q, digits) {
    if (!q) return "—";
    const value = number(q.value, digits);
    return q.ci95 ? value + " [" + bound(q.ci95[0]) + ", " + bound(q.ci95[1]) + "]" : value;
  }

  // Three significant digits, without an exponent below 10⁵.
  function bound(x) {
    return number(x, x !== null && Math.abs(x) >= 1000 ? 4 : 3);
  }

  // The one legend of bands and lines drawn in the lines' full colour, not the bands' faint fill.
  function lineColour(colour) {
    return Object.assign({}, colour, { legend: { symbolType: "stroke", symbolStrokeWidth: 2.5,
      encode: { symbols: { update: { opacity: { value: 1 } } } } } });
  }

  function percent(p) {
    return p === null || p === undefined ? "—" : (100 * p).toFixed(p > 0.001 && p < 0.999 ? 1 : 2) + " %";
  }

  function uncertaintyText() {
    const u = report.uncertainty;
    const sigma = "σ̂ = √(f̂/y) = " + number(u.sigma_hat) + " on the log scale; shoal's standard deviations (.std, which fix σ at 1/√2) are scaled by √(2f̂/y) = " + number(u.sd_scale) + ".";
    if (u.method === "posterior") {
      return "Intervals and probabilities: quantiles (2.5 %, 97.5 %) and fractions of the " +
        report.mcmc.chains * report.mcmc.draws_per_chain + " saved posterior draws, each replayed through the model; the chains sampled " +
        (u.target === "nll" ? "exp(−NLL), σ integrated out" : "exp(−f), σ fixed at 1/√2: wider than the data say") + ". " + sigma;
    }
    return "Intervals: the delta method on the log scale with the covariance of NLL = (y/2) log f, (2f̂/y)·S. " + sigma;
  }

  function statusSection() {
    const node = section("status", "Stock status and reference points",
      "Single-stock reference points of each series' logistic growth: MSY = rK/4 at B_MSY = K/2, taken at the harvest rate H_MSY = r/2 (H = catch / biomass of the same year). They leave out predation and the F–B interaction; the system yield below keeps them. Values at the estimate, with 95 % intervals.");
    node.appendChild(element("p", { class: "note", "data-uncertainty": report.uncertainty.method, text: uncertaintyText() }));
    const year = report.status.length ? report.status[0].year : "";
    const rows = report.reference_points.map(function (p, i) {
      const s = report.status[i];
      const kobe = s.kobe;
      return { cells: [
        { text: p.series }, { text: number(p.r) }, { text: number(p.k) },
        { text: quantityText(p.msy) }, { text: quantityText(p.b_msy) }, { text: quantityText(p.h_msy) },
        { text: quantityText(s.b_ratio, 3), class: s.b_ratio.value < 1 ? "warnflag" : "" },
        { text: quantityText(s.h_ratio, 3), class: s.h_ratio.value > 1 ? "warnflag" : "" },
        { text: kobe ? [kobe.green, kobe.yellow, kobe.orange, kobe.red].map(function (p) { return (100 * p).toFixed(0); }).join(" / ") + " %" : "—" }
      ] };
    });
    table(node, "status", ["Series", "r", "K", "MSY", "B_MSY", "H_MSY", "B/B_MSY " + year, "H/H_MSY " + year,
      "P green / yellow / orange / red"], rows);
    for (const s of report.status) {
      if (s.delta_method_reason) node.appendChild(element("p", { class: "note", text: s.series + ": no delta-method interval or probability, " + s.delta_method_reason + "." }));
    }
    kobeCharts(node);
  }

  function kobeCharts(node) {
    node.appendChild(element("h3", { text: "Kobe plots" }));
    node.appendChild(element("p", { class: "note", text:
      "The path of each series from the first to the last data year in (B/B_MSY, H/H_MSY), the last year ringed. Quadrants: green B ≥ B_MSY and H ≤ H_MSY; yellow B < B_MSY and H ≤ H_MSY; orange B ≥ B_MSY and H > H_MSY; red both. The last year's uncertainty: " +
      (report.uncertainty.method === "posterior" ? "the cloud of posterior draws." : "the 50, 80 and 95 % ellipses of the delta method's bivariate normal on the log scale.") }));
    const panels = report.status.map(function (s) {
      const path = s.trajectory.year.map(function (year, t) {
        return { year: year, b: s.trajectory.b_ratio[t], h: s.trajectory.h_ratio[t] };
      });
      const cloud = [];
      if (s.draws) s.draws.b_ratio.forEach(function (b, k) { cloud.push({ b: b, h: s.draws.h_ratio[k] }); });
      const ellipses = [];
      (s.ellipses || []).forEach(function (e) {
        e.b_ratio.forEach(function (b, k) { ellipses.push({ level: (100 * e.level) + " %", order: k, b: b, h: e.h_ratio[k] }); });
      });
      const values = path.concat(cloud, ellipses);
      const extent = function (field) {
        const sorted = values.map(function (v) { return v[field]; }).filter(isFinite).sort(function (a, b) { return a - b; });
        const high = sorted.length ? sorted[Math.floor(0.99 * (sorted.length - 1))] : 2;
        return Math.max(2, 1.25 * high);
      };
      const xMax = extent("b");
      const yMax = extent("h");
      const quadrants = [
        { colour: "green", x: 1, x2: xMax, y: 0, y2: 1 }, { colour: "yellow", x: 0, x2: 1, y: 0, y2: 1 },
        { colour: "orange", x: 1, x2: xMax, y: 1, y2: yMax }, { colour: "red", x: 0, x2: 1, y: 1, y2: yMax }];
      const x = { field: "b", type: "quantitative", title: "B/B_MSY", scale: { domain: [0, xMax], nice: false } };
      const y = { field: "h", type: "quantitative", title: "H/H_MSY", scale: { domain: [0, yMax], nice: false } };
      const layers = [
        { data: { values: quadrants }, mark: { type: "rect", opacity: 0.3 },
          encoding: { x: { field: "x", type: "quantitative", scale: x.scale, title: x.title }, x2: { field: "x2" },
                      y: { field: "y", type: "quantitative", scale: y.scale, title: y.title }, y2: { field: "y2" },
                      color: { field: "colour", type: "nominal", scale: { domain: Object.keys(kobeColours), range: Object.values(kobeColours) }, legend: null } } }
      ];
      if (cloud.length) {
        layers.push({ data: { values: cloud }, mark: { type: "circle", size: 6, opacity: 0.25, color: "#1f2328", clip: true },
                      encoding: { x: x, y: y } });
      }
      if (ellipses.length) {
        layers.push({ data: { values: ellipses }, mark: { type: "line", strokeWidth: 1, color: "#1f2328", clip: true },
                      encoding: { x: x, y: y, order: { field: "order" },
                                  strokeDash: { field: "level", type: "nominal", legend: null, scale: { domain: ["50 %", "80 %", "95 %"], range: [[1, 0], [4, 2], [2, 2]] } } } });
      }
      layers.push({ data: { values: path }, mark: { type: "line", point: { size: 14, filled: true }, color: "#0969da", strokeWidth: 1.2, clip: true },
                    encoding: { x: x, y: y, order: { field: "year" },
                                tooltip: [{ field: "year" }, { field: "b", title: "B/B_MSY", format: ".3f" }, { field: "h", title: "H/H_MSY", format: ".3f" }] } });
      layers.push({ data: { values: path.slice(-1) }, mark: { type: "point", size: 90, color: "#0969da", strokeWidth: 2, clip: true },
                    encoding: { x: x, y: y } });
      layers.push({ data: { values: [path[0]] }, mark: { type: "text", dx: -6, dy: 10, align: "right", fontSize: 10, color: "#59636e", clip: true },
                    encoding: { x: x, y: y, text: { field: "year" } } });
      layers.push({ data: { values: [path[path.length - 1]] }, mark: { type: "text", dx: 8, dy: -8, align: "left", fontSize: 10, fontWeight: "bold", clip: true },
                    encoding: { x: x, y: y, text: { field: "year" } } });
      return { title: s.series + (s.kobe ? " — P(green) " + percent(s.kobe.green) : ""), width: 230, height: 190, layer: layers };
    });
    chart(node, "kobe", { concat: panels, columns: 4, resolve: { scale: { color: "independent", strokeDash: "independent" } } });
  }

  function productionSection() {
    const node = section("production", "Surplus production",
      "Points: the model's surplus production B(t+1) − B(t) + C(t) against B(t), with predicted biomass and observed catch. Line: the fitted logistic curve rB(1 − B/K). Where the points leave the curve, predation and the F–B interaction are at work.");
    const rows = [];
    for (const p of report.production) {
      p.year.forEach(function (year, t) { rows.push({ series: p.series, kind: "Model year", year: year, biomass: p.biomass[t], production: p.surplus[t] }); });
      p.curve.biomass.forEach(function (b, j) { rows.push({ series: p.series, kind: "Logistic rB(1 − B/K)", biomass: b, production: p.curve.production[j] }); });
    }
    const order = report.production.map(function (p) { return p.series; });
    const colour = { field: "kind", type: "nominal", title: null, scale: { domain: ["Model year", "Logistic rB(1 − B/K)"], range: ["#1f2328", "#0969da"] } };
    chart(node, "production", {
      datasets: { production: rows }, data: { name: "production" },
      facet: { field: "series", type: "nominal", title: null, sort: order }, columns: 4,
      spec: { width: 240, height: 150, layer: [
        { transform: [{ filter: "datum.kind !== 'Model year'" }], mark: { type: "line", strokeWidth: 1.5 },
          encoding: { x: { field: "biomass", type: "quantitative", title: "Biomass B(t)", axis: { tickCount: 4, format: "~s", labelOverlap: true } },
                      y: { field: "production", type: "quantitative", title: "Surplus production" }, color: colour } },
        { transform: [{ filter: "datum.kind === 'Model year'" }], mark: { type: "point", filled: true, size: 22 },
          encoding: { x: { field: "biomass", type: "quantitative" }, y: { field: "production", type: "quantitative" }, color: colour,
                      tooltip: [{ field: "series" }, { field: "year" }, { field: "biomass", format: ".4g" }, { field: "production", format: ".4g" }] } }
      ] },
      resolve: { scale: { x: "independent", y: "independent" } }
    });
  }

  function projectionSection() {
    const projections = report.projections;
    const node = section("projections", "Projections",
      "From the last data year T: year T+1 is the model's own year step from T with year T's observed catch and shares; each later year uses the scenario's catches and the mean area shares of the status-quo years. catch:X takes X times the status-quo catch C̄, harvest:X X times the status-quo harvest rate H̄, hmsy:X X times H_MSY. Lines: values at the estimate; bands: 95 % intervals (" +
      (report.uncertainty.method === "posterior" ? "posterior quantiles" : "delta method on the log scale") + "). Dashed: B_MSY.");
    if (!projections.length) return;
    const rows = [];
    const scenarios = projections.map(function (p) { return p.scenario; });
    const estimated = "Estimated (data years)";
    const bmsy = {};
    for (const p of report.reference_points) bmsy[p.series] = p.b_msy.value;
    for (const series of report.fit) {
      if (series.kind !== "biomass") continue;
      series.year.forEach(function (year, t) {
        rows.push({ series: series.series, scenario: estimated, year: year, biomass: series.predicted[t], b_msy: bmsy[series.series] });
      });
    }
    for (const p of projections) {
      for (const s of p.series) {
        p.years.forEach(function (year, k) {
          const row = { series: s.series, scenario: p.scenario, year: year, biomass: s.biomass[k], b_msy: bmsy[s.series] };
          if (s.biomass_ci95[k]) { row.lower = s.biomass_ci95[k][0]; row.upper = s.biomass_ci95[k][1]; }
          rows.push(row);
        });
      }
    }
    const order = report.reference_points.map(function (p) { return p.series; });
    const palette = ["#1f2328", "#0969da", "#1a7f37", "#bf8700", "#cf222e", "#8250df", "#bc4c00", "#116329", "#6e7781"];
    const colour = { field: "scenario", type: "nominal", title: "Scenario", sort: [estimated].concat(scenarios),
                     scale: { domain: [estimated].concat(scenarios), range: palette.slice(0, scenarios.length + 1) } };
    const year = { field: "year", type: "quantitative", title: "Year", axis: { format: "d", tickCount: 5, labelOverlap: true }, scale: { zero: false } };
    const layers = [];
    if (report.uncertainty.method === "posterior" || report.sections.covariance.available) {
      layers.push({ transform: [{ filter: "isValid(datum.lower)" }], mark: { type: "area", opacity: 0.12 },
                    encoding: { x: year, y: { field: "lower", type: "quantitative" }, y2: { field: "upper" }, color: colour } });
    }
    layers.push({ mark: { type: "line", strokeWidth: 1.6 },
                  encoding: { x: year, y: { field: "biomass", type: "quantitative", title: "Biomass" }, color: lineColour(colour),
                              tooltip: [{ field: "series" }, { field: "scenario" }, { field: "year" }, { field: "biomass", format: ".4g" },
                                        { field: "lower", format: ".4g" }, { field: "upper", format: ".4g" }] } });
    layers.push({ mark: { type: "rule", strokeDash: [4, 3], color: "#59636e" }, encoding: { y: { field: "b_msy", aggregate: "mean" } } });
    chart(node, "projections", {
      datasets: { projections: rows }, data: { name: "projections" },
      facet: { field: "series", type: "nominal", title: null, sort: order }, columns: 4,
      spec: { width: 240, height: 160, layer: layers },
      resolve: { scale: { y: "independent" } }
    });

    const years = projections[0].years;
    const last = years[years.length - 1];
    node.appendChild(element("h3", { text: "Risk table" }));
    node.appendChild(element("p", { class: "note", text: "Per scenario and series: the catch of the first two projected years, B/B_MSY in " + last +
      " at the estimate, and the probability that B in " + last + " is above B_MSY and above ½B_MSY (" +
      (report.uncertainty.method === "posterior" ? "fractions of the draws" : "normal approximation on the log scale") + ")." }));
    const risk = report.risk_table.map(function (r) {
      return { cells: [
        { text: r.scenario }, { text: r.series }, { text: number(r.catch_first) }, { text: number(r.catch_second) },
        { text: number(r.b_ratio_last, 3), class: r.b_ratio_last < 1 ? "warnflag" : "" },
        { text: percent(r.p_above_b_msy_last) },
        { text: percent(r.p_above_half_b_msy_last), class: r.p_above_half_b_msy_last !== null && r.p_above_half_b_msy_last < 0.9 ? "flag" : "" }
      ] };
    });
    table(node, "risk", ["Scenario", "Series", "Catch " + years[0], years.length > 1 ? "Catch " + years[1] : "—",
      "B/B_MSY " + last, "P(B > B_MSY)", "P(B > ½B_MSY)"], risk);
  }

  function systemYieldSection() {
    const yieldSection = report.system_yield;
    const node = section("system-yield", "System yield",
      "Every series harvested at the constant rate m·H_MSY; the equilibrium is the limit of the model's own year step from the last year's biomass, with predation and the F–B interaction, and the mean area shares of the status-quo years. A series that falls to the positive floor has collapsed and yields nothing. Bands: 95 % intervals (" +
      (report.uncertainty.method === "posterior" ? "quantiles over " + yieldSection.draws_used + " draws spread evenly over the chains" : "delta method through the equilibrium") + ").");
    const optimum = yieldSection.optimum;
    node.appendChild(element("p", { "data-optimum": String(optimum.multiplier), text:
      "System MSY: " + number(optimum.total_yield) + (optimum.total_yield_ci95 ? " [" + number(optimum.total_yield_ci95[0], 3) + ", " + number(optimum.total_yield_ci95[1], 3) + "]" : "") +
      " at m = " + number(optimum.multiplier, 4) + ", against " + number(yieldSection.sum_of_msy) + " for the sum of the single-stock MSYs." }));
    if (!yieldSection.unique) {
      node.appendChild(element("div", { class: "unavailable", text: "Not unique: from every series at its K the year step reaches another equilibrium at some m (saturating interactions can have several)." }));
    }
    const unconverged = yieldSection.grid.filter(function (g) { return !g.converged; }).map(function (g) { return g.multiplier; });
    if (unconverged.length) {
      node.appendChild(element("p", { class: "note", text: "No limit reached at m = " + unconverged.join(", ") + " (left out of the charts)." }));
    }
    const yields = [];
    const ratios = [];
    for (const g of yieldSection.grid) {
      if (!g.converged) continue;
      const total = { series: "Total", multiplier: g.multiplier, yield: g.total_yield };
      if (g.total_yield_ci95) { total.lower = g.total_yield_ci95[0]; total.upper = g.total_yield_ci95[1]; }
      yields.push(total);
      for (const s of g.series) {
        const row = { series: s.series, multiplier: g.multiplier, yield: s.yield };
        if (s.yield_ci95) { row.lower = s.yield_ci95[0]; row.upper = s.yield_ci95[1]; }
        yields.push(row);
        const ratio = { series: s.series, multiplier: g.multiplier, b_ratio: s.b_ratio };
        if (s.b_ratio_ci95) { ratio.lower = s.b_ratio_ci95[0]; ratio.upper = s.b_ratio_ci95[1]; }
        ratios.push(ratio);
      }
    }
    const order = ["Total"].concat(report.reference_points.map(function (p) { return p.series; }));
    const colour = { field: "series", type: "nominal", title: "Series", sort: order, scale: { domain: order, scheme: "tableau10" } };
    const x = { field: "multiplier", type: "quantitative", title: "Harvest multiplier m (h = m·H_MSY)" };
    // Near a collapse the delta method's bands grow without bound: the axes follow the values.
    const top = function (rows, field) {
      return 1.3 * Math.max.apply(null, rows.map(function (r) { return r[field]; }).concat([1]));
    };
    const yieldScale = { domain: [0, top(yields, "yield")], nice: false };
    const ratioScale = { domain: [0, top(ratios, "b_ratio")], nice: false };
    const optimumRule = { data: { values: [{ multiplier: optimum.multiplier }] }, mark: { type: "rule", strokeDash: [4, 3], color: "#1f2328" },
                          encoding: { x: { field: "multiplier", type: "quantitative" } } };
    chart(node, "system-yield", {
      hconcat: [
        { width: 420, height: 260, title: "Equilibrium yield", data: { name: "yields" }, layer: [
          { transform: [{ filter: "isValid(datum.lower)" }], mark: { type: "area", opacity: 0.15, clip: true },
            encoding: { x: x, y: { field: "lower", type: "quantitative", scale: yieldScale }, y2: { field: "upper" }, color: colour } },
          { mark: { type: "line", strokeWidth: 1.6 },
            encoding: { x: x, y: { field: "yield", type: "quantitative", title: "Yield per year", scale: yieldScale }, color: lineColour(colour),
                        tooltip: [{ field: "series" }, { field: "multiplier" }, { field: "yield", format: ".4g" }] } },
          optimumRule ] },
        { width: 420, height: 260, title: "Equilibrium B*/B_MSY", data: { name: "ratios" }, layer: [
          { transform: [{ filter: "isValid(datum.lower)" }], mark: { type: "area", opacity: 0.15, clip: true },
            encoding: { x: x, y: { field: "lower", type: "quantitative", scale: ratioScale }, y2: { field: "upper" }, color: colour } },
          { mark: { type: "line", strokeWidth: 1.6 },
            encoding: { x: x, y: { field: "b_ratio", type: "quantitative", title: "B*/B_MSY", scale: ratioScale }, color: lineColour(colour),
                        tooltip: [{ field: "series" }, { field: "multiplier" }, { field: "b_ratio", format: ".3f" }] } },
          { data: { values: [{ one: 1 }] }, mark: { type: "rule", color: "#8c959f" }, encoding: { y: { field: "one", type: "quantitative" } } },
          optimumRule ] }
      ],
      datasets: { yields: yields, ratios: ratios },
      resolve: { scale: { color: "shared" } }
    });
    const rows = optimum.series.map(function (s) {
      return { cells: [{ text: s.series }, { text: number(s.yield) }, { text: s.yield_ci95 ? number(s.yield_ci95[0], 3) + " – " + number(s.yield_ci95[1], 3) : "—" },
                       { text: number(s.b_ratio, 3) }, { text: s.b_ratio_ci95 ? number(s.b_ratio_ci95[0], 3) + " – " + number(s.b_ratio_ci95[1], 3) : "—" }] };
    });
    table(node, "system-optimum", ["Series at the optimum", "Yield", "95 %", "B*/B_MSY", "95 %"], rows);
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
      "Values from the final binary parameter file, on the parameters' own (log) scale. SD: shoal's (.std) times √(2f̂/y) = " + number(report.uncertainty.sd_scale) + ", for the likelihood with σ estimated. Intervals: 95 %, on the minimizer's scale mapped back, so that none crosses a bound. " +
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
  root.appendChild(element("nav", {}, [["verdict", "Verdict"], ["status", "Status"], ["projections", "Projections"],
    ["system-yield", "System yield"], ["production", "Production"], ["biomass", "Biomass"], ["residuals", "Residuals"],
    ["catches", "Catches"], ["parameters", "Parameters"], ["correlations", "Correlations"],
    ["eigenvalues", "Eigenvalues"], ["mcmc", "MCMC"], ["provenance", "Inputs"]].map(function (link) {
      return element("a", { href: "#" + link[0], text: link[1] });
    })));
  verdictSection();
  statusSection();
  projectionSection();
  systemYieldSection();
  productionSection();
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
