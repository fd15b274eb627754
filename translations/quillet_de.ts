<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>EngineText</name>
    <message>
        <source>Please open a video file at first!</source>
        <translation>Bitte zuerst eine Videodatei öffnen!</translation>
    </message>
    <message>
        <source>Please select a directory to save the output video files!</source>
        <translation>Bitte einen Ordner wählen, in dem die Videodateien gespeichert werden!</translation>
    </message>
    <message>
        <source>Create output directory failed!
Please change a output directory to try again!</source>
        <translation>Der Ausgabeordner konnte nicht angelegt werden!
Bitte einen anderen Ausgabeordner wählen und es erneut versuchen!</translation>
    </message>
    <message>
        <source>The marked range is empty, can&apos;t split!</source>
        <translation>Der markierte Bereich ist leer, er kann nicht geteilt werden!</translation>
    </message>
    <message>
        <source>Fail to get output format settings. </source>
        <translation>Die Einstellungen des Ausgabeformats konnten nicht gelesen werden. </translation>
    </message>
    <message>
        <source>The source video cannot be split:
%s
It is gone, or it is not a regular file (a pipe, a device or a folder).</source>
        <translation>Das Quellvideo kann nicht geteilt werden:
%s
Es ist nicht mehr da, oder es ist keine gewöhnliche Datei (eine Pipe, ein Gerät oder ein Ordner).</translation>
    </message>
    <message>
        <source>This file holds sound only, no video, so it cannot be made into video clips.
Select &quot;Original Format (Stream Copy)&quot; to cut it as it is, or open a video file.</source>
        <translation>Diese Datei enthält nur Ton und kein Video, daher lassen sich keine Videoclips daraus machen.
Wählen Sie „Original Format (Stream Copy)“, um sie so zu schneiden, wie sie ist, oder öffnen Sie eine Videodatei.</translation>
    </message>
    <message>
        <source>Doesn&apos;t support splitting this video to the output format same as original video.
Please select another output format to try again.

</source>
        <translation>Dieses Video kann nicht in sein eigenes Format geteilt werden.
Bitte ein anderes Ausgabeformat wählen und es erneut versuchen.

</translation>
    </message>
    <message>
        <source>This video&apos;s container cannot be written again, so the clips are copied into MKV files.</source>
        <translation>Das Containerformat dieses Videos kann nicht wieder geschrieben werden; die Clips werden daher in MKV-Dateien kopiert.</translation>
    </message>
    <message>
        <source>The marked range holds no frame: no clip can be made.</source>
        <translation>Der markierte Bereich enthält kein Bild: Es kann kein Clip entstehen.</translation>
    </message>
    <message>
        <source>The marked range holds only %d frame: at most %d clip.</source>
        <translation>Der markierte Bereich enthält nur %d Bild: höchstens %d Clip.</translation>
    </message>
    <message>
        <source>The marked range holds only %d frames: at most %d clips.</source>
        <translation>Der markierte Bereich enthält nur %d Bilder: höchstens %d Clips.</translation>
    </message>
    <message>
        <source>Clips of %d MB are too small for %s files at about %d kbit/s: a clip must hold what the container adds to it and at least one second of the video.
The smallest size that works is %d MB.</source>
        <translation>Clips von %d MB sind zu klein für %s-Dateien mit etwa %d kbit/s: Ein Clip muss fassen, was der Container hinzufügt, und mindestens eine Sekunde des Videos.
Die kleinste Größe, die geht, ist %d MB.</translation>
    </message>
    <message>
        <source>This video cannot be cut exactly: %s.
Cut it at key frames instead? Each clip then starts at the first key frame at or after its start.
(Cancel stops here; nothing is written.)</source>
        <translation>Dieses Video kann nicht bildgenau geschnitten werden: %s.
Stattdessen an Schlüsselbildern schneiden? Jeder Clip beginnt dann am ersten Schlüsselbild an oder nach seinem Anfang.
(Abbrechen hört hier auf; nichts wird geschrieben.)</translation>
    </message>
    <message>
        <source>This video cannot be cut exactly: %s. The clips are cut at key frames instead.</source>
        <translation>Dieses Video kann nicht bildgenau geschnitten werden: %s. Die Clips werden stattdessen an Schlüsselbildern geschnitten.</translation>
    </message>
    <message>
        <source>This video cannot be cut exactly: %s.
A cut at key frames can split it.</source>
        <translation>Dieses Video kann nicht bildgenau geschnitten werden: %s.
Ein Schnitt an Schlüsselbildern kann es teilen.</translation>
    </message>
    <message>
        <source>The command line for clip %d would be %zu characters long; at most %zu fit.
Please choose a shorter output folder or source file path and try again.</source>
        <translation>Die Befehlszeile für Clip %d wäre %zu Zeichen lang; höchstens %zu passen.
Bitte einen kürzeren Ausgabeordner oder Pfad der Quelldatei wählen und es erneut versuchen.</translation>
    </message>
    <message>
        <source>The Disc Label can&apos;t be enmpty.    </source>
        <translation>Die Disc-Bezeichnung darf nicht leer sein.    </translation>
    </message>
    <message>
        <source>The following special characters are NOT allowed in Disc Label:
&quot; * / : &lt; &gt; ? \ | &apos; &amp; ; #</source>
        <translation>Diese Sonderzeichen sind in der Disc-Bezeichnung NICHT erlaubt:
&quot; * / : &lt; &gt; ? \ | &apos; &amp; ; #</translation>
    </message>
    <message>
        <source>The Disc Label is too long: the image folder is named after it, and a folder name holds at most %zu bytes (this label has %zu).</source>
        <translation>Die Disc-Bezeichnung ist zu lang: Der Abbildordner wird nach ihr benannt, und ein Ordnername fasst höchstens %zu Bytes (diese Bezeichnung hat %zu).</translation>
    </message>
    <message>
        <source>The disc label &quot;%s&quot; is written on the disc as %s.
