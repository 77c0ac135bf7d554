#include "tools/study/study_run.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <map>

#include "base/usable_cores.h"
#include "tools/report/result_files.h"
#include "tools/study/child_process.h"
#include "tools/study/file_lock.h"
#include "tools/study/local_engine.h"
#include "tools/study/slurm_engine.h"
#include "tools/study/stop_signals.h"
#include "tools/study/study_design.h"
#include "tools/study/study_files.h"
#include "tools/study/study_plan.h"
#include "tools/study/study_record.h"
#include "tools/study/task_report.h"
#include "tools/study/task_runner.h"

namespace {

// JSON text of names that may hold bytes that are not UTF-8.
std::string json_text(const nlohmann::ordered_json& value) {
  return value.dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

// The base fit's report; one the study cannot read is a study_error naming it.
nlohmann::ordered_json read_base_report(const study_layout& layout) {
  const std::filesystem::path file = layout.base_directory() / task_files::report;
  parsed_report parsed = parse_task_report(read_whole_file(file));
  if (!parsed.report) {
    throw study_error(file.string() + ": " + parsed.reason + "; remove " +
                      layout.base_directory().string() + " to fit the base again");
  }
  return std::move(*parsed.report);
}

// DIR/KIND/study.lock, held while a study or a summary works in DIR/KIND: a second one
// there is refused with the first one named, rather than both marking each other's tasks.
file_lock take_study_lock(const study_layout& layout) {
  const std::filesystem::path file = layout.study_directory() / "study.lock";
  std::optional<file_lock> lock = file_lock::try_take(file);
  if (!lock) {
    std::string holder;
    try {
      holder = read_whole_file(file);
    } catch (const study_error&) {
    }
    while (!holder.empty() && holder.back() == '\n') holder.pop_back();
    throw study_error(layout.study_directory().string() + " is in use by another shoal-study" +
                      (holder.empty() ? std::string() : " (" + holder + ")") +
                      ": wait for it to end, or use another --out");
  }
  lock->describe_holder(this_process_description() + "\n");
  return std::move(*lock);
}

// The plan the study runs with: the one in DIR/KIND, or a new one from the command line.
// Options given that differ from a plan there are refused, with --resume or without, so
// that one directory never mixes tasks of two plans; so are data whose content changed
// since, and programs other than those that ran the earlier tasks.
study_plan settle_plan(const study_request& request, const study_layout& layout,
                       const study_programs& programs) {
  const bool planned = std::filesystem::is_regular_file(layout.plan_file());
  if (!planned) {
    if (request.resume) {
      throw study_error(layout.study_directory().string() + " holds no study to resume (no " +
                        layout.plan_file().filename().string() + ")");
    }
    study_plan plan;
    plan.kind = request.kind;
    plan.options = request.options;
    plan.data_sha256 = file_sha256(request.options.data);
    plan.programs = program_identities(programs);
    plan.jobs = request.engine.jobs;
    return plan;
  }
  study_plan plan = parse_plan(read_whole_file(layout.plan_file()), layout.plan_file());
  if (plan.kind != request.kind) {
    throw study_error(layout.plan_file().string() + ": a plan of a " + kind_name(plan.kind) +
                      " study, not of " + kind_name(request.kind));
  }
  // The plan as this version writes it, so that an option an older plan lacks compares as
  // the default that plan ran with.
  const nlohmann::ordered_json planned_options = options_record(plan.kind, plan.options);
  const nlohmann::ordered_json requested = options_record(request.kind, request.options);
  for (const auto& [name, value] : requested.items()) {
    const bool given = name == "data" || request.given.count(name) > 0;
    const nlohmann::ordered_json in_plan = planned_options.value(name, nlohmann::ordered_json());
    if ((given || !request.resume) && in_plan != value) {
      throw study_error(
          layout.study_directory().string() + " holds a study planned with " + name + " " +
          in_plan.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ", not " +
          value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
          ": use another --out, or remove that directory");
    }
  }
  const std::string data_sha256 = file_sha256(plan.options.data);
  if (data_sha256 != plan.data_sha256) {
    throw study_error(plan.options.data.string() + " has changed since the study in " +
                      layout.study_directory().string() + " was planned (SHA-256 " +
                      plan.data_sha256 + " then, " + data_sha256 +
                      " now): its tasks were made from the earlier data; use another --out, "
                      "or remove that directory");
  }
  check_same_programs(plan, programs, layout.plan_file());
  if (request.engine.jobs > 0) plan.jobs = request.engine.jobs;
  return plan;
}

bool same_file_content(const std::filesystem::path& a, const std::filesystem::path& b) {
  return read_whole_file(a) == read_whole_file(b);
}

// The base fit: a default shoal run on the full data, through the same task runner; -quiet,
// as every task, keeps the lines of each evaluation out of its log. With a control file, the
// copy in its directory.
std::string base_command(const study_context& context) {
  std::vector<std::string> arguments = {context.programs.shoal.string(), "-quiet"};
  if (!context.options.control.empty())
    arguments.insert(arguments.end(), {"-ctl", task_files::control});
  return shell_command_line(arguments);
}

// A complete base fit serves a study only when it was made with the study's control file,
// or without one as the study is.
void check_base_control(const study_context& context) {
  const std::filesystem::path base = context.layout.base_directory();
  const std::filesystem::path copy = base / task_files::control;
  const bool has_copy = std::filesystem::exists(copy);
  const std::filesystem::path& control = context.options.control;
  if (control.empty() && has_copy) {
    throw study_error(base.string() + " holds a fit made with a control file (" + copy.string() +
                      "), and this study has none: use another --out");
  }
  if (!control.empty() && !has_copy) {
    throw study_error(base.string() + " holds a fit made without a control file, not with " +
                      control.string() + ": use another --out");
  }
  if (!control.empty() && !same_file_content(copy, control)) {
    throw study_error(base.string() + " holds a fit made with another control file than " +
                      control.string() + " (" + copy.string() +
                      "): use another --out, or remove that directory");
  }
}

// Fits the base in DIR/base unless it holds a complete fit of the same data; another study
// fitting it now is waited for, and its fit used. Returns the exit code of a study that
// cannot go on: the base fit failed or the study was stopped.
std::optional<int> ensure_base_fit(const study_context& context, bool on_terminal) {
  const std::filesystem::path base = context.layout.base_directory();
  std::filesystem::create_directories(base);
  std::optional<file_lock> lock = file_lock::try_take(base);
  if (!lock) {
    std::cout << "Waiting for the base fit in " << base.string()
              << ", which another study is running\n"
              << std::flush;
    lock = file_lock::wait_for(base);
    if (!lock) return stopped_exit_code(stop_signal());
  }
  if (read_task_state(base).status == task_status::complete) {
    if (!same_file_content(base / "shoal.dat", context.options.data)) {
      throw study_error(base.string() + " holds a fit of other data than " +
                        context.options.data.string() + ": use another --out");
    }
    check_base_control(context);
    return std::nullopt;
  }
  copy_study_file(context.options.data, base / "shoal.dat");
  std::error_code ignored;
  std::filesystem::remove(base / task_files::control, ignored);
  if (!context.options.control.empty()) {
    copy_study_file(context.options.control, base / task_files::control);
  }
  write_result_files({{base / task_files::command, base_command(context) + "\n"}});
  std::cout << "Base fit in " << base.string() << '\n';
  progress_display progress(1, on_terminal);
  const local_outcome outcome = run_locally({base}, 1, context.programs.study, progress);
  progress.finish();
  if (outcome.stopped_by != 0) return stopped_exit_code(outcome.stopped_by);
  const task_state state = read_task_state(base);
  if (state.status != task_status::complete) {
    std::cerr << "shoal-study: the base fit in " << base.string() << " failed (exit code "
              << state.exit_code << "):\n"
              << standard_error_tail(base, 10);
    return 1;
  }
  return std::nullopt;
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
    std::cout << "Base fit: " << base.string() << ": " << base_command(context) << '\n';
    std::cout << design.task_count() << " tasks in " << context.layout.study_directory().string()
              << ", planned from the base fit: 0001 to "
              << study_layout::task_name(design.task_count()) << '\n';
    return;
  }
  const nlohmann::ordered_json base_report = read_base_report(context.layout);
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
  const nlohmann::ordered_json base_report = read_base_report(context.layout);
  const std::vector<task_result> tasks = read_task_results(design, context.layout, base_report);
  const nlohmann::ordered_json summary = design.summarize(tasks, base_report);
  const nlohmann::ordered_json study = study_record(context, tasks, summary, base_report);
  write_result_files({{context.layout.result_file(), json_text(study)},
                      {context.layout.page_file(), design.page(study)}});

  for (const std::string& line : design.summary_lines(summary)) std::cout << line << '\n';
  const auto count = [&](task_status status) {
    return std::count_if(tasks.begin(), tasks.end(),
                         [&](const task_result& t) { return t.state.status == status; });
  };
  const long failed = count(task_status::failed);
  const long unfinished = count(task_status::unfinished);
  for (const auto& failure : study["failures"]) {
    std::cout << "Task " << failure["id"].get<std::string>() << " failed";
    if (failure["reason"].is_string()) {
      std::cout << ": " << failure["reason"].get<std::string>() << '\n';
    } else {
      std::cout << " (exit code " << failure["exit_code"].get<int>() << "):\n"
                << failure["stderr_tail"].get<std::string>();
    }
  }
  for (const auto& task : study["unfinished"]) {
    std::cout << "Task " << task["id"].get<std::string>() << " ended without a result; the end of "
              << task["slurm_output"].get<std::string>() << ":\n"
              << task["slurm_output_tail"].get<std::string>();
  }
  std::cout << tasks.size() - failed - unfinished << " of " << tasks.size() << " tasks complete";
  if (failed > 0) std::cout << ", " << failed << " failed";
  if (unfinished > 0) std::cout << ", " << unfinished << " unfinished";
  std::cout << "\nResults: " << context.layout.result_file().string()
            << "\nPage: " << context.layout.page_file().string() << '\n';
  return failed + unfinished == 0 ? 0 : 1;
}

// The work of each task to run, by name, when the kind counts its tasks' work.
std::map<std::string, long> work_of_tasks(const study_design& design, const std::vector<int>& ids) {
  std::map<std::string, long> work;
  for (int id : ids) {
    if (const std::optional<task_work> w = design.work_of_task(id, false)) {
      work[study_layout::task_name(id)] = w->total;
    }
  }
  return work;
}

// The running tasks' work, for the progress display.
std::vector<std::pair<std::string, task_work>> running_work(
    const study_design& design, const std::vector<std::filesystem::path>& running) {
  std::vector<std::pair<std::string, task_work>> work;
  for (const std::filesystem::path& directory : running) {
    const std::string name = directory.filename().string();
    if (const std::optional<task_work> w = design.work_of_task(std::stoi(name), true)) {
      work.emplace_back(name, *w);
    }
  }
  return work;
}

// Submits the tasks and waits for them; the exit code when the study ends here (--no-wait,
// or a stop signal while it waits).
std::optional<int> run_on_slurm(study_kind kind, const engine_options& engine,
                                const study_context& context, const std::vector<int>& ids,
                                const study_design& design) {
  const std::vector<slurm_array> arrays = split_into_arrays(ids, cluster_max_array_size());
  std::string job;
  for (std::size_t i = 0; i < arrays.size(); ++i) {
    const std::filesystem::path script =
        i == 0 ? context.layout.slurm_script()
               : context.layout.study_directory() / ("slurm-" + std::to_string(i + 1) + ".sh");
    write_result_files(
        {{script, slurm_script(context.layout.study_directory(), context.programs.study, arrays[i],
                               engine, std::string("shoal-") + kind_name(kind))}});
    // With a limit of tasks at once, each array waits for the one before, so that the limit
    // holds for the study as a whole.
    const std::string after = engine.jobs > 0 && i > 0 ? job.substr(job.rfind(',') + 1) : "";
    const std::string submitted = submit_slurm_script(script, after);
    std::cout << "Submitted " << script.string() << " as job " << submitted << " ("
              << arrays[i].indices.size() << " tasks)\n";
    job += (job.empty() ? "" : ",") + submitted;
  }
  if (engine.no_wait) {
    std::cout << "When it has ended: shoal-study summarize "
              << context.layout.study_directory().string() << '\n';
    return 0;
  }
  long last_done = -1;
  progress_display work_lines(static_cast<int>(ids.size()), false);
  work_lines.count_work(work_of_tasks(design, ids));
  const bool ended = wait_for_slurm_job(job, [&]() {
    long done = 0;
    std::vector<std::filesystem::path> running;
    for (int id : ids) {
      const std::filesystem::path directory = context.layout.task_directory(id);
      if (read_task_state(directory).status != task_status::unfinished) {
        ++done;
      } else if (std::filesystem::exists(directory / task_files::progress)) {
        running.push_back(directory);
      }
    }
    if (done != last_done) {
      std::cout << done << "/" << ids.size() << " tasks ended\n" << std::flush;
      last_done = done;
    }
    work_lines.show_running(running_work(design, running));
  });
  if (!ended) {
    std::string jobs = job;
    std::replace(jobs.begin(), jobs.end(), ',', ' ');
    const bool several = arrays.size() > 1;
    std::cout << "Stopped waiting: " << (several ? "jobs " : "job ") << jobs
              << (several ? " keep" : " keeps") << " running (scancel " << jobs << "). When "
              << (several ? "they have" : "it has") << " ended: shoal-study summarize "
              << context.layout.study_directory().string() << '\n';
    return stopped_exit_code(stop_signal());
  }
  return std::nullopt;
}

// Runs the tasks that are not complete on the engine; the exit code when the study ends
// here: stopped, or submitted without waiting.
std::optional<int> run_unfinished_tasks(const study_design& design, const study_context& context,
                                        study_kind kind, const engine_options& engine,
                                        bool on_terminal) {
  const study_layout& layout = context.layout;
  std::vector<task_state> states;
  for (int id = 1; id <= design.task_count(); ++id) {
    states.push_back(read_task_state(layout.task_directory(id)));
  }
  const std::vector<int> ids = tasks_to_run(states);
  if (ids.size() < states.size()) {
    std::cout << states.size() - ids.size() << " of " << states.size()
              << " tasks hold a complete result and are skipped\n";
  }
  if (ids.empty()) return std::nullopt;
  if (engine.engine == "slurm") return run_on_slurm(kind, engine, context, ids, design);
  const int jobs = engine.jobs > 0 ? engine.jobs : usable_cores();
  std::vector<std::filesystem::path> directories;
  for (int id : ids) directories.push_back(layout.task_directory(id));
  std::cout << "Running " << ids.size() << " tasks, " << jobs << " at once\n" << std::flush;
  progress_display progress(static_cast<int>(ids.size()), on_terminal);
  const std::map<std::string, long> work = work_of_tasks(design, ids);
  running_tasks_watch watch;
  if (!work.empty()) {
    progress.count_work(work);
    watch = [&](const std::vector<std::filesystem::path>& running) {
      progress.show_running(running_work(design, running));
    };
  }
  const local_outcome outcome =
      run_locally(directories, jobs, context.programs.study, progress, watch);
  progress.finish();
  if (outcome.stopped_by != 0) {
    std::cout << "Stopped. The tasks that were running are unfinished; they run when the study "
                 "is started again (--resume).\n";
    return stopped_exit_code(outcome.stopped_by);
  }
  return std::nullopt;
}

bool all_tasks_complete(const study_design& design, const study_layout& layout) {
  for (int id = 1; id <= design.task_count(); ++id) {
    if (read_task_state(layout.task_directory(id)).status != task_status::complete) return false;
  }
  return true;
}

}  // namespace

