// Builds the study page from study.json embedded in it: the tasks, the failures and the
// chart of the study's kind. Every chart is a Vega-Lite spec over a named dataset, so that
// what is drawn can be compared with the summary.
(function () {
  "use strict";
  const study = JSON.parse(document.getElementById("report-data").textContent);
  const { element, number, section, chart } = window.shoalPage;

  function table(parent, headers, rows) {
    const head = element("tr", {}, headers.map(function (h) { return element("th", { text: h }); }));
    const body = rows.map(function (row) {
      return element("tr", {}, row.map(function (cell) { return element("td", { text: cell }); }));
    });
    parent.appendChild(element("div", { class: "table-wrap" }, [element("table", {}, [element("thead", {}, [head]), element("tbody", {}, body)])]));
  }

  function overview() {
    const node = section("overview", "shoal-study: " + study.kind, study.directory);
    const done = study.tasks.filter(function (t) { return t.exit_code === 0; }).length;
    const failed = study.tasks.filter(function (t) { return t.exit_code !== null && t.exit_code !== 0; }).length;
    table(node, ["Tasks", "Complete", "Failed", "Unfinished", "Options"], [[
      String(study.tasks.length), String(done), String(failed),
      String(study.tasks.length - done - failed), JSON.stringify(study.options)]]);
    if (study.failures.length) {
      const list = section("failures", "Failed tasks");
      study.failures.forEach(function (f) {
        list.appendChild(element("h3", { text: f.id + " (exit code " + f.exit_code + ")" }));
        list.appendChild(element("pre", { text: f.stderr_tail }));
      });
    }
  }

  function jitter() {
    const s = study.summary;
    const node = section("jitter", "Objective by start",
      "Base fit f = " + number(s.base_f, 10) + "; best f = " + number(s.best_f, 10) + ", reached by " +
      s.reached_best + " of " + s.starts.length + " starts (within " + s.tolerance + " relative)." +
      (s.beats_base ? " A start beats the base fit: the base fit is not the minimum." : " No start beats the base fit."));
    chart(node, "objective-by-start", {
      width: 720, height: 300,
      data: { name: "starts", values: s.starts },
      layer: [
        { mark: { type: "point", filled: true },
          encoding: { x: { field: "id", type: "quantitative", title: "Start" },
                      y: { field: "f", type: "quantitative", title: "Objective f at the end", scale: { zero: false } },
                      tooltip: [{ field: "id" }, { field: "f" }, { field: "max_gradient", title: "max |g|" }] } },
        { mark: { type: "rule", color: "#c0392b", strokeDash: [4, 4] }, encoding: { y: { datum: s.base_f } } }
      ]
    });
    const spread = section("spread", "Parameters over the starts that converged");
    table(spread, ["Parameter", "Base", "Min", "Max"], s.parameters.map(function (p) {
      return [p.name, number(p.base, 6), number(p.min, 6), number(p.max, 6)];
    }));
  }

  function retro() {
    const s = study.summary;
    const node = section("peels", "Retrospective peels", "Predicted biomass of each series by peel (0: the full data).");
    const rows = [];
    s.trajectories.forEach(function (t) {
      t.year.forEach(function (year, i) { rows.push({ series: t.series, peel: t.peel, year: year, predicted: t.predicted[i] }); });
    });
    chart(node, "peel-plot", {
      data: { name: "trajectories", values: rows },
      facet: { field: "series", type: "nominal", title: null },
      columns: 4,
      resolve: { scale: { y: "independent" } },
      spec: { width: 200, height: 140, mark: { type: "line", strokeWidth: 1.5 },
              encoding: { x: { field: "year", type: "quantitative", title: "Year", axis: { format: "d" } },
                          y: { field: "predicted", type: "quantitative", title: "Predicted biomass" },
                          color: { field: "peel", type: "ordinal", title: "Peel" } } }
    });
    const rho = section("rho", "Mohn's rho");
    table(rho, ["Series", "rho"], Object.keys(s.mohns_rho).map(function (k) { return [k, number(s.mohns_rho[k], 4)]; }));
  }

  function simulate() {
    const s = study.summary;
    const node = section("errors", "Relative errors of the estimates",
      "Converged: " + number(100 * s.converged, 3) + " % of the fits. Box: quartiles; whiskers: 1.5 IQR.");
    const rows = [];
    const names = s.parameters.map(function (p) { return p.name; });
    s.parameters.forEach(function (p) { p.relative_errors.forEach(function (e) { rows.push({ name: p.name, error: e }); }); });
    chart(node, "error-boxes", {
      width: 720, height: 360,
      data: { name: "errors", values: rows },
      mark: { type: "boxplot", extent: 1.5 },
      encoding: { x: { field: "name", type: "nominal", title: "Parameter", sort: names },
                  // A log parameter's error on the natural scale can run to orders of
                  // magnitude; symlog keeps the small ones readable beside them.
                  y: { field: "error", type: "quantitative", title: "Relative error (symlog scale)",
                       scale: { type: "symlog" } } }
    });
    const cover = section("coverage", "Coverage of the nominal 95 % intervals");
    chart(cover, "coverage-bars", {
      width: 720, height: 260,
      data: { name: "coverage", values: s.parameters.map(function (p) { return { name: p.name, coverage: p.coverage95 }; }) },
      layer: [
        { mark: "bar", encoding: { x: { field: "name", type: "nominal", title: "Parameter", sort: names },
                                  y: { field: "coverage", type: "quantitative", title: "Coverage", scale: { domain: [0, 1] } } } },
        { mark: { type: "rule", color: "#c0392b", strokeDash: [4, 4] }, encoding: { y: { datum: 0.95 } } }
      ]
    });
    table(cover, ["Parameter", "Median rel. error", "q05", "q95", "Coverage 95 %"], s.parameters.map(function (p) {
      return [p.name, number(p.median_relative_error), number(p.q05), number(p.q95), number(p.coverage95)];
    }));
  }

  function chains() {
    const s = study.summary;
    section("chains", "MCMC chains", s.available ? s.chains + " chains" : "Not available: " + s.reason);
  }

  overview();
  ({ jitter: jitter, retro: retro, simulate: simulate, chains: chains })[study.kind]();
  window.shoalPage.finish();
})();