A disc&apos;s volume name may only hold the letters A to Z, the digits 0 to 9 and &apos;_&apos;, at most 32 of them.</source>
        <translation>Die Disc-Bezeichnung „%s“ wird als %s auf die Disc geschrieben.
Der Datenträgername einer Disc darf nur die Buchstaben A bis Z, die Ziffern 0 bis 9 und „_“ enthalten, höchstens 32 davon.</translation>
    </message>
    <message>
        <source>The disc image %s could not be made:
%s
The clip %s is kept.</source>
        <translation>Das Disc-Abbild %s konnte nicht erstellt werden:
%s
Der Clip %s bleibt erhalten.</translation>
    </message>
    <message>
        <source>Create VCD image directory failed!
Please change the output directory to try again!</source>
        <translation>Der Ordner für das VCD-Abbild konnte nicht angelegt werden!
Bitte einen anderen Ausgabeordner wählen und es erneut versuchen!</translation>
    </message>
    <message>
        <source>Create DVD image directory failed!
Please change the output directory to try again!</source>
        <translation>Der Ordner für das DVD-Abbild konnte nicht angelegt werden!
Bitte einen anderen Ausgabeordner wählen und es erneut versuchen!</translation>
    </message>
    <message>
        <source>
   Do you really want to cancel the splitting.  

</source>
        <translation>
   Wollen Sie das Teilen wirklich abbrechen?  

</translation>
    </message>
    <message>
        <source>   Mission complete!    
</source>
        <translation>   Auftrag erledigt!    
</translation>
    </message>
    <message>
        <source>Fail to split the video! 
</source>
        <translation>Das Video konnte nicht geteilt werden! 
</translation>
    </message>
    <message>
        <source>The encoder tool %s before it finished the clip.</source>
        <translation>Das Kodierwerkzeug endete, bevor es den Clip fertigstellte (es %s).</translation>
    </message>
    <message>
        <source>Details: %s</source>
        <translation>Einzelheiten: %s</translation>
    </message>
    <message>
        <source>The source video changed while the clips were being made:
%s
The job stops here; the clips made before the change are kept.</source>
        <translation>Das Quellvideo hat sich geändert, während die Clips entstanden:
%s
Der Auftrag endet hier; die Clips von vor der Änderung bleiben erhalten.</translation>
    </message>
    <message>
        <source>The splitting was stopped. No clip was finished; the clip that was being written was removed.</source>
        <translation>Das Teilen wurde angehalten. Kein Clip wurde fertig; der Clip, der gerade geschrieben wurde, wurde entfernt.</translation>
    </message>
    <message>
        <source>The splitting was stopped. %d finished clip is kept; the clip that was being written was removed.</source>
        <translation>Das Teilen wurde angehalten. %d fertiger Clip bleibt erhalten; der Clip, der gerade geschrieben wurde, wurde entfernt.</translation>
    </message>
    <message>
        <source>The splitting was stopped. %d finished clips are kept; the clip that was being written was removed.</source>
        <translation>Das Teilen wurde angehalten. %d fertige Clips bleiben erhalten; der Clip, der gerade geschrieben wurde, wurde entfernt.</translation>
    </message>
    <message>
        <source>Error! Fail to load vadu.exe.</source>
        <translation>Fehler! vadu.exe konnte nicht geladen werden.</translation>
    </message>
    <message>
        <source>Error! No status record can be made for the tool: %s</source>
        <translation>Fehler! Für das Werkzeug kann kein Statusdatensatz angelegt werden: %s</translation>
    </message>
    <message>
        <source>Error! No message pipe can be made for the encoder tool: %s</source>
        <translation>Fehler! Für das Kodierwerkzeug kann keine Nachrichten-Pipe angelegt werden: %s</translation>
    </message>
    <message>
        <source>Error! The encoder tool ended with a result this program does not know (%d).</source>
        <translation>Fehler! Das Kodierwerkzeug endete mit einem Ergebnis, das dieses Programm nicht kennt (%d).</translation>
    </message>
    <message>
        <source>Fatal Error! The program must be terminated!</source>
        <translation>Schwerer Fehler! Das Programm muss beendet werden!</translation>
    </message>
    <message>
        <source>Creating VCD Image</source>
        <translation>VCD-Abbild wird erstellt</translation>
    </message>
    <message>
        <source>Creating SVCD Image</source>
        <translation>SVCD-Abbild wird erstellt</translation>
    </message>
    <message>
        <source>Checking VOB files</source>
        <translation>VOB-Dateien werden geprüft</translation>
    </message>
    <message>
        <source>Creating DVD Image</source>
        <translation>DVD-Abbild wird erstellt</translation>
    </message>
    <message>
        <source>Scanning MPEG Files</source>
        <translation>MPEG-Dateien werden gelesen</translation>
    </message>
    <message>
        <source>Creating BIN/CUE Image</source>
        <translation>BIN/CUE-Abbild wird erstellt</translation>
    </message>
    <message>
        <source>clip %1 of %2</source>
        <translation>Clip %1 von %2</translation>
    </message>
    <message>
        <source>clip %1</source>
        <translation>Clip %1</translation>
    </message>
    <message>
        <source> (%1 at once)</source>
        <translation> (%1 gleichzeitig)</translation>
    </message>
    <message>
        <source>Elapsed Time:%1</source>
        <translation>Verstrichene Zeit: %1</translation>
    </message>
    <message>
        <source>, about %1 left</source>
        <translation>, noch etwa %1</translation>
    </message>
    <message>
        <source>      Progress: %1%</source>
        <translation>      Fortschritt: %1 %</translation>
    </message>
    <message>
        <source>Joining the segments</source>
        <translation>Die Abschnitte werden zusammengefügt</translation>
    </message>
    <message>
        <source>The segments were cut, but they could not be joined into one file:
%s
The %d clips of the segments are kept.</source>
        <translation>Die Abschnitte wurden geschnitten, ließen sich aber nicht zu einer Datei zusammenfügen:
