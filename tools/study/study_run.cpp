#include "tools/study/study_run.h"

#include <unistd.h>

#include <algorithm>
#include <iostream>

#include "base/usable_cores.h"
#include "tools/report/result_files.h"
#include "tools/study/child_process.h"
#include "tools/study/local_engine.h"
#include "tools/study/slurm_engine.h"
#include "tools/study/study_design.h"
#include "tools/study/study_files.h"
#include "tools/study/study_record.h"
#include "tools/study/task_runner.h"

namespace {

constexpr int interrupted_exit_code = 130;

nlohmann::ordered_json read_json(const std::filesystem::path& file) {
  try {
    return nlohmann::ordered_json::parse(read_whole_file(file));
  } catch (const nlohmann::json::exception& error) {
    throw study_error(file.string() + ": not valid JSON (" + error.what() + ")");
  }
}

nlohmann::ordered_json plan_record(study_kind kind, const kind_options& options, int tasks) {
  return {{"schema", 1},
          {"program", "shoal-study"},
          {"kind", kind_name(kind)},
          {"options", options_record(kind, options)},
          {"tasks", tasks}};
}

// The options the study runs with: those on the command line, or with --resume those of the
// plan in DIR/KIND. Options given that differ from a plan there are refused either way, so
// that one directory never mixes tasks of two plans.
kind_options settle_options(const study_request& request, const study_layout& layout) {
  const bool planned = std::filesystem::is_regular_file(layout.plan_file());
  if (!planned) {
    if (request.resume) {
      throw study_error(layout.study_directory().string() + " holds no study to resume (no " +
                        layout.plan_file().filename().string() + ")");
    }
    return request.options;
  }
  const kind_options options =
      options_from_record(request.kind, read_json(layout.plan_file()).at("options"));
  // The plan as this version writes it, so that an option an older plan lacks compares as
  // the default that plan ran with.
  const nlohmann::ordered_json plan = options_record(request.kind, options);
  const nlohmann::ordered_json requested = options_record(request.kind, request.options);
  for (const auto& [name, value] : requested.items()) {
    const bool given = name == "data" || request.given.count(name) > 0;
    if ((given || !request.resume) && plan.value(name, nlohmann::ordered_json()) != value) {
      throw study_error(layout.study_directory().string() + " holds a study planned with " + name +
                        " " + plan.value(name, nlohmann::ordered_json()).dump() + ", not " +
                        value.dump() + ": use another --out, or remove that directory");
    }
  }
  return options;
}

// The base fit: a default shoal run on the full data, through the same task runner.
std::string base_command(const study_programs& programs) {
  return shell_command_line({programs.shoal.string()});
}

bool same_file_content(const std::filesystem::path& a, const std::filesystem::path& b) {
  return read_whole_file(a) == read_whole_file(b);
}

// Fits the base in DIR/base unless it holds a complete fit of the same data. Returns false
// when the fit failed or was stopped.
bool ensure_base_fit(const study_context& context, bool on_terminal) {
  const std::filesystem::path base = context.layout.base_directory();
  if (read_task_state(base).status == task_status::complete) {
    if (!same_file_content(base / "shoal.dat", context.options.data)) {
      throw study_error(base.string() + " holds a fit of other data than " +
                        context.options.data.string() + ": use another --out");
    }
    return true;
  }
  std::filesystem::create_directories(base);
  copy_study_file(context.options.data, base / "shoal.dat");
  write_result_files({{base / task_files::command, base_command(context.programs) + "\n"}});
  std::cout << "Base fit in " << base.string() << '\n';
  progress_display progress(1, on_terminal);
  const local_outcome outcome = run_locally({base}, 1, context.programs.study, progress);
  progress.finish();
  if (outcome.interrupted) return false;
  const task_state state = read_task_state(base);
  if (state.status != task_status::complete) {
    std::cerr << "shoal-study: the base fit in " << base.string() << " failed (exit code "
              << state.exit_code << "):\n"
              << standard_error_tail(base, 10);
    return false;
  }
  return true;
}

// Writes each task's inputs and, last, its command file: a task with a command file is ready.
void prepare_tasks(const study_design& design, const study_context& context,
                   const nlohmann::ordered_json& base_report) {
  bool study_prepared = false;
  for (int id = 1; id <= design.task_count(); ++id) {
    const std::filesystem::path directory = context.layout.task_directory(id);
    if (std::filesystem::is_regular_file(directory / task_files::command)) continue;
    if (!study_prepared) {
      design.prepare_study(base_report);
      study_prepared = true;
    }
    std::filesystem::create_directories(directory);
    design.prepare_task(id, base_report);
    write_result_files(
        {{directory / task_files::command, design.task_command(id, base_report) + "\n"}});
  }
}

void print_dry_run(const study_design& design, const study_context& context) {
  const std::filesystem::path base = context.layout.base_directory();
  const bool has_base = read_task_state(base).status == task_status::complete;
  if (!has_base) {
    std::cout << "Base fit: " << base.string() << ": " << base_command(context.programs) << '\n';
    std::cout << design.task_count() << " tasks in " << context.layout.study_directory().string()
              << ", planned from the base fit: 0001 to "
              << study_layout::task_name(design.task_count()) << '\n';
    return;
  }
  const nlohmann::ordered_json base_report = read_json(base / task_files::report);
  int skipped = 0;
  for (int id = 1; id <= design.task_count(); ++id) {
    const std::filesystem::path directory = context.layout.task_directory(id);
    if (read_task_state(directory).status == task_status::complete) {
      ++skipped;
      continue;
    }
    std::cout << directory.string() << ": " << design.task_command(id, base_report) << '\n';
  }
  if (skipped > 0) std::cout << skipped << " tasks hold a complete result and are skipped\n";
}

// Writes study.json and study.html and prints the summary; 0 when every task is complete.
int summarize(const study_design& design, const study_context& context) {
  const std::filesystem::path base = context.layout.base_directory();
  if (read_task_state(base).status != task_status::complete) {
    throw study_error(base.string() + " holds no complete base fit to summarize against");
  }
  const nlohmann::ordered_json base_report = read_json(base / task_files::report);
  const std::vector<task_result> tasks = read_task_results(context.layout, design.task_count());
  const nlohmann::ordered_json summary = design.summarize(tasks, base_report);
  const nlohmann::ordered_json study = study_record(context, tasks, summary, base_report);
  write_result_files({{context.layout.result_file(), study.dump(1) + "\n"},
                      {context.layout.page_file(), design.page(study)}});

  for (const std::string& line : design.summary_lines(summary)) std::cout << line << '\n';
  const auto count = [&](task_status status) {
    return std::count_if(tasks.begin(), tasks.end(),
                         [&](const task_result& t) { return t.state.status == status; });
  };
  const long failed = count(task_status::failed);
  const long unfinished = count(task_status::unfinished);
  for (const auto& failure : study["failures"]) {
    std::cout << "Task " << failure["id"].get<std::string>() << " failed (exit code "
              << failure["exit_code"].get<int>() << "):\n"
              << failure["stderr_tail"].get<std::string>();
  }
  std::cout << tasks.size() - failed - unfinished << " of " << tasks.size() << " tasks complete";
  if (failed > 0) std::cout << ", " << failed << " failed";
  if (unfinished > 0) std::cout << ", " << unfinished << " unfinished";
  std::cout << "\nResults: " << context.layout.result_file().string()
            << "\nPage: " << context.layout.page_file().string() << '\n';
  return failed + unfinished == 0 ? 0 : 1;
}

int run_on_slurm(const study_request& request, const study_context& context,
                 const std::vector<int>& ids, const study_design& design) {
  const std::filesystem::path script = context.layout.slurm_script();
  write_result_files(
      {{script, slurm_script(context.layout.study_directory(), context.programs.study, ids,
                             request.engine, std::string("shoal-") + kind_name(request.kind))}});
  const std::string job = submit_slurm_script(script);
  std::cout << "Submitted " << script.string() << " as job " << job << " (" << ids.size()
            << " tasks)\n";
  if (request.engine.no_wait) {
    std::cout << "When it has ended: shoal-study summarize "
              << context.layout.study_directory().string() << '\n';
    return 0;
  }
  long last_done = -1;
  wait_for_slurm_job(job, [&]() {
    long done = 0;
    for (int id : ids) {
      if (read_task_state(context.layout.task_directory(id)).status != task_status::unfinished)
        ++done;
    }
    if (done != last_done) {
      std::cout << done << "/" << ids.size() << " tasks ended\n" << std::flush;
      last_done = done;
    }
  });
  return summarize(design, context);
}

}  // namespace

