// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's messages, disc steps and progress lines in the window's language: each text
// the engine writes is found, its values kept in place; what is no text of the engine, and
// everything in English, stays as it is.
#include "ui/engine_texts.h"

#include <gtest/gtest.h>

#include <QLocale>

#include "app/translations.h"
#include "core/format_text.h"
#include "engine/clip_count_limit.h"
#include "engine/disc_image_builder.h"
#include "engine/split_job.h"

namespace quillet::ui {
namespace {

struct Case {
  std::string english;
  std::string german;  // the whole text in German
};

std::vector<Case> Cases() {
  SplitRequest tooMany;
  tooMany.split.mode = kSplitIntoClips;
  tooMany.markEnd = 1.8;
  tooMany.split.clips = 99;
  return {
      {FormatText(kSourceChangedText, "/v/a b.mp4"),
       "Das Quellvideo hat sich geändert, während die Clips entstanden:\n/v/a b.mp4\nDer Auftrag "
       "endet hier; die Clips von vor der Änderung bleiben erhalten."},
      {StoppedJobText(0),
       "Das Teilen wurde angehalten. Kein Clip wurde fertig; der Clip, der gerade geschrieben "
       "wurde, wurde entfernt."},
      {StoppedJobText(3),
       "Das Teilen wurde angehalten. 3 fertige Clips bleiben erhalten; der Clip, der gerade "
       "geschrieben wurde, wurde entfernt."},
      {TooManyClipsText(tooMany, 20),
       "Der markierte Bereich enthält nur 36 Bilder: höchstens 36 Clips."},
      {FormatText(kSizeLimitTooSmallText, 1, "MP4", 900, 2),
       "Clips von 1 MB sind zu klein für MP4-Dateien mit etwa 900 kbit/s: Ein Clip muss fassen, "
       "was der Container hinzufügt, und mindestens eine Sekunde des Videos.\nDie kleinste "
       "Größe, die geht, ist 2 MB."},
      {kDiscLabelCharactersText,
       "Diese Sonderzeichen sind in der Disc-Bezeichnung NICHT erlaubt:\n\" * / : < > ? \\ | ' & "
       "; #"},
      {FormatText(kVolumeIdChangedText, "My Disc", "MY_DISC"),
       "Die Disc-Bezeichnung „My Disc“ wird als MY_DISC auf die Disc geschrieben.\nDer "
       "Datenträgername einer Disc darf nur die Buchstaben A bis Z, die Ziffern 0 bis 9 und „_“ "
       "enthalten, höchstens 32 davon."},
      // A failure: its first line, then the tool's own words as they are, then the log.
      {"Fail to split the video! \nffmpeg: No space left on device\nDetails: /run/q/vadu.log\n",
       "Das Video konnte nicht geteilt werden! \nffmpeg: No space left on device\n"
       "Einzelheiten: /run/q/vadu.log\n"},
      {"Creating DVD Image", "DVD-Abbild wird erstellt"},
      // Not the engine's: as it is.
      {"something else entirely", "something else entirely"},
  };
}

TEST(EngineTextsTest, EnglishStaysAsItIs) {
  for (const Case& c : Cases()) EXPECT_EQ(EngineText(c.english), c.english);
}

TEST(EngineTextsTest, GermanKeepsTheValuesInTheirPlaces) {
  const Translations german(QLocale(QLocale::German), QUILLET_RUNTIME_DIR);
  ASSERT_EQ(german.Language().left(2), "de");
  for (const Case& c : Cases()) EXPECT_EQ(EngineText(c.english), c.german) << c.english;

  JobProgress progress;
  progress.clipNumber = 2;
  progress.clipCount = 4;
  progress.clipsRunning = 2;
  progress.phaseText = "[2] Creating DVD Image";
  progress.elapsedSeconds = 65;
  progress.remainingSeconds = 130;
  progress.jobPosition = 3750;
  const JobProgressWords words = ProgressWords();
  EXPECT_EQ(JobStepText(progress, true, words, EngineText),
            "Clip 2 von 4 (2 gleichzeitig): DVD-Abbild wird erstellt");
  EXPECT_EQ(JobTimeText(progress, words),
            "Verstrichene Zeit: 00:01:05, noch etwa 00:02:10      Fortschritt: 37.50 %");
}

}  // namespace
}  // namespace quillet::ui