%s
Die %d Clips der Abschnitte bleiben erhalten.</translation>
    </message>
    <message>
        <source>Segments are cut into one clip each, into N clips or every N seconds; clips of N MB are cut from the marked range only.</source>
        <translation>Abschnitte werden zu je einem Clip, in N Clips oder alle N Sekunden geschnitten; Clips von N MB werden nur aus dem markierten Bereich geschnitten.</translation>
    </message>
</context>
<context>
    <name>HelpViewer</name>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
</context>
<context>
    <name>MessageBox</name>
    <message>
        <source>Open &amp;Folder</source>
        <translation>&amp;Ordner öffnen</translation>
    </message>
    <message>
        <source>Stop &amp;File</source>
        <translation>Datei &amp;anhalten</translation>
    </message>
    <message>
        <source>Stop &amp;Queue</source>
        <translation>Warte&amp;schlange anhalten</translation>
    </message>
</context>
<context>
    <name>ProfileOptions</name>
    <message>
        <source>Same as source</source>
        <translation>Wie die Quelle</translation>
    </message>
    <message>
        <source>Small file</source>
        <translation>Kleine Datei</translation>
    </message>
    <message>
        <source>Widescreen</source>
        <translation>Breitbild</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Benutzerdefiniert</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>High</source>
        <translation>Hoch</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Niedrig</translation>
    </message>
</context>
<context>
    <name>SplitterApp</name>
    <message>
        <source>The program had already launched! </source>
        <translation>Das Programm läuft bereits! </translation>
    </message>
</context>
<context>
    <name>UrlOpener</name>
    <message>
        <source>The address is not valid.</source>
        <translation>Die Adresse ist ungültig.</translation>
    </message>
    <message>
        <source>No program to open it is installed (xdg-open is missing).</source>
        <translation>Es ist kein Programm installiert, das sie öffnet (xdg-open fehlt).</translation>
    </message>
    <message>
        <source>No application is installed that opens it.</source>
        <translation>Es ist keine Anwendung installiert, die sie öffnet.</translation>
    </message>
    <message>
        <source>The desktop could not open it (xdg-open ended with %1).</source>
        <translation>Die Arbeitsumgebung konnte sie nicht öffnen (xdg-open endete mit %1).</translation>
    </message>
</context>
<context>
    <name>ValidateFolder</name>
    <message>
        <source>The folder:

%s

is invalid. Please reenter.</source>
        <translation>Der Ordner:

%s

ist ungültig. Bitte neu eingeben.</translation>
    </message>
    <message>
        <source>The folder:

%s

does not exist. Do you want the folder to be created?</source>
        <translation>Der Ordner:

%s

existiert nicht. Soll der Ordner angelegt werden?</translation>
    </message>
    <message>
        <source>The folder:

%s

can not be created. Please double check.</source>
        <translation>Der Ordner:

%s

kann nicht angelegt werden. Bitte prüfen Sie ihn noch einmal.</translation>
    </message>
</context>
<context>
    <name>quillet::ui::AboutBox</name>
    <message>
        <source>About %1</source>
        <translation>Über %1</translation>
    </message>
    <message>
        <source>Visit Our Homepage</source>
        <translation>Unsere Homepage besuchen</translation>
    </message>
    <message>
        <source>Technical Support</source>
        <translation>Technischer Support</translation>
    </message>
    <message>
        <source>Copyright (C) %d %s. All rights reserved.</source>
        <translation>Copyright (C) %d %s. Alle Rechte vorbehalten.</translation>
    </message>
</context>
<context>
    <name>quillet::ui::AdvancedSettingsDialog</name>
    <message>
        <source>Original</source>
        <translation>Unverändert</translation>
    </message>
    <message>
        <source>No Split Chapter</source>
        <translation>Keine Kapitelteilung</translation>
    </message>
    <message>
        <source>10minutes/chapter</source>
        <translation>10 Minuten/Kapitel</translation>
    </message>
    <message>
        <source>15minutes/chapter</source>
        <translation>15 Minuten/Kapitel</translation>
    </message>
    <message>
        <source>20minutes/chapter</source>
        <translation>20 Minuten/Kapitel</translation>
    </message>
    <message>
        <source>30minutes/chapter</source>
        <translation>30 Minuten/Kapitel</translation>
    </message>
    <message>
        <source>Advanced Settings</source>
        <translation>Erweiterte Einstellungen</translation>
    </message>
    <message>
        <source>Output Format:</source>
        <translation>Ausgabeformat:</translation>
    </message>
    <message>
        <source>Video Codec:</source>
        <translation>Videocodec:</translation>
    </message>
    <message>
        <source>Width/Height:</source>
        <translation>Breite/Höhe:</translation>
    </message>
    <message>
        <source>Frame Rate:</source>
        <translation>Bildrate:</translation>
    </message>
    <message>
        <source>Audio Codec:</source>
        <translation>Audiocodec:</translation>
    </message>
    <message>
        <source>Sample Rate:</source>
        <translation>Abtastrate:</translation>
    </message>
    <message>
        <source>Audio Volume:</source>
        <translation>Lautstärke:</translation>
    </message>
    <message>
        <source>Copy Cut:</source>
        <translation>Schnitt beim Kopieren:</translation>
    </message>
    <message>
        <source>Exact: the clip holds the marked frames; only the pictures up to the first key frame and after the last are encoded again.
Key frames: everything is copied and each clip starts at the first key frame at or after its start.</source>
        <translation>Genau: Der Clip enthält die markierten Bilder; nur die Bilder bis zum ersten Schlüsselbild und nach dem letzten werden neu kodiert.
Schlüsselbilder: Alles wird kopiert, und jeder Clip beginnt mit dem ersten Schlüsselbild an oder nach seinem Anfang.</translation>
    </message>
    <message>
        <source>DVD Chapter:</source>
        <translation>DVD-Kapitel:</translation>
    </message>
    <message>
        <source>Exact (frames as marked)</source>
        <translation>Genau (Bilder wie markiert)</translation>
    </message>
    <message>
        <source>Key frames (fast)</source>
        <translation>Schlüsselbilder (schnell)</translation>
    </message>
