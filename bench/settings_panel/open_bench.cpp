// Image1's right click to the settings panel shown and filled (CDDB page, both grids, the port
// scan, the mixer list of every sink), against one 60 Hz frame and beside `pactl list short
// sinks` run in the same loop: what asking the sound server once costs from outside.
// Usage: settings_panel_open_bench [runs]   (run.sh starts the sound server with two null sinks)
#include "app/form.h"
#include "app/qt_dialogs.h"
#include "app/settings_panel.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tavelo;

namespace {

constexpr double kFrameMs = 1000.0 / 60;

double median(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  const std::size_t middle = samples.size() / 2;
  return samples.size() % 2 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
}

double elapsedMs(const QElapsedTimer& clock) { return double(clock.nsecsElapsed()) / 1e6; }

// One opening: the panel hidden first, so every run fills and shows it anew.
double timeOpening(TFormMyTavelo& form) {
  form.BordCloseClick();
  QApplication::processEvents();
  QElapsedTimer clock;
  clock.start();
  form.Image1ContextPopup();
  QApplication::processEvents();
  return elapsedMs(clock);
}

double timeSinkListing() {
  QElapsedTimer clock;
  clock.start();
  QProcess pactl;
  pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")});
  pactl.waitForFinished(5000);
  return elapsedMs(clock);
}

bool filled(const TFormMyTavelo& form) {
  const SettingsPanel* panel = form.settingsPanel();
  return panel->isVisibleTo(&form) && panel->soundFontGrid()->rowCount() == 10 &&
         panel->remoteGrid()->item(0, 0) != nullptr;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const int runs = std::max(1, argc > 1 ? std::atoi(argv[1]) : 50);
  QTemporaryDir folder;
  QtDialogs dialogs;
  TFormMyTavelo form(dialogs, folder.path() + QLatin1Char('/'));
  if (!form.FormCreate({})) return 1;
  form.show();
  QApplication::processEvents();

  timeOpening(form);  // warm-up
  if (!filled(form)) {
    std::fprintf(stderr, "the panel did not show filled\n");
    return 1;
  }
  std::vector<double> openings, listings;
  for (int run = 0; run < runs; ++run) {
    openings.push_back(timeOpening(form));
    listings.push_back(timeSinkListing());
  }
  std::printf("%d runs, %d sinks listed in the panel\n", runs, form.settingsPanel()->mixerList()->count());
  std::printf("right click to panel shown and filled: median %.2f ms, worst %.2f ms\n", median(openings),
              *std::max_element(openings.begin(), openings.end()));
  std::printf("one 60 Hz frame:                       %.2f ms\n", kFrameMs);
  std::printf("pactl list short sinks:                median %.2f ms\n", median(listings));
  form.FormClose();
  return 0;
}
