/*
 * Reads and writes "Settings.ini" line by line. The text is decoded and split into lines once, and
 * each line or "^"-separated field is laid over a copy of the defaults. Many values that are
 * missing or malformed keep a default or fall back to a fixed value, but some flags become off.
 * formatSettings writes the same lines in the same order and pads the file to 21 lines.
 */
#include "app/settings_file.h"

#include "util/fields.h"
#include "app/mode_order.h"
#include "util/text_codec.h"

#include <QFile>
#include <QStringList>
#include <limits>

namespace tavelo {

namespace {

constexpr int kFormatCount = 7;      // MP3 .. WAVE
constexpr int kBitrateCount = 7;     // 64 .. 320 kbps
constexpr int kDefaultBitrate = 4;   // 192 kbps
constexpr int kMaxVolumeBar = 60;
constexpr int kMaxEqBar = 30;
constexpr int kDesignedEqBar = 15;
// Seven one-digit bars joined by carets, "0^0^0^0^0^0^0", take 13 characters, so a shorter line
// cannot hold all seven.
constexpr int kEqBarsMinLineLength = 13;  // shorter lines leave the bars as designed
// formatSettings builds 15 lines and pads them with "0" up to this count.
constexpr int kWrittenLineCount = 21;
const QLatin1Char kCaret('^');

// The file's lines by 1-based number; a missing line is nothing, so damaged files keep defaults.
class SettingsLines {
 public:
  explicit SettingsLines(const QByteArray& text) : lines_(splitLines(decodeExternalText(text))) {}
  std::optional<QString> line(int number) const {
    if (number < 1 || number > lines_.size()) return std::nullopt;
    return lines_.at(number - 1);
  }
  // A missing line reads as empty here; line() is the call that can tell missing apart from empty.
  QString text(int number) const { return line(number).value_or(QString()); }
  // Callers pass field indexes counted from 1.
  QString field(int number, int index) const { return GetField(text(number), index, 1, kCaret); }