</context>
<context>
    <name>quillet::ui::CustomResolutionDialog</name>
    <message>
        <source>
   The width and height must be greater than 16 and less  than 1920.

</source>
        <translation>
   Breite und Höhe müssen größer als 16 und kleiner als 1920 sein.

</translation>
    </message>
    <message>
        <source>Custom Resolution</source>
        <translation>Eigene Auflösung</translation>
    </message>
    <message>
        <source>Width:</source>
        <translation>Breite:</translation>
    </message>
    <message>
        <source>Height:</source>
        <translation>Höhe:</translation>
    </message>
    <message>
        <source>Please input the resolution:</source>
        <translation>Bitte geben Sie die Auflösung ein:</translation>
    </message>
</context>
<context>
    <name>quillet::ui::CutPointDialog</name>
    <message>
        <source>Find Cut Points</source>
        <translation>Schnittpunkte suchen</translation>
    </message>
    <message>
        <source>Scene changes</source>
        <translation>Szenenwechsel</translation>
    </message>
    <message>
        <source>Black stretches</source>
        <translation>Schwarze Stellen</translation>
    </message>
    <message>
        <source>Silences</source>
        <translation>Stille Stellen</translation>
    </message>
    <message>
        <source>Look for:</source>
        <translation>Suchen nach:</translation>
    </message>
    <message>
        <source> s</source>
        <translation> s</translation>
    </message>
    <message>
        <source>How different a picture must be from the one before to start a scene (0 to 100)</source>
        <translation>Wie sehr sich ein Bild vom vorigen unterscheiden muss, um eine Szene zu beginnen (0 bis 100)</translation>
    </message>
    <message>
        <source>The share of a picture&apos;s pixels that must be dark</source>
        <translation>Der Anteil der Bildpunkte eines Bildes, die dunkel sein müssen</translation>
    </message>
    <message>
        <source>How dark a pixel must be, 0 (black) to 1 (white)</source>
        <translation>Wie dunkel ein Bildpunkt sein muss, 0 (schwarz) bis 1 (weiß)</translation>
    </message>
    <message>
        <source> dB</source>
        <translation> dB</translation>
    </message>
    <message>
        <source>Scene change from:</source>
        <translation>Szenenwechsel ab:</translation>
    </message>
    <message>
        <source>Shortest scene:</source>
        <translation>Kürzeste Szene:</translation>
    </message>
    <message>
        <source>Dark share of a picture:</source>
        <translation>Dunkler Anteil eines Bildes:</translation>
    </message>
    <message>
        <source>Darkest pixel level:</source>
        <translation>Helligkeit dunkler Bildpunkte:</translation>
    </message>
    <message>
        <source>Shortest black stretch:</source>
        <translation>Kürzeste schwarze Stelle:</translation>
    </message>
    <message>
        <source>Quieter than:</source>
        <translation>Leiser als:</translation>
    </message>
    <message>
        <source>Shortest silence:</source>
        <translation>Kürzeste Stille:</translation>
    </message>
    <message>
        <source>A point at each end of a stretch, so segments leave it out</source>
        <translation>Ein Punkt an jedem Ende einer Stelle, damit Abschnitte sie auslassen</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Suchen</translation>
    </message>
</context>
<context>
    <name>quillet::ui::FormatVisibilityDialog</name>
    <message>
        <source>
   You must select one output format at least.

</source>
        <translation>
   Sie müssen mindestens ein Ausgabeformat auswählen.

</translation>
    </message>
    <message>
        <source>Show/Hide Output Formats</source>
        <translation>Ausgabeformate ein-/ausblenden</translation>
    </message>
</context>
<context>
    <name>quillet::ui::HyperlinkLabel</name>
    <message>
        <source>Unable to open hyperlink:
%1
%2</source>
        <translation>Der Link kann nicht geöffnet werden:
%1
%2</translation>
    </message>
</context>
<context>
    <name>quillet::ui::MainDlg</name>
    <message>
        <source>Your settings are not saved: %1.
%2

The choices you make are kept until the program ends.</source>
        <translation>Ihre Einstellungen werden nicht gespeichert: %1.
%2

Ihre Auswahl bleibt bis zum Programmende erhalten.</translation>
    </message>
    <message>
        <source>
%1 clip was made in %2
</source>
        <translation>
%1 Clip wurde in %2 erstellt
</translation>
    </message>
    <message>
        <source>
%1 clips were made in %2
</source>
        <translation>
%1 Clips wurden in %2 erstellt
</translation>
    </message>
    <message>
        <source>The folder cannot be shown: %1
The clips are in %2</source>
        <translation>Der Ordner kann nicht angezeigt werden: %1
Die Clips befinden sich in %2</translation>
    </message>
    <message>
        <source>Please stop the task at first. </source>
        <translation>Bitte halten Sie zuerst die laufende Aufgabe an. </translation>
    </message>
    <message>
        <source>Splitting, don&apos;t allow this operation!</source>
        <translation>Während des Teilens ist dieser Vorgang nicht möglich!</translation>
    </message>
    <message>
        <source>Open source file</source>
        <translation>Quelldatei öffnen</translation>
    </message>
    <message>
        <source>Unable to open hyperlink:
%1
%2</source>
        <translation>Der Link kann nicht geöffnet werden:
