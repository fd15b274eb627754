// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/engine_texts.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

#include <vector>

#include "ui/qt_text.h"

namespace quillet::ui {
namespace {

// Translates engine messages whose values are already filled in, by recognising which English
// template they were made from. Entries turns each template into a pattern once; Translate finds
// the first that fits the text, captures the values and lets Filled put them into the translated
// template. EngineText tries the whole message first, then a known beginning, then the single
// lines, and leaves unrecognised lines as they are. ProgressWords stands apart and only hands out
// translated templates. The context name here must equal the one in the table's macros, because
// lookups go by context and source text.
constexpr char kContext[] = "EngineText";

// The engine's texts as it writes them; %s, %d and %zu stand for its values. Keep them in
// step with the engine: the window's tests give each one to this table.
constexpr const char* kEngineTexts[] = {
    // Before a job.
    QT_TRANSLATE_NOOP("EngineText", "Please open a video file at first!"),
    QT_TRANSLATE_NOOP("EngineText", "Please select a directory to save the output video files!"),
    QT_TRANSLATE_NOOP("EngineText",
                      "Create output directory failed!\nPlease change a output directory to try "
                      "again!"),
    QT_TRANSLATE_NOOP("EngineText", "The marked range is empty, can't split!"),
    QT_TRANSLATE_NOOP("EngineText", "Fail to get output format settings. "),
    QT_TRANSLATE_NOOP("EngineText",
                      "The source video cannot be split:\n%s\nIt is gone, or it is not a regular "
                      "file (a pipe, a device or a folder)."),
    QT_TRANSLATE_NOOP("EngineText",
                      "This file holds sound only, no video, so it cannot be made into video "
                      "clips.\nSelect \"Original Format (Stream Copy)\" to cut it as it is, or "
                      "open a video file."),
    QT_TRANSLATE_NOOP("EngineText",
                      "Doesn't support splitting this video to the output format same as "
                      "original video.\nPlease select another output format to try again.\n\n"),
    QT_TRANSLATE_NOOP("EngineText",
                      "This video's container cannot be written again, so the clips are copied "
                      "into MKV files."),
    QT_TRANSLATE_NOOP("EngineText", "The marked range holds no frame: no clip can be made."),
    QT_TRANSLATE_NOOP("EngineText", "The marked range holds only %d frame: at most %d clip."),
    QT_TRANSLATE_NOOP("EngineText", "The marked range holds only %d frames: at most %d clips."),
    QT_TRANSLATE_NOOP("EngineText",
                      "Clips of %d MB are too small for %s files at about %d kbit/s: a clip must "
                      "hold what the container adds to it and at least one second of the "
                      "video.\nThe smallest size that works is %d MB."),
    QT_TRANSLATE_NOOP("EngineText",
                      "This video cannot be cut exactly: %s.\nCut it at key frames instead? Each "
                      "clip then starts at the first key frame at or after its start.\n(Cancel "
                      "stops here; nothing is written.)"),
    QT_TRANSLATE_NOOP("EngineText",
                      "This video cannot be cut exactly: %s. The clips are cut at key frames "
                      "instead."),
    QT_TRANSLATE_NOOP("EngineText",
                      "This video cannot be cut exactly: %s.\nA cut at key frames can split it."),
    QT_TRANSLATE_NOOP("EngineText",
                      "The command line for clip %d would be %zu characters long; at most %zu "
                      "fit.\nPlease choose a shorter output folder or source file path and try "
                      "again."),
    // Disc labels and images.
    QT_TRANSLATE_NOOP("EngineText", "The Disc Label can't be enmpty.    "),
    QT_TRANSLATE_NOOP("EngineText",
                      "The following special characters are NOT allowed in Disc Label:\n\" * / "
                      ": < > ? \\ | ' & ; #"),
    QT_TRANSLATE_NOOP("EngineText",
                      "The Disc Label is too long: the image folder is named after it, and a "
                      "folder name holds at most %zu bytes (this label has %zu)."),
    QT_TRANSLATE_NOOP("EngineText",
                      "The disc label \"%s\" is written on the disc as %s.\nA disc's volume name "
                      "may only hold the letters A to Z, the digits 0 to 9 and '_', at most 32 of "
                      "them."),
    QT_TRANSLATE_NOOP("EngineText", "The disc image %s could not be made:\n%s\nThe clip %s is kept."),
    QT_TRANSLATE_NOOP("EngineText",
                      "Create VCD image directory failed!\nPlease change the output directory to "
                      "try again!"),
    QT_TRANSLATE_NOOP("EngineText",
                      "Create DVD image directory failed!\nPlease change the output directory to "
                      "try again!"),
    // During and after a job.
    QT_TRANSLATE_NOOP("EngineText", "\n   Do you really want to cancel the splitting.  \n\n"),
    QT_TRANSLATE_NOOP("EngineText", "   Mission complete!    \n"),
    QT_TRANSLATE_NOOP("EngineText", "Fail to split the video! \n"),
    QT_TRANSLATE_NOOP("EngineText", "The encoder tool %s before it finished the clip."),
    QT_TRANSLATE_NOOP("EngineText", "Details: %s"),
    QT_TRANSLATE_NOOP("EngineText",
                      "The source video changed while the clips were being made:\n%s\nThe job "
                      "stops here; the clips made before the change are kept."),
    QT_TRANSLATE_NOOP("EngineText",
                      "The splitting was stopped. No clip was finished; the clip that was being "
                      "written was removed."),
    QT_TRANSLATE_NOOP("EngineText",
                      "The splitting was stopped. %d finished clip is kept; the clip that was "
                      "being written was removed."),
    QT_TRANSLATE_NOOP("EngineText",
                      "The splitting was stopped. %d finished clips are kept; the clip that was "
                      "being written was removed."),
    QT_TRANSLATE_NOOP("EngineText", "Error! Fail to load vadu.exe."),
    QT_TRANSLATE_NOOP("EngineText", "Error! No status record can be made for the tool: %s"),
    QT_TRANSLATE_NOOP("EngineText", "Error! No message pipe can be made for the encoder tool: %s"),
    QT_TRANSLATE_NOOP("EngineText",
                      "Error! The encoder tool ended with a result this program does not know "
                      "(%d)."),
    QT_TRANSLATE_NOOP("EngineText", "Fatal Error! The program must be terminated!"),
    // The disc steps' names in the progress line.
    QT_TRANSLATE_NOOP("EngineText", "Creating VCD Image"),
    QT_TRANSLATE_NOOP("EngineText", "Creating SVCD Image"),
    QT_TRANSLATE_NOOP("EngineText", "Checking VOB files"),
    QT_TRANSLATE_NOOP("EngineText", "Creating DVD Image"),
    QT_TRANSLATE_NOOP("EngineText", "Scanning MPEG Files"),
    QT_TRANSLATE_NOOP("EngineText", "Creating BIN/CUE Image"),
    QT_TRANSLATE_NOOP("EngineText",
                      "Segments are cut into one clip each, into N clips or every N seconds; "
                      "clips of N MB are cut from the marked range only."),
    // Joining segments.
    QT_TRANSLATE_NOOP("EngineText", "Joining the segments"),
    QT_TRANSLATE_NOOP("EngineText",
                      "The segments were cut, but they could not be joined into one file:\n%s\n"
                      "The %d clips of the segments are kept."),
};

// Used both to build the patterns and to tell whether a text holds values, so the two agree on
// what a placeholder is. It is compiled on the first call and shared afterwards.
const QRegularExpression& Placeholder() {
  static const QRegularExpression placeholder(QStringLiteral("%(zu|s|d|%)"));
  return placeholder;
}

// The whole text as a pattern: its words as they are, each placeholder a value.
QRegularExpression PatternOf(const QString& english) {
  // "Details: %s" becomes the escaped words "Details: " followed by one capture group, tied to
  // both ends of the text. The message "Details: disk full" then matches with "disk full" as its
  // one value.
  QString pattern;
  qsizetype at = 0;
  QRegularExpressionMatchIterator it = Placeholder().globalMatch(english);
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    // The words between placeholders are escaped, since the templates contain brackets, dots,
    // question marks and other characters that mean something in a pattern.
    pattern += QRegularExpression::escape(english.mid(at, m.capturedStart() - at));
    const QString kind = m.captured(1);
    // A %s takes as little as the words after it allow, and one at the very end reaches to the end
    // of the text. %d and %zu both accept digits with an optional minus. %% matches a plain
    // percent sign without a group, so the group numbers count values only.
    pattern += kind == "s" ? QStringLiteral("(.*?)") : kind == "%" ? QStringLiteral("%")
                                                                  : QStringLiteral("(-?[0-9]+)");
    at = m.capturedEnd();
  }
  // Adds the words behind the last placeholder; in a template without any, `at` is still 0 and
  // this is the whole text.
  pattern += QRegularExpression::escape(english.mid(at));
  // Unlike $, \z does not accept a position before a final line break, so a template's closing
  // line breaks have to be matched exactly. The dot option lets a %s value run over several lines,
  // as an error text placed between two lines of a message may do.
  return QRegularExpression(QStringLiteral("\\A") + pattern + QStringLiteral("\\z"),
                            QRegularExpression::DotMatchesEverythingOption);
}

// The translation with the values put in: in their order for printf-like placeholders, by
// number for %1, %2 ...
QString Filled(const QString& translated, const QStringList& values) {
  // Builds the result in one pass over the template. Inserted values are not scanned, so a file
  // name containing "%1" or "%s" comes out unchanged.
  QString text;
  // Counts the printf-like placeholders used so far; numbered ones do not move it.
  int next = 0;
  for (qsizetype i = 0; i < translated.size(); ++i) {
    const QChar c = translated[i];
    // A percent sign at the very end has nothing after it to read and is copied as it is.
    if (c != '%' || i + 1 >= translated.size()) {
      text += c;
      continue;
    }
    const QChar after = translated[i + 1];
    // Numbered placeholders let a translation change the order: with the values A and B, "%2 by
    // %1" gives "B by A". One digit is read, so they go from %1 to %9, and a number without a
    // value gives empty text.
    if (after.isDigit() && after != '0') {
      const int index = after.digitValue() - 1;
      text += index < values.size() ? values[index] : QString();
      ++i;
    } else if (translated.mid(i + 1, 2) == QLatin1String("zu")) {
      // Takes the next captured value, or nothing when a translation has more placeholders than
      // the message had values.
      text += next < values.size() ? values[next++] : QString();
      // Together with the loop's own step this passes the three characters of %zu.
      i += 2;
    } else if (after == 's' || after == 'd') {
      text += next < values.size() ? values[next++] : QString();
      ++i;
    } else if (after == '%') {
      text += '%';
      ++i;
    } else {
      // Copies just the percent sign; the character after it is handled by the next round as
      // ordinary text.
      text += c;
    }
  }
  return text;
}

// An engine text with its patterns, made once: messages come with every progress report.
struct EngineTextEntry {
  // The same words are kept twice: the raw pointer is what QCoreApplication::translate takes as
  // its key, and the QString serves comparisons and the search for a known beginning.
  const char* english;
  QString source;
  // True when the text holds a placeholder; EngineText does not use such an entry as a beginning.
  bool hasValues;
  QRegularExpression whole;
};

// Built on the first call and then kept for the life of the program. The order of kEngineTexts is
// preserved and matters, because both searches stop at the first entry that fits.
const std::vector<EngineTextEntry>& Entries() {
  static const std::vector<EngineTextEntry> entries = [] {
    std::vector<EngineTextEntry> made;
    for (const char* english : kEngineTexts) {
      const QString source = QString::fromUtf8(english);
      made.push_back({english, source, source.contains(Placeholder()), PatternOf(source)});
    }
    return made;
  }();
  return entries;
}

// The translation of `text` when it is one of the engine's texts, whole.
bool Translate(const QString& text, QString& translated) {
  for (const EngineTextEntry& entry : Entries()) {
    // Looked up on each call and not stored with the patterns, so a translator installed after the
    // first message still takes effect.
    const QString target = QCoreApplication::translate(kContext, entry.english);
    if (target == entry.source) continue;  // no translation loaded, or the same words
    const QRegularExpressionMatch m = entry.whole.match(text);
    if (!m.hasMatch()) continue;
    QStringList values;
    // Group 0 is the whole match, so the values start at 1. A template without placeholders leaves
    // the list empty.
    for (int i = 1; i <= m.lastCapturedIndex(); ++i) values << m.captured(i);
    translated = Filled(target, values);
    return true;
  }
  // On failure `translated` has not been touched, and the caller keeps its own text.
  return false;
}

}  // namespace

