// "Play Full Dir" on a folder of many files in the real window (shown offscreen, silent device):
// how long the click holds the window thread, the longest the window thread is held afterwards
// (until a second after the list was filled, while it lays out and paints), how
// long until the list is filled and the chosen file plays, the process's peak memory, and the bare
// folder listing the window runs on its worker thread, side by side.
// Usage: bench_app_fulldir [files]   (default 10,000; bench/app_fulldir/run.sh runs 10,000 and 100,000)
#include "app/form.h"
#include "recording_dialogs.h"
#include "files/playlist.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace tavelo;

namespace {

constexpr int kDefaultFiles = 10000;
constexpr int kSettleMs = 1000;
constexpr int kHeartbeatMs = 5;

void fillFolder(const QString& folder, int files) {
  const char* extensions[] = {".mp3", ".ogg", ".flac", ".jpg", ".txt", ".wav"};
  for (int i = 0; i < files; ++i) {
    QFile(QDir(folder).filePath(QStringLiteral("Track %1%2").arg(i, 6, 10, QLatin1Char('0')).arg(extensions[i % 6])))
        .open(QIODevice::WriteOnly);
  }
}

// The peak resident memory of this process so far, in MB.
double peakResidentMb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
  }
  return -1;
}

bool makeTone(const QString& path) {
  return QProcess::execute(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i",
                                                      "sine=frequency=440:duration=5", path}) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir runtime;
  QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());  // no sound server: the silent device
  QApplication app(argc, argv);
  const int files = argc > 1 ? std::atoi(argv[1]) : kDefaultFiles;
  if (files <= 0) {
    std::fprintf(stderr, "usage: %s [files]\n", argv[0]);
    return 2;
  }
  QTemporaryDir program, music;
  fillFolder(music.path(), files);
  const QString chosen = music.filePath(QStringLiteral("Track %1 chosen.wav").arg(files / 2, 6, 10, QLatin1Char('0')));
  if (!makeTone(chosen)) return 1;

  RecordingDialogs dialogs;
  TFormMyTavelo form(dialogs, program.path() + QLatin1Char('/'));
  if (!form.FormCreate({})) return 1;
  form.show();  // a shown list lays out and paints its rows, as the user's does
  QCoreApplication::processEvents();

  const double startedMb = peakResidentMb();
  QElapsedTimer clock;
  dialogs.chosenFiles.enqueue({chosen});
  clock.start();
  form.ButtonOpen->click();
  const double clickMs = clock.nsecsElapsed() / 1e6;
  // A fast timer on a sleeping event loop, as the window's own: each tick later than its interval
  // shows how long the window thread was held. (A loop polling for events would take a core from
  // the folder-reading thread.)
  double longestHoldMs = 0, playingMs = 0;
  QEventLoop loop;
  QElapsedTimer sinceTick, settling;
  QTimer heartbeat;
  heartbeat.setTimerType(Qt::PreciseTimer);
  heartbeat.setInterval(kHeartbeatMs);
  QObject::connect(&heartbeat, &QTimer::timeout, [&] {
    longestHoldMs = std::max(longestHoldMs, sinceTick.nsecsElapsed() / 1e6 - kHeartbeatMs);
    sinceTick.start();
    if (playingMs == 0 && !form.filesMode().folderScanRunning() && form.Timer1->isActive()) {
      playingMs = clock.nsecsElapsed() / 1e6;
      settling.start();  // the list lays out and paints what was added after the last row went in
    }
    if (playingMs > 0 && settling.elapsed() >= kSettleMs) loop.quit();
  });
  sinceTick.start();
  heartbeat.start();
  loop.exec();
  const double peakMb = peakResidentMb();

  const PlayableExtensions extensions(form.ExtensionList);
  clock.restart();
  const QStringList listed = playlistPathsForOpenedFile(chosen, true, extensions);
  const double listingMs = clock.nsecsElapsed() / 1e6;

  std::printf("Play Full Dir, %d files (%lld listed, playing \"%s\")\n", files,
              static_cast<long long>(form.ListBox1->count()), qPrintable(form.windowTitle()));
  std::printf("  window thread held by the click        %8.1f ms\n", clickMs);
  std::printf("  longest hold of the window thread after %7.1f ms (a %d ms timer's worst lateness, until %d ms after\n"
              "                                                   the list was filled)\n",
              longestHoldMs, kHeartbeatMs, kSettleMs);
  std::printf("  click to list filled and file playing  %8.1f ms\n", playingMs);
  std::printf("  peak memory                            %8.1f MB (%.1f MB when the window was up)\n", peakMb,
              startedMb);
  std::printf("  bare folder listing (worker thread)    %8.1f ms (%lld files)\n", listingMs,
              static_cast<long long>(listed.size()));
  form.FormClose();
  return 0;
}