%1
%2</translation>
    </message>
    <message>
        <source>Choose Folder</source>
        <translation>Ordner wählen</translation>
    </message>
    <message>
        <source>Please choose an output folder:</source>
        <translation>Bitte wählen Sie einen Ausgabeordner:</translation>
    </message>
    <message>
        <source>Mark a range to split.</source>
        <translation>Markieren Sie einen Bereich zum Teilen.</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>Leertaste</translation>
    </message>
    <message>
        <source>I or [</source>
        <translation>I oder [</translation>
    </message>
    <message>
        <source>O or ]</source>
        <translation>O oder ]</translation>
    </message>
    <message>
        <source>Double-click: full screen (F11)</source>
        <translation>Doppelklick: Vollbild (F11)</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>&amp;Öffnen</translation>
    </message>
    <message>
        <source>&amp;Split</source>
        <translation>&amp;Teilen</translation>
    </message>
    <message>
        <source>Se&amp;ttings</source>
        <translation>&amp;Einstellungen</translation>
    </message>
    <message>
        <source>A&amp;bout</source>
        <translation>Ü&amp;ber</translation>
    </message>
    <message>
        <source>Ho&amp;me</source>
        <translation>Home&amp;page</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>Beende&amp;n</translation>
    </message>
    <message>
        <source>&amp;Source File:</source>
        <translation>&amp;Quelldatei:</translation>
    </message>
    <message>
        <source>Source file</source>
        <translation>Quelldatei</translation>
    </message>
    <message>
        <source>O&amp;utput Folder:</source>
        <translation>&amp;Ausgabeordner:</translation>
    </message>
    <message>
        <source>Output folder</source>
        <translation>Ausgabeordner</translation>
    </message>
    <message>
        <source>Splitting Mode</source>
        <translation>Teilungsart</translation>
    </message>
    <message>
        <source>Split the marked range into one block. </source>
        <translation>Den markierten Bereich in einem Stück ausgeben. </translation>
    </message>
    <message>
        <source>Split the marked range into </source>
        <translation>Den markierten Bereich teilen in </translation>
    </message>
    <message>
        <source>Split the marked range every </source>
        <translation>Den markierten Bereich teilen alle </translation>
    </message>
    <message>
        <source>clips.</source>
        <translation>Clips.</translation>
    </message>
    <message>
        <source>seconds.</source>
        <translation>Sekunden.</translation>
    </message>
    <message>
        <source>MB.</source>
        <translation>MB.</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Visit our homepage</source>
        <translation>Unsere Homepage besuchen</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Open a video file...</source>
        <translation>Videodatei öffnen...</translation>
    </message>
    <message>
        <source>Start Splitting</source>
        <translation>Teilen beginnen</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Settings...</source>
        <translation>Einstellungen...</translation>
    </message>
    <message>
        <source>Open a video</source>
        <translation>Video öffnen</translation>
    </message>
    <message>
        <source>Select output folder</source>
        <translation>Ausgabeordner wählen</translation>
    </message>
    <message>
        <source>about %1 clip of up to %2 MB, %3 each</source>
        <translation>etwa %1 Clip von bis zu %2 MB, je %3</translation>
    </message>
    <message>
        <source>about %1 clips of up to %2 MB, %3 each</source>
        <translation>etwa %1 Clips von bis zu %2 MB, je %3</translation>
    </message>
    <message>
        <source>%1 clip of %2</source>
        <translation>%1 Clip von %2</translation>
    </message>
    <message>
        <source>%1 clips of %2</source>
        <translation>%1 Clips von je %2</translation>
    </message>
    <message>
        <source> (the last %1)</source>
        <translation> (der letzte %1)</translation>
    </message>
    <message>
        <source>, about %1 MB</source>
        <translation>, etwa %1 MB</translation>
    </message>
    <message>
        <source>, about %1 MB each</source>
        <translation>, je etwa %1 MB</translation>
    </message>
    <message>
        <source>The job ended before all its clips were made.</source>
        <translation>Der Auftrag endete, bevor alle seine Clips fertig waren.</translation>
    </message>
    <message>
        <source>1 clip made in %1</source>
        <translation>1 Clip in %1 erstellt</translation>
    </message>
    <message>
        <source>%1 clips made in %2</source>
        <translation>%1 Clips in %2 erstellt</translation>
    </message>
    <message>
        <source>Splitting finished</source>
        <translation>Teilen abgeschlossen</translation>
    </message>
    <message>
        <source>Splitting stopped</source>
        <translation>Teilen angehalten</translation>
    </message>
    <message>
        <source>Play or pause</source>
        <translation>Abspielen oder anhalten</translation>
    </message>
    <message>
        <source>Mark start point</source>
        <translation>Anfang markieren</translation>
    </message>
    <message>
        <source>Mark end point</source>
        <translation>Ende markieren</translation>
    </message>
    <message>
        <source>One frame back</source>
        <translation>Ein Bild zurück</translation>
    </message>
    <message>
        <source>One frame on</source>
        <translation>Ein Bild weiter</translation>
    </message>
    <message>
        <source>One second back</source>
        <translation>Eine Sekunde zurück</translation>
    </message>
    <message>
        <source>One second on</source>
        <translation>Eine Sekunde weiter</translation>
    </message>
    <message>
        <source>Ten seconds back</source>
        <translation>Zehn Sekunden zurück</translation>
    </message>
    <message>
        <source>Ten seconds on</source>
        <translation>Zehn Sekunden weiter</translation>
    </message>
    <message>
        <source>To the start</source>
        <translation>Zum Anfang</translation>
    </message>
    <message>
        <source>To the end</source>
        <translation>Zum Ende</translation>
    </message>
    <message>
        <source>Full screen</source>
        <translation>Vollbild</translation>
    </message>
    <message>
        <source>Leave full screen</source>
        <translation>Vollbild verlassen</translation>
    </message>
    <message>
        <source>This list of keys</source>
        <translation>Diese Tastenliste</translation>
    </message>
    <message>
        <source>F1; Ctrl+/ lists the keys</source>
        <translation>F1; Strg+/ zeigt die Tasten</translation>
    </message>
    <message>
        <source>To the cut point before</source>
        <translation>Zum Schnittpunkt davor</translation>
    </message>
    <message>
        <source>To the next cut point</source>
        <translation>Zum nächsten Schnittpunkt</translation>
    </message>
    <message>
        <source>Remove the cut point stepped to</source>
        <translation>Den angesprungenen Schnittpunkt entfernen</translation>
    </message>
    <message>
        <source>Add the marked range as a segment</source>
        <translation>Markierten Bereich als Abschnitt hinzufügen</translation>
    </message>
    <message>
        <source>The exact cut encodes every clip again whole: nothing in them can be copied. A cut at key frames copies them.</source>
        <translation>Der genaue Schnitt kodiert jeden Clip ganz neu: nichts darin lässt sich kopieren. Ein Schnitt an Schlüsselbildern kopiert sie.</translation>
    </message>
    <message>
        <source>The exact cut encodes clip %1 again whole: nothing in it can be copied. A cut at key frames copies it.</source>
        <translation>Der genaue Schnitt kodiert Clip %1 ganz neu: nichts darin lässt sich kopieren. Ein Schnitt an Schlüsselbildern kopiert ihn.</translation>
    </message>
    <message>
        <source>Add the open file to the queue</source>
        <translation>Die geöffnete Datei in die Warteschlange stellen</translation>
    </message>
    <message>
        <source>it holds neither pictures nor sound</source>
        <translation>sie enthält weder Bild noch Ton</translation>
    </message>
    <message>
        <source>File %1 of %2: reading %3</source>
        <translation>Datei %1 von %2: %3 wird gelesen</translation>
    </message>
    <message>
        <source>File %1 of %2: %3</source>
        <translation>Datei %1 von %2: %3</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>angehalten</translation>
    </message>
    <message>
        <source>the job ended before all its clips were made</source>
        <translation>der Auftrag endete, bevor alle Clips erstellt waren</translation>
    </message>
    <message>
        <source>1 file: %1 done, %2 failed</source>
        <translation>1 Datei: %1 fertig, %2 fehlgeschlagen</translation>
    </message>
    <message>
        <source>%1 files: %2 done, %3 failed</source>
        <translation>%1 Dateien: %2 fertig, %3 fehlgeschlagen</translation>
    </message>
    <message>
        <source>, %1 stopped</source>
        <translation>, %1 angehalten</translation>
    </message>
    <message>
        <source>The queue was stopped; the files not reached wait in it.</source>
        <translation>Die Warteschlange wurde angehalten; die nicht erreichten Dateien warten weiter darin.</translation>
    </message>
    <message>
        <source>Queue finished</source>
        <translation>Warteschlange beendet</translation>
    </message>
    <message>
        <source>Stop the file being split, or the whole queue?</source>
        <translation>Die gerade geteilte Datei anhalten oder die ganze Warteschlange?</translation>
    </message>
    <message>
        <source>The exact cut encodes clips %1 again whole: nothing in them can be copied. A cut at key frames copies them.</source>
        <translation>Der genaue Schnitt kodiert die Clips %1 ganz neu: nichts darin lässt sich kopieren. Ein Schnitt an Schlüsselbildern kopiert sie.</translation>
    </message>
