<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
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
</context>
</TS>