int run_study(const study_request& request) {
  const study_layout layout(std::filesystem::absolute(request.out), request.kind);
  const study_context context{layout, settle_options(request, layout), locate_study_programs()};
  const std::unique_ptr<study_design> design = make_study_design(context);
  design->check_data();
  std::filesystem::create_directories(layout.study_directory());
  if (!std::filesystem::is_regular_file(layout.plan_file())) {
    write_result_files(
        {{layout.plan_file(),
          plan_record(request.kind, context.options, design->task_count()).dump(1) + "\n"}});
  }
  if (request.dry_run) {
    print_dry_run(*design, context);
    return 0;
  }

  const bool on_terminal = isatty(STDOUT_FILENO) != 0;
  if (!ensure_base_fit(context, on_terminal)) {
    return read_task_state(layout.base_directory()).status == task_status::unfinished
               ? interrupted_exit_code
               : 1;
  }
  const nlohmann::ordered_json base_report =
      read_json(layout.base_directory() / task_files::report);
  prepare_tasks(*design, context, base_report);

  std::vector<task_state> states;
  for (int id = 1; id <= design->task_count(); ++id) {
    states.push_back(read_task_state(layout.task_directory(id)));
  }
  const std::vector<int> ids = tasks_to_run(states);
  if (ids.size() < states.size()) {
    std::cout << states.size() - ids.size() << " of " << states.size()
              << " tasks hold a complete result and are skipped\n";
  }
  if (request.engine.engine == "slurm" && !ids.empty()) {
    return run_on_slurm(request, context, ids, *design);
  }
  if (!ids.empty()) {
    const int jobs = request.engine.jobs > 0 ? request.engine.jobs : usable_cores();
    std::vector<std::filesystem::path> directories;
    for (int id : ids) directories.push_back(layout.task_directory(id));
    std::cout << "Running " << ids.size() << " tasks, " << jobs << " at once\n" << std::flush;
    progress_display progress(static_cast<int>(ids.size()), on_terminal);
    const local_outcome outcome = run_locally(directories, jobs, context.programs.study, progress);
    progress.finish();
    if (outcome.interrupted) {
      std::cout << "Stopped. The tasks that were running are unfinished; they run when the study "
                   "is started again (--resume).\n";
      return interrupted_exit_code;
    }
  }
  return summarize(*design, context);
}

int summarize_study(const summarize_request& request) {
  const std::filesystem::path directory = std::filesystem::absolute(request.study_directory);
  const std::filesystem::path plan_file = directory / "plan.json";
  if (!std::filesystem::is_regular_file(plan_file)) {
    throw study_error(directory.string() + " holds no study (no plan.json)");
  }
  const nlohmann::ordered_json plan = read_json(plan_file);
  const std::optional<study_kind> kind = kind_from_name(plan.value("kind", ""));
  if (!kind) throw study_error(plan_file.string() + ": no known kind of study");
  const study_layout layout = study_layout::of_study_directory(directory, *kind);
  const study_context context{layout, options_from_record(*kind, plan.at("options")),
                              locate_study_programs()};
  return summarize(*make_study_design(context), context);
}

int run_study_task(const run_task_request& request) {
  return run_task(request.study_directory / request.task, locate_study_programs());
}