</context>
<context>
    <name>quillet::ui::OutputSettingsPanel</name>
    <message>
        <source>Hide Output Formats...</source>
        <translation>Ausgabeformate ausblenden...</translation>
    </message>
    <message>
        <source>More Output Formats...</source>
        <translation>Weitere Ausgabeformate...</translation>
    </message>
    <message>
        <source>Output Settings</source>
        <translation>Ausgabeeinstellungen</translation>
    </message>
    <message>
        <source>Width/Height:</source>
        <translation>Breite/Höhe:</translation>
    </message>
    <message>
        <source>FrameRate:</source>
        <translation>Bildrate:</translation>
    </message>
    <message>
        <source>Add letter box to keep aspect ratio</source>
        <translation>Schwarze Balken hinzufügen, um das Seitenverhältnis zu erhalten</translation>
    </message>
    <message>
        <source>Advanced...</source>
        <translation>Erweitert...</translation>
    </message>
    <message>
        <source>Output Format:</source>
        <translation>Ausgabeformat:</translation>
    </message>
    <message>
        <source>Video Quality:</source>
        <translation>Videoqualität:</translation>
    </message>
    <message>
        <source>Aspect Ratio:</source>
        <translation>Seitenverhältnis:</translation>
    </message>
    <message>
        <source>Audio Quality:</source>
        <translation>Audioqualität:</translation>
    </message>
    <message>
        <source>Disc Label:</source>
        <translation>Disc-Name:</translation>
    </message>
    <message>
        <source>TV Type:</source>
        <translation>Fernsehnorm:</translation>
    </message>
    <message>
        <source>Frame Rate:</source>
        <translation>Bildrate:</translation>
    </message>
    <message>
        <source>Fail to get output format settings. </source>
        <translation>Die Einstellungen des Ausgabeformats können nicht gelesen werden. </translation>
    </message>
    <message>
        <source>Type to filter</source>
        <translation>Zum Filtern tippen</translation>
    </message>
    <message>
        <source>Output format</source>
        <translation>Ausgabeformat</translation>
    </message>
    <message>
        <source>Recently used</source>
        <translation>Zuletzt verwendet</translation>
    </message>
    <message>
        <source>Other formats</source>
        <translation>Weitere Formate</translation>
    </message>
</context>
<context>
    <name>quillet::ui::QueueList</name>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>Bereich</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Stand</translation>
    </message>
    <message>
        <source>Queue</source>
        <translation>Warteschlange</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Remove the chosen file from the queue</source>
        <translation>Die gewählte Datei aus der Warteschlange entfernen</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Hoch</translation>
    </message>
    <message>
        <source>Move the chosen file up: files are split in their order</source>
        <translation>Die gewählte Datei nach oben schieben: Dateien werden in ihrer Reihenfolge geteilt</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Runter</translation>
    </message>
    <message>
        <source>Move the chosen file down</source>
        <translation>Die gewählte Datei nach unten schieben</translation>
    </message>
    <message>
        <source>1 segment</source>
        <translation>1 Abschnitt</translation>
    </message>
    <message>
        <source>%1 segments</source>
        <translation>%1 Abschnitte</translation>
    </message>
    <message>
        <source>%1, joined</source>
        <translation>%1, zusammengefügt</translation>
    </message>
    <message>
        <source>Reading...</source>
        <translation>Wird gelesen...</translation>
    </message>
    <message>
        <source>Waiting</source>
        <translation>Wartet</translation>
    </message>
    <message>
        <source>Cannot be read: %1</source>
        <translation>Nicht lesbar: %1</translation>
    </message>
    <message>
        <source>Splitting</source>
        <translation>Wird geteilt</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Failed: %1</source>
        <translation>Fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Angehalten</translation>
    </message>