 private:
  QStringList lines_;
};

std::optional<int> strictInt(const QString& text) {
  bool ok = false;
  const int value = text.toInt(&ok);
  // Empty or non-numeric text gives nullopt, not 0.
  return ok ? std::optional<int>(value) : std::nullopt;
}

// A number within [low, high], else the fallback.
int intInRange(const QString& text, int low, int high, int fallback) {
  const std::optional<int> value = strictInt(text);
  // Example: a bitrate field of "9" against the range 0..6 returns the fallback 4.
  return value && *value >= low && *value <= high ? *value : fallback;
}

std::optional<int> volumeFromLine(const QString& line) {
  const std::optional<int> value = strictInt(line);
  // A value outside 0..60, or text that is not a number, gives no stored volume at all.
  if (value && *value >= 0 && *value <= kMaxVolumeBar) return value;
  return std::nullopt;
}

std::optional<std::array<int, 7>> eqBarsFromLine(const QString& line) {
  if (line.size() < kEqBarsMinLineLength) return std::nullopt;
  std::array<int, 7> bars{};
  for (int band = 0; band < 7; ++band) {
    const std::optional<int> value = strictInt(GetField(line, band + 1, 1, kCaret));
    // One bad band rejects all seven bars, so the bars are never partly set.
    if (!value || *value < 0 || *value > kMaxEqBar) return std::nullopt;
    bars[band] = *value;
  }
  return bars;
}

// A check box that is on unless its line is exactly "0"; a missing or empty line keeps the default.
bool onUnlessZero(const std::optional<QString>& line, bool fallback) {
  // Example: "0" gives off, "1" or "yes" gives on, and a missing or empty line keeps the fallback.
  return line && !line->isEmpty() ? *line != QLatin1String("0") : fallback;
}

// Only the exact text "1" is on, so a missing field turns the flag off rather than keeping its
// default.
bool isOn(const QString& field) { return field == QLatin1String("1"); }

QString flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// Nothing escapes a caret inside a field, so one there would shift every later field of the line:
// it is written as "_" instead.
QString caretFields(QStringList fields) {
  for (QString& field : fields) field.replace(kCaret, QLatin1Char('_'));
  // The result ends with a caret, so {"4","2"} is written as "4^2^".
  return fields.join(kCaret) + kCaret;
}

void readRecordSettings(const SettingsLines& file, SettingsData& s) {
  s.recordRoot = file.text(1).isEmpty() ? s.recordRoot : file.text(1);
  s.radioFormat = intInRange(file.field(7, 1), 0, kFormatCount - 1, 0);
  s.radioBitrate = intInRange(file.field(7, 2), 0, kBitrateCount - 1, kDefaultBitrate);
  const QString ripRoot = file.field(13, 1);
  s.ripRoot = ripRoot.isEmpty() ? s.recordRoot : ripRoot;
  s.ripFormat = intInRange(file.field(13, 2), 0, kFormatCount - 1, 0);
  s.ripBitrate = intInRange(file.field(13, 3), 0, kBitrateCount - 1, kDefaultBitrate);
}

void readPanelSettings(const SettingsLines& file, SettingsData& s) {
  // A negative or non-numeric mixer id becomes 0.
  s.mixerId = intInRange(file.text(9), 0, std::numeric_limits<int>::max(), 0);
  if (const std::optional<ModeOrder> order = parseModeOrderLine(file.text(10))) {
    s.modeOrder = *order;
    s.modeOrderCode = modeOrderCode(*order);
  }
  s.enableEq = isOn(file.field(11, 1));
  s.sampleFloat = isOn(file.field(11, 2));
  s.highPriority = isOn(file.field(11, 3));
  s.alwaysOnTop = isOn(file.field(11, 4));
  s.minToTray = isOn(file.field(11, 5));
  s.eqBars = eqBarsFromLine(file.text(12));
}

void readNetworkAndRemoteSettings(const SettingsLines& file, SettingsData& s) {
  // The proxy fields are taken as text, with no check.
  s.proxyHost = file.field(14, 1);
  s.proxyPort = file.field(14, 2);
  s.proxyUser = file.field(14, 3);
  s.proxyPassword = file.field(14, 4);
  s.useCddb = isOn(file.field(14, 5));
  s.cddbServer = intInRange(file.field(14, 6), 0, std::numeric_limits<int>::max(), 0);
  s.cddbEmail = file.field(14, 7);
  s.useIr = isOn(file.field(15, 1));
  s.irPort = file.field(15, 2);
  s.powerState = file.field(15, 3);
}

QString settingsPath(const QString& programDir) { return programDir + QStringLiteral("Settings.ini"); }

}  // namespace

SettingsData defaultSettings(const QString& programDir) {
  // Recordings default to a "Record" folder inside the program folder.
  return defaultSettings(programDir, programDir + QStringLiteral("Record"));
}

SettingsData defaultSettings(const QString& dataDir, const QString& recordRoot) {
  SettingsData s;
  s.recordRoot = recordRoot;
  s.ripRoot = s.recordRoot;
  s.radioListPath = dataDir + QStringLiteral("RLists/Tavelo.rls");
  return s;
}

SettingsData parseSettings(const QByteArray& text, const QString& programDir) {
  return parseSettings(text, defaultSettings(programDir));
}

SettingsData parseSettings(const QByteArray& text, const SettingsData& defaults) {
  const SettingsLines file(text);
  SettingsData s = defaults;
  readRecordSettings(file, s);
  s.volumeBar = volumeFromLine(file.text(2));
  if (!file.text(3).isEmpty()) s.radioListPath = file.text(3);
  s.cdDriveText = file.line(4).value_or(s.cdDriveText);
  s.fullDir = onUnlessZero(file.line(5), s.fullDir);
  s.repeat = onUnlessZero(file.line(6), s.repeat);
  s.soundFonts = file.text(8);
  readPanelSettings(file, s);
  readNetworkAndRemoteSettings(file, s);
  return s;
}

QByteArray formatSettings(const SettingsData& s) {
  QStringList eqBars;
  for (int band = 0; band < 7; ++band)
    eqBars << QString::number(s.eqBars ? (*s.eqBars)[band] : kDesignedEqBar);
  QStringList lines{
      s.recordRoot,
      s.volumeBar ? QString::number(*s.volumeBar) : QString(),
      s.radioListPath,
      s.cdDriveText,
      flag(s.fullDir),
      flag(s.repeat),
      caretFields({QString::number(s.radioFormat), QString::number(s.radioBitrate)}),
      s.soundFonts,
      QString::number(s.mixerId),
      formatModeOrderCode(s.modeOrderCode),
      caretFields({flag(s.enableEq), flag(s.sampleFloat), flag(s.highPriority), flag(s.alwaysOnTop),
                   flag(s.minToTray)}),
      caretFields(eqBars),
      caretFields({s.ripRoot, QString::number(s.ripFormat), QString::number(s.ripBitrate)}),
      caretFields({s.proxyHost, s.proxyPort, s.proxyUser, s.proxyPassword, flag(s.useCddb),
                   QString::number(s.cddbServer), s.cddbEmail}),
      caretFields({flag(s.useIr), s.irPort, s.powerState}),
  };
  while (lines.size() < kWrittenLineCount) lines << QStringLiteral("0");
  // Lines are joined with CRLF line breaks.
  return joinLinesCrLf(lines);
}

SettingsData loadSettingsFile(const QString& programDir) {
  return readSettingsFile(settingsPath(programDir), defaultSettings(programDir));
}

SettingsData readSettingsFile(const QString& path, const SettingsData& defaults) {
  QFile file(path);
  // A file that cannot be opened yields the defaults unchanged.
  if (!file.open(QIODevice::ReadOnly)) return defaults;
  return parseSettings(file.readAll(), defaults);
}

FileWriteResult saveSettingsFile(const QString& programDir, const SettingsData& settings) {
  // Line 14 holds the proxy password in clear text.
  return writeFileAtomically(settingsPath(programDir), formatSettings(settings), FileAccess::OwnerOnly);
}

}  // namespace tavelo
