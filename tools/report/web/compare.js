// Builds the comparison page of several fits of the same data from the summary embedded in
// it: the table of fits by AICc, the estimates side by side, and the biomass each predicts.
(function () {
  "use strict";
  const comparison = JSON.parse(document.getElementById("report-data").textContent);
  const { root, element, number, section, chart } = window.shoalPage;

  // Short names for the runs: the last part of each directory, numbered where two agree.
  const labels = comparison.compare.map(function (run, i) {
    const parts = run.directory.split("/").filter(function (part) { return part.length; });
    return (i + 1) + " " + (parts.length ? parts[parts.length - 1] : run.directory);
  });

  // One colour per fit on every chart.
  const palette = ["#0969da", "#cf222e", "#1a7f37", "#8250df", "#bf8700", "#0598bc", "#d4468a", "#57606a"];
  const fitColours = labels.map(function (_, i) { return palette[i % palette.length]; });

  function table(parent, name, headers, rows) {
    const head = element("tr", {}, headers.map(function (h) { return element("th", { text: h }); }));
    const body = rows.map(function (cells) {
      return element("tr", {}, cells.map(function (cell) {
        return element("td", typeof cell === "string" ? { text: cell } : cell);
      }));
    });
    parent.appendChild(element("div", { class: "table-wrap whole" }, [
      element("table", { "data-table": name }, [element("thead", {}, [head]), element("tbody", {}, body)])
    ]));
  }

  function fitsSection() {
    const node = section("fits", "Fits by AICc",
      "Fits of the same data (" + comparison.data.file + "). −log L = (y/2)·log f without constant terms; AICc counts the parameters each fit estimated; ΔAICc against the smallest. A difference above about 2 favours the smaller AICc; runs that did not converge are not fits to compare.");
    const order = comparison.compare.map(function (run, i) { return i; })
      .sort(function (a, b) { return comparison.compare[a].aicc - comparison.compare[b].aicc; });
    table(node, "compare", ["Run", "Directory", "Control file", "Estimated parameters", "f", "−log L", "AICc", "ΔAICc", "Verdict"],
      order.map(function (i) {
        const run = comparison.compare[i];
        return [labels[i], run.directory, run.control_file === null ? "—" : run.control_file, String(run.estimated_parameters), number(run.f, 8), number(run.nll, 6),
          number(run.aicc, 6), number(run.delta_aicc, 4),
          { text: run.verdict.replace(/-/g, " "), class: run.verdict === "not-converged" ? "flag" : "" }];
      }));
  }

  function estimatesSection() {
    const node = section("estimates", "Estimates side by side",
      "Each parameter's value in each fit, on its own (log) scale, with its 95 % interval where the fit has one; fixed parameters in grey, values at a bound flagged.");
    const names = comparison.runs[0].parameters.map(function (p) { return p.name; });
    table(node, "estimates", ["Parameter"].concat(labels), names.map(function (name, k) {
      return [name].concat(comparison.runs.map(function (run) {
        const p = run.parameters[k];
        const text = number(p.value, 5) + (p.ci95 ? " [" + number(p.ci95[0], 3) + ", " + number(p.ci95[1], 3) + "]" : "");
        return { text: text, class: !p.active ? "inactive" : p.at_bound ? "flag" : "" };
      }));
    }));
  }

  function biomassSection() {
    const node = section("biomass", "Predicted biomass of each fit",
      "Points: observed biomass. Lines: each fit's prediction at its estimate. Biomass in the units of the data file.");
    // One dataset for both layers: a faceted chart shares its data with every layer.
    const rows = [];
    comparison.runs.forEach(function (run, i) {
      for (const series of run.biomass) {
        series.year.forEach(function (year, t) {
          if (i === 0) rows.push({ series: series.series, year: year, biomass: series.observed[t], run: "Observed" });
          rows.push({ series: series.series, year: year, biomass: series.predicted[t], run: labels[i] });
        });
      }
    });
    const order = comparison.runs[0].biomass.map(function (series) { return series.series; });
    const colour = { field: "run", type: "nominal", title: null,
                     scale: { domain: ["Observed"].concat(labels),
                              range: ["#1f2328"].concat(fitColours) } };
    chart(node, "biomass", {
      datasets: { biomass: rows }, data: { name: "biomass" },
      facet: { field: "series", type: "nominal", title: null, sort: order }, columns: 3,
      spec: { width: 340, height: 170,
              encoding: { x: { field: "year", type: "quantitative", title: "Year", axis: { format: "d", tickCount: 5 }, scale: { zero: false } },
                          y: { field: "biomass", type: "quantitative", title: "Biomass" }, color: colour },
              layer: [
                { transform: [{ filter: "datum.run === 'Observed'" }], mark: { type: "point", filled: true, size: 20 } },
                { transform: [{ filter: "datum.run !== 'Observed'" }], mark: { type: "line", strokeWidth: 1.8 },
                  encoding: { tooltip: [{ field: "run" }, { field: "series" }, { field: "year" }, { field: "biomass", format: ".4g" }] } }
              ] },
      resolve: { scale: { y: "independent" } }
    });
  }

  function statusSection() {
    if (!comparison.runs[0].status.length) return;
    const node = section("status", "Stock status of each fit",
      "B/B_MSY of each series and year by each fit's own single-stock reference points (B_MSY = K/2 of its estimate); the dashed line at 1.");
    const rows = [];
    comparison.runs.forEach(function (run, i) {
      for (const series of run.status) {
        series.year.forEach(function (year, t) {
          rows.push({ series: series.series, year: year, b_ratio: series.b_ratio[t], run: labels[i] });
        });
      }
    });
    const order = comparison.runs[0].status.map(function (series) { return series.series; });
    chart(node, "status", {
      datasets: { status: rows }, data: { name: "status" },
      facet: { field: "series", type: "nominal", title: null, sort: order }, columns: 4,
      spec: { width: 240, height: 130,
              layer: [
                { mark: { type: "rule", color: "#57606a", strokeDash: [4, 3] }, encoding: { y: { datum: 1 } } },
                { mark: { type: "line", strokeWidth: 1.8 },
                  encoding: { x: { field: "year", type: "quantitative", title: "Year", axis: { format: "d", tickCount: 5 }, scale: { zero: false } },
                              y: { field: "b_ratio", type: "quantitative", title: "B/B_MSY" },
                              color: { field: "run", type: "nominal", title: "Fit", scale: { domain: labels, range: fitColours } },
                              tooltip: [{ field: "run" }, { field: "series" }, { field: "year" }, { field: "b_ratio", format: ".3f" }] } }
              ] },
      resolve: { scale: { y: "independent" } }
    });
  }

  root.appendChild(element("h1", { text: "Shoal fits compared: " + labels.join(", ") }));
  fitsSection();
  estimatesSection();
  biomassSection();
  statusSection();
  window.shoalPage.finish();
})();