</context>
<context>
    <name>quillet::ui::SegmentList</name>
    <message>
        <source>Segment</source>
        <translation>Abschnitt</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Anfang</translation>
    </message>
    <message>
        <source>End</source>
        <translation>Ende</translation>
    </message>
    <message>
        <source>Segments</source>
        <translation>Abschnitte</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Remove the chosen segment</source>
        <translation>Den gewählten Abschnitt entfernen</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Hoch</translation>
    </message>
    <message>
        <source>Move the chosen segment up: segments are cut in their order</source>
        <translation>Den gewählten Abschnitt nach oben schieben: Abschnitte werden in ihrer Reihenfolge geschnitten</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Runter</translation>
    </message>
    <message>
        <source>Move the chosen segment down</source>
        <translation>Den gewählten Abschnitt nach unten schieben</translation>
    </message>
    <message>
        <source>Import...</source>
        <translation>Importieren...</translation>
    </message>
    <message>
        <source>Segments from a cut list: CSV, a label track or chapter lines</source>
        <translation>Abschnitte aus einer Schnittliste: CSV, eine Markerspur oder Kapitelzeilen</translation>
    </message>
    <message>
        <source>Export...</source>
        <translation>Exportieren...</translation>
    </message>
    <message>
        <source>The segments as a cut list or a Matroska chapter file</source>
        <translation>Die Abschnitte als Schnittliste oder Matroska-Kapiteldatei</translation>
    </message>
    <message>
        <source>Join into one file</source>
        <translation>Zu einer Datei zusammenfügen</translation>
    </message>
    <message>
        <source>Split makes one file holding every segment in order, not a clip each</source>
        <translation>Teilen erzeugt eine Datei mit allen Abschnitten der Reihe nach, nicht je einen Clip</translation>
    </message>
</context>
<context>
    <name>quillet::ui::SettingsDialog</name>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Automatisch</translation>
    </message>
    <message>
        <source>Build-in Decoder</source>
        <translation>Eingebauter Decoder</translation>
    </message>
    <message>
        <source>Windows Direct Show</source>
        <translation>Windows DirectShow</translation>
    </message>
    <message>
        <source>100% CPU Usage, 100% Conversion Speed</source>
        <translation>100 % CPU-Auslastung, 100 % Umwandlungsgeschwindigkeit</translation>
    </message>
    <message>
        <source>About 85% CPU Usage,  85% Conversion Speed</source>
        <translation>Etwa 85 % CPU-Auslastung, 85 % Umwandlungsgeschwindigkeit</translation>
    </message>
    <message>
        <source>About 70% CPU Usage,  70% Conversion Speed</source>
        <translation>Etwa 70 % CPU-Auslastung, 70 % Umwandlungsgeschwindigkeit</translation>
    </message>
    <message>
        <source>As many as processor cores (%1)</source>
        <translation>So viele wie Prozessorkerne (%1)</translation>
    </message>
    <message>
        <source>Automatically shut down the computer when the job is finished.</source>
        <translation>Den Computer nach Abschluss der Aufgabe automatisch herunterfahren.</translation>
    </message>
    <message>
        <source>Video decode engine:</source>
        <translation>Video-Decoder:</translation>
    </message>
    <message>
        <source>CPU Usage:</source>
        <translation>CPU-Auslastung:</translation>
    </message>
    <message>
        <source>Clips encoded at once:</source>
        <translation>Gleichzeitig kodierte Clips:</translation>
    </message>
    <message>
        <source>For example: paplay /usr/share/sounds/done.oga</source>
        <translation>Zum Beispiel: paplay /usr/share/sounds/done.oga</translation>
    </message>
    <message>
        <source>Run when a job has made all its clips. Its words are split at blanks; no shell reads it.</source>
        <translation>Läuft, wenn ein Auftrag alle seine Clips erstellt hat. Die Wörter werden an Leerzeichen getrennt; keine Shell liest sie.</translation>
    </message>
    <message>
        <source>Command to run when the job is finished:</source>
        <translation>Befehl nach Abschluss des Auftrags:</translation>
    </message>
    <message>
        <source>Command to run when the job is finished</source>
        <translation>Befehl nach Abschluss des Auftrags</translation>
    </message>
</context>
<context>
    <name>quillet::ui::ShortcutSheet</name>
    <message>
        <source>Keyboard Shortcuts</source>
        <translation>Tastenkürzel</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>Taste</translation>
    </message>
    <message>
        <source>What it does</source>
        <translation>Wirkung</translation>
    </message>
    <message>
        <source>Keyboard shortcuts</source>
        <translation>Tastenkürzel</translation>
    </message>
</context>
<context>
    <name>quillet::ui::ShutdownCountdownDialog</name>
    <message>
        <source>Your computer will be shut down after %1 seconds.</source>
        <translation>Ihr Computer wird in %1 Sekunden heruntergefahren.</translation>
    </message>
    <message>
        <source>Shutdown</source>
        <translation>Herunterfahren</translation>
    </message>
    <message>
        <source>Waiting......</source>
        <translation>Bitte warten......</translation>
    </message>
    <message>
        <source>Shut down</source>
        <translation>Herunterfahren</translation>
    </message>