// The whole text has to be tried first, because several templates span lines and would no longer
// be recognised once split. "Fail to split the video! \nDetails: disk full" is no template as a
// whole: its first part, up to and including the line break, is found as a known beginning, and
// "Details: disk full" is then translated as a line of its own.
std::string EngineText(const std::string& text) {
  const QString shown = FromStd(text);
  QString translated;
  if (Translate(shown, translated)) return ToStd(translated);
  // A known beginning (one without values, so that it cannot swallow the rest), then the
  // lines after it one by one.
  QString result;
  // Starts as the full message, so without a known beginning the line-by-line step covers all of
  // it.
  QString rest = shown;
  for (const EngineTextEntry& entry : Entries()) {
    if (entry.hasValues || !shown.startsWith(entry.source)) continue;
    // Without a translation this returns the English words themselves, so the message keeps its
    // beginning either way.
    result = QCoreApplication::translate(kContext, entry.english);
    rest = shown.mid(entry.source.size());
    break;
  }
  // Empty lines are kept by split, so joining with the same character restores the message's
  // layout. An empty rest gives one empty line and adds nothing.
  QStringList lines = rest.split('\n');
  for (QString& line : lines) {
    // A line that fits no template, such as a tool's own output, is passed on unchanged.
    if (Translate(line, translated)) line = translated;
  }
  result += lines.join('\n');
  return ToStd(result);
}

// The strings go out with %1 and %2 still in them; no values are put in here. The context and the
// texts have to stay literals in these calls, since lupdate collects them from the source for
// translation.
JobProgressWords ProgressWords() {
  JobProgressWords words;
  words.clipOf = ToStd(QCoreApplication::translate("EngineText", "clip %1 of %2"));
  words.clip = ToStd(QCoreApplication::translate("EngineText", "clip %1"));
  words.atOnce = ToStd(QCoreApplication::translate("EngineText", " (%1 at once)"));
  words.elapsed = ToStd(QCoreApplication::translate("EngineText", "Elapsed Time:%1"));
  words.left = ToStd(QCoreApplication::translate("EngineText", ", about %1 left"));
  // The last percent sign is a literal one behind the placeholder %1, and the leading blanks
  // belong to the lookup key, so changing either loses the existing translation.
  words.progress = ToStd(QCoreApplication::translate("EngineText", "      Progress: %1%"));
  return words;
}

}  // namespace quillet::ui