int run_study(const study_request& request) {
  const stop_signals stop;
  const study_layout layout(std::filesystem::absolute(request.out), request.kind);
  const study_programs programs = locate_study_programs();
  if (request.engine.engine == "slurm") {
    check_slurm_options(layout.study_directory(), programs.study, request.engine);
    if (!request.dry_run) check_slurm_client();
  }
  std::filesystem::create_directories(layout.study_directory());
  const file_lock lock = take_study_lock(layout);
  const bool planned = std::filesystem::is_regular_file(layout.plan_file());
  study_plan plan = settle_plan(request, layout, programs);
  const study_context context{layout, plan.options, programs};
  const std::unique_ptr<study_design> design = make_study_design(context);
  design->check_data();
  plan.tasks = design->task_count();
  if (!planned || request.engine.jobs > 0) {
    write_result_files({{layout.plan_file(), json_text(plan_record(plan))}});
  }
  if (request.dry_run) {
    print_dry_run(*design, context);
    return 0;
  }

  const bool on_terminal = isatty(STDOUT_FILENO) != 0;
  if (const std::optional<int> code = ensure_base_fit(context, on_terminal)) return *code;
  const nlohmann::ordered_json base_report = read_base_report(layout);
  design->check_base(base_report);
  prepare_tasks(*design, context, base_report);
  design->settle_round();

  engine_options engine = request.engine;
  engine.jobs = plan.jobs;
  for (;;) {
    const auto start = std::chrono::steady_clock::now();
    const std::optional<int> ended =
        run_unfinished_tasks(*design, context, request.kind, engine, on_terminal);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (ended) {
      if (*ended != 0) design->round_stopped(seconds);
      return *ended;
    }
    if (stop_signal() != 0 || !all_tasks_complete(*design, layout) ||
        !design->next_round(seconds)) {
      break;
    }
  }
  const int code = summarize(*design, context);
  return stop_signal() != 0 ? stopped_exit_code(stop_signal()) : code;
}

int summarize_study(const summarize_request& request) {
  const std::filesystem::path directory = std::filesystem::absolute(request.study_directory);
  const std::filesystem::path plan_file = directory / "plan.json";
  if (!std::filesystem::is_regular_file(plan_file)) {
    throw study_error(directory.string() + " holds no study (no plan.json)");
  }
  const study_plan plan = parse_plan(read_whole_file(plan_file), plan_file);
  const study_layout layout = study_layout::of_study_directory(directory, plan.kind);
  const file_lock lock = take_study_lock(layout);
  const study_context context{layout, plan.options, locate_study_programs()};
  return summarize(*make_study_design(context), context);
}

int run_study_task(const run_task_request& request) {
  return run_task(request.study_directory / request.task, locate_study_programs());
}