</context>
<context>
    <name>quillet::ui::TimelinePanel</name>
    <message>
        <source>Start:</source>
        <translation>Anfang:</translation>
    </message>
    <message>
        <source>End:</source>
        <translation>Ende:</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Wiedergabe</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Anhalten</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Mark Start Point</source>
        <translation>Anfang markieren</translation>
    </message>
    <message>
        <source>Mark End Point</source>
        <translation>Ende markieren</translation>
    </message>
    <message>
        <source>Clear Mark</source>
        <translation>Markierung löschen</translation>
    </message>
    <message>
        <source>Click to go there. Left/Right: one frame; Shift: one second; Ctrl: ten seconds; Home/End: start/end</source>
        <translation>Klicken, um dorthin zu springen. Links/Rechts: ein Bild; Umschalt: eine Sekunde; Strg: zehn Sekunden; Pos1/Ende: Anfang/Ende</translation>
    </message>
    <message>
        <source> (hh:mm:ss.fff; Up/Down: one frame)</source>
        <translation> (hh:mm:ss.fff; Auf/Ab: ein Bild)</translation>
    </message>
    <message>
        <source>Start of the marked range</source>
        <translation>Anfang des markierten Bereichs</translation>
    </message>
    <message>
        <source>End of the marked range</source>
        <translation>Ende des markierten Bereichs</translation>
    </message>
    <message>
        <source>Timeline</source>
        <translation>Zeitleiste</translation>
    </message>
    <message>
        <source>Marks above the bar: the scale, a mark every tenth of the video.
Orange marks below it: key frames, where a copied clip can start.</source>
        <translation>Striche über dem Balken: die Skala, ein Strich je Zehntel des Videos.
Orange Striche darunter: Schlüsselbilder, an denen ein kopierter Clip beginnen kann.</translation>
    </message>
    <message>
        <source>%1: %2%</source>
        <translation>%1: %2 %</translation>
    </message>
    <message>
        <source>, %1 left</source>
        <translation>, noch %1</translation>
    </message>
    <message>
        <source>No cut points: %1</source>
        <translation>Keine Schnittpunkte: %1</translation>
    </message>
    <message>
        <source>Finding scene changes</source>
        <translation>Szenenwechsel werden gesucht</translation>
    </message>
    <message>
        <source>Finding black stretches</source>
        <translation>Schwarze Stellen werden gesucht</translation>
    </message>
    <message>
        <source>Finding silences</source>
        <translation>Stille Stellen werden gesucht</translation>
    </message>
    <message>
        <source>Find Scene Changes</source>
        <translation>Szenenwechsel suchen</translation>
    </message>
    <message>
        <source>Find Black Stretches</source>
        <translation>Schwarze Stellen suchen</translation>
    </message>
    <message>
        <source>Find Silences</source>
        <translation>Stille Stellen suchen</translation>
    </message>
    <message>
        <source>Stop Finding</source>
        <translation>Suche anhalten</translation>
    </message>
    <message>
        <source>Remove This Cut Point (Delete)</source>
        <translation>Diesen Schnittpunkt entfernen (Entf)</translation>
    </message>
    <message>
        <source>Remove All Cut Points</source>
        <translation>Alle Schnittpunkte entfernen</translation>
    </message>
    <message>
        <source>Split at the Cut Points</source>
        <translation>An den Schnittpunkten teilen</translation>
    </message>
    <message>
        <source>+ Segment</source>
        <translation>+ Abschnitt</translation>
    </message>
    <message>
        <source>Add the marked range as a segment (A)</source>
        <translation>Markierten Bereich als Abschnitt hinzufügen (A)</translation>
    </message>
    <message>
        <source>Segments</source>
        <translation>Abschnitte</translation>
    </message>
    <message>
        <source>Import a Cut List</source>
        <translation>Schnittliste importieren</translation>
    </message>
    <message>
        <source>Cut lists (*.csv *.txt *.tsv *.chapters)</source>
        <translation>Schnittlisten (*.csv *.txt *.tsv *.chapters)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>%1 is not taken: %2</source>
        <translation>%1 wird nicht übernommen: %2</translation>
    </message>
    <message>
        <source>Export the Segments</source>
        <translation>Abschnitte exportieren</translation>
    </message>
    <message>
        <source>CSV (*.csv)</source>
        <translation>CSV (*.csv)</translation>
    </message>
    <message>
        <source>Label track (*.txt)</source>
        <translation>Markerspur (*.txt)</translation>
    </message>
    <message>
        <source>Chapter lines (*.chapters)</source>
        <translation>Kapitelzeilen (*.chapters)</translation>
    </message>
    <message>
        <source>Matroska chapters (*.xml)</source>
        <translation>Matroska-Kapitel (*.xml)</translation>
    </message>
    <message>
        <source>%1 cannot be written: %2</source>
        <translation>%1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>Find Cut Points...</source>
        <translation>Schnittpunkte suchen...</translation>
    </message>
    <message>
        <source>+ Queue</source>
        <translation>+ Warteschlange</translation>
    </message>
    <message>
        <source>Add the open file to the queue with its range, segments and output choices (Q)</source>
        <translation>Die geöffnete Datei mit Bereich, Abschnitten und Ausgabeeinstellungen in die Warteschlange stellen (Q)</translation>
    </message>
    <message>
        <source>Make Segments of the Cut Points</source>
        <translation>Aus den Schnittpunkten Abschnitte machen</translation>
    </message>
    <message>
        <source>A copy cuts here: this point is a key frame</source>
        <translation>Eine Kopie schneidet hier: dieser Punkt ist ein Schlüsselbild</translation>
    </message>
    <message>
        <source>A copy cuts at the key frame of %1, %2 s later</source>
        <translation>Eine Kopie schneidet am Schlüsselbild bei %1, %2 s später</translation>
    </message>
    <message>
        <source>A copy cuts at the key frame of %1, %2 s earlier</source>
        <translation>Eine Kopie schneidet am Schlüsselbild bei %1, %2 s früher</translation>
    </message>
</context>
<context>
    <name>quillet::ui::TimelineStripView</name>
    <message>
        <source>Pictures of the video along the timeline, and its sound&apos;s loudness under them. Coloured lines: cut points found in the video.</source>
        <translation>Bilder des Videos entlang der Zeitleiste, darunter die Lautstärke des Tons. Farbige Linien: im Video gefundene Schnittpunkte.</translation>
    </message>
</context>
</TS>
