// Restart on a mixer change: from Ok to the new copy's window shown, beside what it cannot be
// faster than, the 1 s pause plus the player's cold start, measured in the same run.
// Usage: settings_panel_restart_bench RUNS PLAYER DRIVER
// PLAYER is a player in a program folder of its own whose Settings.ini the runs toggle between
// the first two sinks; DRIVER the preloaded library that presses Ok and logs the moments
// (tests/e2e/restart/mixer_choice_driver.cpp). Every copy is ended with SIGTERM after its run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

long long monotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

struct Event {
  std::string name;
  long pid = 0;
  long long ms = 0;
};

std::vector<Event> readLog(const std::string& path) {
  std::vector<Event> events;
  std::ifstream log(path);
  std::string line;
  while (std::getline(log, line)) {
    std::istringstream fields(line);
    std::vector<std::string> parts;
    for (std::string part; fields >> part;) parts.push_back(part);
    if (parts.size() >= 3) events.push_back({parts[0], std::stol(parts[1]), std::stoll(parts.back())});
  }
  return events;
}

std::vector<Event> eventsNamed(const std::vector<Event>& events, const std::string& name) {
  std::vector<Event> named;
  for (const Event& e : events)
    if (e.name == name) named.push_back(e);
  return named;
}

pid_t spawn(const std::string& program) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// Ends a copy (this process is the subreaper of the detached ones) and reaps it.
void stop(pid_t pid) {
  kill(pid, SIGTERM);
  for (int waited = 0; waited < 500; ++waited) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    usleep(10000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

struct Run {
  double coldStartMs;  // start of the first copy to its window shown
  double restartMs;    // Ok to the new copy's window shown
};

// One run: the first copy cold, then one restart; false when a moment never came.
bool runOnce(const std::string& player, const std::string& folder, Run& run) {
  const std::string log = folder + "bench-driver.log";
  std::remove(log.c_str());
  std::ofstream(folder + "bench-restarts") << 1;
  const long long started = monotonicMs();
  const pid_t first = spawn(player);
  std::vector<Event> ready;
  for (int waited = 0; waited < 3000 && ready.size() < 2; ++waited) {
    usleep(10000);
    ready = eventsNamed(readLog(log), "ready");
  }
  waitpid(first, nullptr, 0);
  if (ready.size() < 2) return false;
  const std::vector<Event> ok = eventsNamed(readLog(log), "ok");
  stop(static_cast<pid_t>(ready[1].pid));
  if (ok.empty()) return false;
  run.coldStartMs = static_cast<double>(ready[0].ms - started);
  run.restartMs = static_cast<double>(ready[1].ms - ok[0].ms);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s RUNS PLAYER DRIVER\n", argv[0]);
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  const std::string player = argv[2];
  const std::string folder = player.substr(0, player.rfind('/') + 1);
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  setenv("LD_PRELOAD", argv[3], 1);
  setenv("TAVELO_DRIVER_LOG", (folder + "bench-driver.log").c_str(), 1);
  setenv("TAVELO_DRIVER_RESTARTS", (folder + "bench-restarts").c_str(), 1);

  std::vector<double> cold, restart, overhead;
  for (int i = 0; i <= runs; ++i) {  // run 0 warms the caches and is not counted
    Run run{};
    if (!runOnce(player, folder, run)) {
      std::fprintf(stderr, "run %d: a window never showed\n", i);
      return 1;
    }
    if (i == 0) continue;
    cold.push_back(run.coldStartMs);
    restart.push_back(run.restartMs);
    overhead.push_back(run.restartMs - 1000 - run.coldStartMs);
    std::printf("run %2d: cold start %6.0f ms, restart %6.0f ms\n", i, run.coldStartMs, run.restartMs);
  }
  std::printf("\nmedian of %d runs:\n", runs);
  std::printf("  restart, Ok to the new window shown:  %6.0f ms\n", median(restart));
  std::printf("  1 s pause + cold start of the player: %6.0f ms  (cold start %.0f ms)\n", 1000 + median(cold),
              median(cold));
  std::printf("  restart beyond the two:               %6.0f ms  (closing, the detached start)\n", median(overhead));
  return 0;
}
