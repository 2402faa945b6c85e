<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CommandLine</name>
    <message>
        <source>an empty argument is not a file name</source>
        <translation>ein leeres Argument ist kein Dateiname</translation>
    </message>
    <message>
        <source>no such folder: &apos;%1&apos;</source>
        <translation>Ordner nicht gefunden: „%1“</translation>
    </message>
    <message>
        <source>reading from standard input is not supported</source>
        <translation>Lesen von der Standardeingabe wird nicht unterstützt</translation>
    </message>
    <message>
        <source>option &apos;%1&apos; needs a value</source>
        <translation>Option „%1“ benötigt einen Wert</translation>
    </message>
    <message>
        <source>option &apos;%1&apos; takes no value</source>
        <translation>Option „%1“ nimmt keinen Wert an</translation>
    </message>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation>unbekannte Option „%1“</translation>
    </message>
    <message>
        <source>Usage: scribolt [OPTION]... [FILE|FOLDER]...
Opens each FILE in a tab of Scribolt++, in the order given, the last one
in front. A FILE that does not exist yet opens empty and is created by its
first Save. A FOLDER becomes the project folder. When Scribolt++ already
runs for this user, the files open in its window.

Options:
  -h, --help      show this help and exit
  -v, --version   show the version and exit
  --              take every later argument as a FILE or FOLDER

Qt&apos;s own options, such as -platform NAME, -style NAME, -stylesheet FILE
and -reverse, are passed on to Qt.
</source>
        <translation>Aufruf: scribolt [OPTION]... [DATEI|ORDNER]...
Öffnet jede DATEI in einem Tab von Scribolt++, in der angegebenen Reihenfolge,
die letzte im Vordergrund. Eine DATEI, die noch nicht existiert, öffnet sich leer
und wird beim ersten Speichern angelegt. Ein ORDNER wird zum Projektordner.
Läuft Scribolt++ für diesen Benutzer bereits, öffnen sich die Dateien in dessen
Fenster.

Optionen:
  -h, --help      diese Hilfe anzeigen und beenden
  -v, --version   die Version anzeigen und beenden
  --              jedes folgende Argument als DATEI oder ORDNER nehmen

Die Optionen von Qt selbst, etwa -platform NAME, -style NAME, -stylesheet DATEI
und -reverse, werden an Qt weitergegeben.
</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos; for more information.
</source>
        <translation>„%1 --help“ liefert weitere Informationen.
</translation>
    </message>
</context>
<context>
    <name>CustomConfirm</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
</context>
<context>
    <name>Document</name>
    <message>
        <source>Untitled</source>
        <translation>Unbenannt</translation>
    </message>
    <message>
        <source>the file is still loading</source>
        <translation>die Datei wird noch geladen</translation>
    </message>
    <message>
        <source>the document is closed</source>
        <translation>das Dokument ist geschlossen</translation>
    </message>
    <message>
        <source>%1 cannot hold the character U+%2</source>
        <translation>%1 kann das Zeichen U+%2 nicht darstellen</translation>
    </message>
    <message>
        <source>cannot create the folder %1</source>
        <translation>der Ordner %1 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>%1 is not a folder</source>
        <translation>%1 ist kein Ordner</translation>
    </message>
    <message>
        <source>cannot create %1</source>
        <translation>%1 kann nicht angelegt werden</translation>
    </message>
</context>
<context>
    <name>DocumentManager</name>
    <message>
        <source>Open Failed</source>
        <translation>Öffnen fehlgeschlagen</translation>
    </message>
    <message>
        <source>Could not open file:
</source>
        <translation>Die Datei kann nicht geöffnet werden:
</translation>
    </message>
    <message>
        <source>The journal of %1 was damaged (%2); what came before it is back.</source>
        <translation>Das Journal von %1 war beschädigt (%2); der Stand davor ist wiederhergestellt.</translation>
    </message>
    <message>
        <source>The journal of %1 %2; it was set aside in %3.</source>
        <translation>Das Journal von %1: %2; es wurde in %3 beiseitegelegt.</translation>
    </message>
    <message>
        <source>could not be read (%1)</source>
        <translation>konnte nicht gelesen werden (%1)</translation>
    </message>
    <message>
        <source>%1 changed on disk since its journal began; undo reaches back to the last snapshot.</source>
        <translation>%1 wurde auf dem Datenträger geändert, seit das Journal begann; Rückgängig reicht bis zum letzten Schnappschuss.</translation>
    </message>
    <message>
        <source>does not belong to its text</source>
        <translation>gehört nicht zu seinem Text</translation>
    </message>
    <message>
        <source>stopped: %1; the snapshot is back</source>
        <translation>abgebrochen: %1; der Schnappschuss ist wiederhergestellt</translation>
    </message>
    <message>
        <source>stopped: %1; the text is back up to there</source>
        <translation>abgebrochen: %1; der Text ist bis dorthin wiederhergestellt</translation>
    </message>
    <message>
        <source>does not lead to its snapshot; the snapshot is back</source>
        <translation>führt nicht zu seinem Schnappschuss; der Schnappschuss ist wiederhergestellt</translation>
    </message>
    <message>
        <source>Opening %1 (%2)...</source>
        <translation>%1 wird geöffnet (%2) …</translation>
    </message>
    <message>
        <source>Loading %1... %2 %</source>
        <translation>%1 wird geladen … %2 %</translation>
    </message>
    <message>
        <source>Special Characters</source>
        <translation>Sonderzeichen</translation>
    </message>
    <message>
        <source>The journal of %1 does not belong to its file; it was set aside in %2.</source>
        <translation>Das Journal von %1 gehört nicht zu seiner Datei; es wurde in %2 beiseitegelegt.</translation>
    </message>
    <message>
        <source>The journal of %1 stopped: %2; the text is back up to there.</source>
        <translation>Das Journal von %1 brach ab: %2; der Text ist bis dorthin wiederhergestellt.</translation>
    </message>
    <message>
        <source>Bringing back the edits of %1... %2 %</source>
        <translation>Die Änderungen an %1 werden wiederhergestellt … %2 %</translation>
    </message>
    <message>
        <source>Reload Failed</source>
        <translation>Neu laden fehlgeschlagen</translation>
    </message>
    <message>
        <source>%1: No such file</source>
        <translation>%1: Datei nicht gefunden</translation>
    </message>
    <message>
        <source>Reading %1 again (%2)...</source>
        <translation>%1 wird erneut gelesen (%2) …</translation>
    </message>
    <message>
        <source>Reopen with Encoding</source>
        <translation>Mit Kodierung erneut öffnen</translation>
    </message>
    <message>
        <source>Some bytes of %1 are not valid %2; they are shown as �. Saving writes that character in their place.</source>
        <translation>Einige Bytes von %1 sind kein gültiges %2; sie werden als � angezeigt. Beim Speichern wird dieses Zeichen an ihrer Stelle geschrieben.</translation>
    </message>
    <message>
        <source>File Changed</source>
        <translation>Datei geändert</translation>
    </message>
    <message>
        <source>%1 changed on disk since it was opened.
Overwrite it with this text?</source>
        <translation>%1 wurde seit dem Öffnen auf dem Datenträger geändert.
Mit diesem Text überschreiben?</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>%1 cannot hold the character %2 on line %3.
Save %4 as UTF-8 instead?</source>
        <translation>%1 kann das Zeichen %2 in Zeile %3 nicht darstellen.
%4 stattdessen als UTF-8 speichern?</translation>
    </message>
    <message>
        <source>Could not save file:
</source>
        <translation>Die Datei kann nicht gespeichert werden:
</translation>
    </message>
    <message>
        <source>Open File</source>
        <translation>Datei öffnen</translation>
    </message>
    <message>
        <source>%1 looks like a binary file; open anyway?</source>
        <translation>%1 scheint eine Binärdatei zu sein; trotzdem öffnen?</translation>
    </message>
</context>
<context>
    <name>EditJournal</name>
    <message>
        <source>the journal is empty</source>
        <translation>das Journal ist leer</translation>
    </message>
    <message>
        <source>not a journal</source>
        <translation>kein Journal</translation>
    </message>
    <message>
        <source>a journal of another version</source>
        <translation>ein Journal einer anderen Version</translation>
    </message>
    <message>
        <source>%1 at byte %2</source>
        <translation>%1 bei Byte %2</translation>
    </message>
    <message>
        <source>a torn record</source>
        <translation>ein abgerissener Eintrag</translation>
    </message>
    <message>
        <source>a damaged record</source>
        <translation>ein beschädigter Eintrag</translation>
    </message>
    <message>
        <source>a record that makes no sense</source>
        <translation>ein unsinniger Eintrag</translation>
    </message>
    <message>
        <source>no base record</source>
        <translation>kein Ausgangseintrag</translation>
    </message>
    <message>
        <source>the journal is too large to read</source>
        <translation>das Journal ist zu groß zum Lesen</translation>
    </message>
</context>
<context>
    <name>EditRecorder</name>
    <message>
        <source>edit %1 reaches past the end of the text</source>
        <translation>Änderung %1 reicht über das Ende des Textes hinaus</translation>
    </message>
    <message>
        <source>edit %1 does not match the undo history</source>
        <translation>Änderung %1 passt nicht zum Rückgängig-Verlauf</translation>
    </message>
</context>
<context>
    <name>EditorPreferences</name>
    <message>
        <source>not a JSON object</source>
        <translation>kein JSON-Objekt</translation>
    </message>
    <message>
        <source>%1: bad values for %2 (defaults used)</source>
        <translation>%1: ungültige Werte für %2 (Voreinstellungen verwendet)</translation>
    </message>
</context>
<context>
    <name>FileManager</name>
    <message>
        <source>%1: could not be started</source>
        <translation>%1: konnte nicht gestartet werden</translation>
    </message>
</context>
<context>
    <name>FindQuery</name>
    <message>
        <source>%1 at position %2</source>
        <translation>%1 an Position %2</translation>
    </message>
</context>
<context>
    <name>FindReplacePanel</name>
    <message>
        <source>The pattern needs too much backtracking on this text; the search gave up.</source>
        <translation>Das Muster braucht bei diesem Text zu viel Backtracking; die Suche wurde aufgegeben.</translation>
    </message>
    <message>
        <source>Not Found</source>
        <translation>Nicht gefunden</translation>
    </message>
    <message>
        <source>&apos;%1&apos; not found in document.</source>
        <translation>„%1“ wurde im Dokument nicht gefunden.</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Ersetzen</translation>
    </message>
    <message>
        <source>Replace All</source>
        <translation>Alle ersetzen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Bad pattern</source>
        <translation>Ungültiges Muster</translation>
    </message>
    <message>
        <source>Gave up</source>
        <translation>Aufgegeben</translation>
    </message>
    <message>
        <source>No results</source>
        <translation>Keine Treffer</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>? of %1</source>
        <translation>? von %1</translation>
    </message>
</context>
<context>
    <name>FindSwitches</name>
    <message>
        <source>Match Case</source>
        <translation>Groß/Klein</translation>
    </message>
    <message>
        <source>Whole word</source>
        <translation>Ganzes Wort</translation>
    </message>
    <message>
        <source>Regex</source>
        <translation>Regex</translation>
    </message>
    <message>
        <source>Perl-style pattern; in the replacement \1..\9 or $1..$9 are groups, \n and \t a line break and a tab</source>
        <translation>Muster im Perl-Stil; in der Ersetzung stehen \1..\9 oder $1..$9 für Gruppen, \n und \t für einen Zeilenumbruch und einen Tabulator</translation>
    </message>
</context>
<context>
    <name>GoToLineDialog</name>
    <message>
        <source>Go to Line</source>
        <translation>Gehe zu Zeile</translation>
    </message>
    <message>
        <source>Line (1 to %1), or line:column</source>
        <translation>Zeile (1 bis %1) oder Zeile:Spalte</translation>
    </message>
    <message>
        <source>LINE or LINE:COLUMN</source>
        <translation>ZEILE oder ZEILE:SPALTE</translation>
    </message>
</context>
<context>
    <name>Indentation</name>
    <message>
        <source>Tab Size: %1</source>
        <translation>Tabulatorweite: %1</translation>
    </message>
    <message>
        <source>Spaces: %1</source>
        <translation>Leerzeichen: %1</translation>
    </message>
</context>
<context>
    <name>JournalWriter</name>
    <message>
        <source>cannot create %1</source>
        <translation>%1 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>cannot shorten %1</source>
        <translation>%1 kann nicht gekürzt werden</translation>
    </message>
    <message>
        <source>cannot open %1</source>
        <translation>%1 kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>cannot write %1</source>
        <translation>%1 kann nicht geschrieben werden</translation>
    </message>
</context>
<context>
    <name>LanguageChoices</name>
    <message>
        <source>not a list of language choices</source>
        <translation>keine Liste von Sprachwahlen</translation>
    </message>
    <message>
        <source>an unknown version</source>
        <translation>eine unbekannte Version</translation>
    </message>
    <message>
        <source>a bad list of files</source>
        <translation>eine ungültige Dateiliste</translation>
    </message>
    <message>
        <source>a bad entry</source>
        <translation>ein ungültiger Eintrag</translation>
    </message>
</context>
<context>
    <name>LanguageKeeper</name>
    <message>
        <source>Plain Text</source>
        <translation>Reiner Text</translation>
    </message>
    <message>
        <source>Language choices not read: </source>
        <translation>Sprachwahlen nicht gelesen: </translation>
    </message>
    <message>
        <source>Language choices not saved: </source>
        <translation>Sprachwahlen nicht gespeichert: </translation>
    </message>
</context>
<context>
    <name>LineBreakNotice</name>
    <message>
        <source>%1 contains characters that this editor shows as line breaks:
</source>
        <translation>%1 enthält Zeichen, die dieser Editor als Zeilenumbrüche anzeigt:
</translation>
    </message>
    <message>
        <source>If you save the file, each of them is written as a line break.</source>
        <translation>Beim Speichern der Datei wird jedes davon als Zeilenumbruch geschrieben.</translation>
    </message>
</context>
<context>
    <name>ProjectSearch</name>
    <message>
        <source>Permission denied</source>
        <translation>Zugriff verweigert</translation>
    </message>
    <message>
        <source>No such folder: %1</source>
        <translation>Ordner nicht gefunden: %1</translation>
    </message>
    <message>
        <source>%1: the pattern gave up</source>
        <translation>%1: das Muster wurde aufgegeben</translation>
    </message>
</context>
<context>
    <name>ProjectSearchPanel</name>
    <message>
        <source>Find in project</source>
        <translation>Im Projekt suchen</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Anhalten</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>%1 searched</source>
        <translation>%1 durchsucht</translation>
    </message>
    <message>
        <source>file</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>files</source>
        <translation>Dateien</translation>
    </message>
    <message>
        <source>Bad pattern: %1</source>
        <translation>Ungültiges Muster: %1</translation>
    </message>
    <message>
        <source>No project folder is set.</source>
        <translation>Es ist kein Projektordner festgelegt.</translation>
    </message>
    <message>
        <source>Searching…</source>
        <translation>Suche läuft …</translation>
    </message>
    <message>
        <source>No results</source>
        <translation>Keine Treffer</translation>
    </message>
    <message>
        <source>%1 in %2</source>
        <translation>%1 in %2</translation>
    </message>
    <message>
        <source>match</source>
        <translation>Treffer</translation>
    </message>
    <message>
        <source>matches</source>
        <translation>Treffer</translation>
    </message>
    <message>
        <source> (%1 searched)</source>
        <translation> (%1 durchsucht)</translation>
    </message>
    <message>
        <source>. Stopped at %1 matches</source>
        <translation>. Bei %1 Treffern angehalten</translation>
    </message>
    <message>
        <source>. Cancelled</source>
        <translation>. Abgebrochen</translation>
    </message>
    <message>
        <source>binary file</source>
        <translation>Binärdatei</translation>
    </message>
    <message>
        <source>binary files</source>
        <translation>Binärdateien</translation>
    </message>
    <message>
        <source>%1 over 10 MB</source>
        <translation>%1 über 10 MB</translation>
    </message>
    <message>
        <source>%1 unreadable</source>
        <translation>%1 nicht lesbar</translation>
    </message>
    <message>
        <source>. Skipped: %1</source>
        <translation>. Übersprungen: %1</translation>
    </message>
</context>
<context>
    <name>ProjectSidebar</name>
    <message>
        <source>Open in Explorer</source>
        <translation>Im Dateimanager öffnen</translation>
    </message>
    <message>
        <source>New File</source>
        <translation>Neue Datei</translation>
    </message>
    <message>
        <source>New Folder</source>
        <translation>Neuer Ordner</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Open Project Folder in Explorer</source>
        <translation>Projektordner im Dateimanager öffnen</translation>
    </message>
    <message>
        <source>Open Explorer Failed</source>
        <translation>Dateimanager konnte nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Text Files (*.txt);;All Files (*)</source>
        <translation>Textdateien (*.txt);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Create Failed</source>
        <translation>Anlegen fehlgeschlagen</translation>
    </message>
    <message>
        <source>Folder Name:</source>
        <translation>Ordnername:</translation>
    </message>
    <message>
        <source>Are you sure you want to delete &apos;%1&apos;?</source>
        <translation>Soll „%1“ wirklich gelöscht werden?</translation>
    </message>
    <message>
        <source>Delete Failed</source>
        <translation>Löschen fehlgeschlagen</translation>
    </message>
    <message>
        <source>New Name:</source>
        <translation>Neuer Name:</translation>
    </message>
    <message>
        <source>Rename Failed</source>
        <translation>Umbenennen fehlgeschlagen</translation>
    </message>
    <message>
        <source>Select Project Folder</source>
        <translation>Projektordner auswählen</translation>
    </message>
</context>
<context>
    <name>RecentFiles</name>
    <message>
        <source>not a list of recent files</source>
        <translation>keine Liste zuletzt geöffneter Dateien</translation>
    </message>
    <message>
        <source>an unknown version</source>
        <translation>eine unbekannte Version</translation>
    </message>
    <message>
        <source>a bad list of files</source>
        <translation>eine ungültige Dateiliste</translation>
    </message>
    <message>
        <source>a bad list of folders</source>
        <translation>eine ungültige Ordnerliste</translation>
    </message>
    <message>
        <source>a bad list of closed tabs</source>
        <translation>eine ungültige Liste geschlossener Tabs</translation>
    </message>
    <message>
        <source>a bad closed tab</source>
        <translation>ein ungültiger geschlossener Tab</translation>
    </message>
</context>
<context>
    <name>SessionRecorder</name>
    <message>
        <source>The session&apos;s state could not be read (%1); documents open as their files say.</source>
        <translation>Der Zustand der Sitzung konnte nicht gelesen werden (%1); die Dokumente öffnen sich so, wie ihre Dateien sind.</translation>
    </message>
</context>
<context>
    <name>SessionState</name>
    <message>
        <source>too large</source>
        <translation>zu groß</translation>
    </message>
    <message>
        <source>not a state file</source>
        <translation>keine Zustandsdatei</translation>
    </message>
</context>
<context>
    <name>SimpleEditor</name>
    <message>
        <source>About Scribolt++</source>
        <translation>Über Scribolt++</translation>
    </message>
    <message>
        <source>Version %1  ·  November 2025</source>
        <translation>Version %1  ·  November 2025</translation>
    </message>
    <message>
        <source>A lightweight, customizable notepad app for developers, writers, and productivity nerds.
Plain text, fast and safe.</source>
        <translation>Ein schlanker, anpassbarer Notizblock für Entwickler, Autoren und Produktivitätsfans.
Reiner Text, schnell und sicher.</translation>
    </message>
    <message>
        <source>The Scribolt++ Team</source>
        <translation>Das Scribolt++-Team</translation>
    </message>
    <message>
        <source>-Developer-</source>
        <translation>-Entwickler-</translation>
    </message>
    <message>
        <source>-Company-</source>
        <translation>-Unternehmen-</translation>
    </message>
    <message>
        <source>-Website-</source>
        <translation>-Webseite-</translation>
    </message>
    <message>
        <source>-Feedback-</source>
        <translation>-Rückmeldung-</translation>
    </message>
    <message>
        <source>Thank you for using Scribolt++!</source>
        <translation>Danke, dass Sie Scribolt++ verwenden!</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Reopen Closed Tab</source>
        <translation>Geschlossenen Tab wieder öffnen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Speichern unter …</translation>
    </message>
    <message>
        <source>Close Tab</source>
        <translation>Tab schließen</translation>
    </message>
    <message>
        <source>Quick Close</source>
        <translation>Schnell schließen</translation>
    </message>
    <message>
        <source>Reload from Disk</source>
        <translation>Vom Datenträger neu laden</translation>
    </message>
    <message>
        <source>Reopen with Encoding</source>
        <translation>Mit Kodierung erneut öffnen</translation>
    </message>
    <message>
        <source>Save with Encoding</source>
        <translation>Mit Kodierung speichern</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Wiederherstellen</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Ausschneiden</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>Paste Plain</source>
        <translation>Als reinen Text einfügen</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Alles auswählen</translation>
    </message>
    <message>
        <source>Find/Replace</source>
        <translation>Suchen/Ersetzen</translation>
    </message>
    <message>
        <source>Toggle Comment</source>
        <translation>Kommentar umschalten</translation>
    </message>
    <message>
        <source>Duplicate Line or Selection</source>
        <translation>Zeile oder Auswahl duplizieren</translation>
    </message>
    <message>
        <source>Move Line Up</source>
        <translation>Zeile nach oben verschieben</translation>
    </message>
    <message>
        <source>Move Line Down</source>
        <translation>Zeile nach unten verschieben</translation>
    </message>
    <message>
        <source>Delete Line</source>
        <translation>Zeile löschen</translation>
    </message>
    <message>
        <source>Join Lines</source>
        <translation>Zeilen zusammenführen</translation>
    </message>
    <message>
        <source>Sort Lines</source>
        <translation>Zeilen sortieren</translation>
    </message>
    <message>
        <source>Upper Case</source>
        <translation>Großbuchstaben</translation>
    </message>
    <message>
        <source>Lower Case</source>
        <translation>Kleinbuchstaben</translation>
    </message>
    <message>
        <source>Trim Trailing White Space</source>
        <translation>Leerraum am Zeilenende entfernen</translation>
    </message>
    <message>
        <source>Go to Matching Bracket</source>
        <translation>Zur passenden Klammer springen</translation>
    </message>
    <message>
        <source>Trim Trailing White Space on Save</source>
        <translation>Leerraum am Zeilenende beim Speichern entfernen</translation>
    </message>
    <message>
        <source>Find Next</source>
        <translation>Weitersuchen</translation>
    </message>
    <message>
        <source>Find Previous</source>
        <translation>Rückwärts suchen</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Ersetzen</translation>
    </message>
    <message>
        <source>Find in Project</source>
        <translation>Im Projekt suchen</translation>
    </message>
    <message>
        <source>Go to Line...</source>
        <translation>Gehe zu Zeile …</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>Vergrößern</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>Verkleinern</translation>
    </message>
    <message>
        <source>Reset Zoom</source>
        <translation>Zoom zurücksetzen</translation>
    </message>
    <message>
        <source>Set Default Zoom...</source>
        <translation>Standard-Zoom festlegen …</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Search</source>
        <translation>&amp;Suchen</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation>&amp;Optionen</translation>
    </message>
    <message>
        <source>Startup Behavior</source>
        <translation>Verhalten beim Start</translation>
    </message>
    <message>
        <source>Resume Last Session</source>
        <translation>Letzte Sitzung fortsetzen</translation>
    </message>
    <message>
        <source>Start with New File</source>
        <translation>Mit neuer Datei beginnen</translation>
    </message>
    <message>
        <source>Toggle Line Numbers</source>
        <translation>Zeilennummern ein/aus</translation>
    </message>
    <message>
        <source>Toggle Line Pattern</source>
        <translation>Zeilenmuster ein/aus</translation>
    </message>
    <message>
        <source>Word Wrap</source>
        <translation>Zeilenumbruch</translation>
    </message>
    <message>
        <source>Show White Space</source>
        <translation>Leerraum anzeigen</translation>
    </message>
    <message>
        <source>Highlight Current Line</source>
        <translation>Aktuelle Zeile hervorheben</translation>
    </message>
    <message>
        <source>Themes</source>
        <translation>Designs</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Benutzerdefiniert</translation>
    </message>
    <message>
        <source>Customize...</source>
        <translation>Anpassen …</translation>
    </message>
    <message>
        <source>The editor preferences could not all be read (%1).</source>
        <translation>Die Editor-Einstellungen konnten nicht alle gelesen werden (%1).</translation>
    </message>
    <message>
        <source>The editor preferences could not be saved (%1).</source>
        <translation>Die Editor-Einstellungen konnten nicht gespeichert werden (%1).</translation>
    </message>
    <message>
        <source>Set Project Folder</source>
        <translation>Projektordner festlegen</translation>
    </message>
    <message>
        <source>Toggle Dark Mode</source>
        <translation>Dunkelmodus ein/aus</translation>
    </message>
    <message>
        <source>Set Default Zoom</source>
        <translation>Standard-Zoom festlegen</translation>
    </message>
    <message>
        <source>Default zoom percent:</source>
        <translation>Standard-Zoom in Prozent:</translation>
    </message>
    <message>
        <source>Reload</source>
        <translation>Neu laden</translation>
    </message>
    <message>
        <source>Drop the unsaved changes of %1 and reload it from disk?</source>
        <translation>Die ungespeicherten Änderungen an %1 verwerfen und die Datei vom Datenträger neu laden?</translation>
    </message>
    <message>
        <source>%1 has unsaved changes.
Reopen it as %2 and lose them?</source>
        <translation>%1 hat ungespeicherte Änderungen.
Als %2 erneut öffnen und die Änderungen verlieren?</translation>
    </message>
    <message>
        <source>LF (Linux, macOS)</source>
        <translation>LF (Linux, macOS)</translation>
    </message>
    <message>
        <source>CRLF (Windows)</source>
        <translation>CRLF (Windows)</translation>
    </message>
    <message>
        <source>CR (classic Mac OS)</source>
        <translation>CR (klassisches Mac OS)</translation>
    </message>
    <message>
        <source>
Deleted or moved away on disk</source>
        <translation>
Auf dem Datenträger gelöscht oder verschoben</translation>
    </message>
    <message>
        <source>
Changed on disk since it was opened</source>
        <translation>
Seit dem Öffnen auf dem Datenträger geändert</translation>
    </message>
    <message>
        <source>Still Loading</source>
        <translation>Wird noch geladen</translation>
    </message>
    <message>
        <source>%1 is still loading; try again when it has opened.</source>
        <translation>%1 wird noch geladen; bitte erneut versuchen, sobald die Datei geöffnet ist.</translation>
    </message>
    <message>
        <source>Special Characters</source>
        <translation>Sonderzeichen</translation>
    </message>
    <message>
        <source>Open File</source>
        <translation>Datei öffnen</translation>
    </message>
    <message>
        <source>Save Failed</source>
        <translation>Speichern fehlgeschlagen</translation>
    </message>
    <message>
        <source>Text Files (*.txt);;All Files (*)</source>
        <translation>Textdateien (*.txt);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 existiert bereits.
Soll die Datei ersetzt werden?</translation>
    </message>
    <message>
        <source>Save As Failed</source>
        <translation>Speichern unter fehlgeschlagen</translation>
    </message>
    <message>
        <source>Unsaved</source>
        <translation>Nicht gespeichert</translation>
    </message>
    <message>
        <source>Save changes before closing?</source>
        <translation>Änderungen vor dem Schließen speichern?</translation>
    </message>
    <message>
        <source>Close all tabs without saving changes?</source>
        <translation>Alle Tabs schließen, ohne die Änderungen zu speichern?</translation>
    </message>
    <message>
        <source>The recent files could not be read (%1); the lists start empty.</source>
        <translation>Die zuletzt geöffneten Dateien konnten nicht gelesen werden (%1); die Listen beginnen leer.</translation>
    </message>
    <message>
        <source>%1 is not there any more.</source>
        <translation>%1 existiert nicht mehr.</translation>
    </message>
    <message>
        <source>Open Recent</source>
        <translation>Zuletzt geöffnet</translation>
    </message>
    <message>
        <source>No Recent Files</source>
        <translation>Keine zuletzt geöffneten Dateien</translation>
    </message>
    <message>
        <source>No Recent Folders</source>
        <translation>Keine zuletzt geöffneten Ordner</translation>
    </message>
    <message>
        <source>Clear Recent</source>
        <translation>Liste leeren</translation>
    </message>
    <message>
        <source>The recent files could not be saved (%1).</source>
        <translation>Die zuletzt geöffneten Dateien konnten nicht gespeichert werden (%1).</translation>
    </message>
    <message>
        <source>Spaces</source>
        <translation>Leerzeichen</translation>
    </message>
    <message>
        <source>Tabs</source>
        <translation>Tabulatoren</translation>
    </message>
    <message>
        <source>Width %1</source>
        <translation>Breite %1</translation>
    </message>
</context>
<context>
    <name>SingleInstance</name>
    <message>
        <source>Scribolt++ is running but did not answer within %1 s.</source>
        <translation>Scribolt++ läuft, hat aber nicht innerhalb von %1 s geantwortet.</translation>
    </message>
    <message>
        <source>There is no runtime folder to keep the lock in.</source>
        <translation>Es gibt keinen Laufzeitordner für die Sperrdatei.</translation>
    </message>
    <message>
        <source>Cannot create the lock file %1.</source>
        <translation>Die Sperrdatei %1 kann nicht angelegt werden.</translation>
    </message>
    <message>
        <source>The runtime folder&apos;s path is too long for a local socket: %1</source>
        <translation>Der Pfad des Laufzeitordners ist zu lang für einen lokalen Socket: %1</translation>
    </message>
    <message>
        <source>Cannot listen on %1: %2</source>
        <translation>Auf %1 kann nicht gelauscht werden: %2</translation>
    </message>
    <message>
        <source>A delivery is already under way.</source>
        <translation>Eine Übergabe läuft bereits.</translation>
    </message>
    <message>
        <source>This is the running copy.</source>
        <translation>Dies ist die laufende Instanz.</translation>
    </message>
    <message>
        <source>Not an absolute path: %1</source>
        <translation>Kein absoluter Pfad: %1</translation>
    </message>
    <message>
        <source>Scribolt++ is running but closed the connection without answering.</source>
        <translation>Scribolt++ läuft, hat die Verbindung aber ohne Antwort geschlossen.</translation>
    </message>
    <message>
        <source>Cannot reach the running Scribolt++: %1</source>
        <translation>Das laufende Scribolt++ ist nicht erreichbar: %1</translation>
    </message>
    <message>
        <source>The running Scribolt++ gave an answer this one does not understand.</source>
        <translation>Das laufende Scribolt++ gab eine Antwort, die diese Instanz nicht versteht.</translation>
    </message>
</context>
<context>
    <name>StateFile</name>
    <message>
        <source>not a regular file</source>
        <translation>keine reguläre Datei</translation>
    </message>
    <message>
        <source>too large</source>
        <translation>zu groß</translation>
    </message>
    <message>
        <source>empty</source>
        <translation>leer</translation>
    </message>
    <message>
        <source>not JSON</source>
        <translation>kein JSON</translation>
    </message>
    <message>
        <source>cannot create the folder %1</source>
        <translation>der Ordner %1 kann nicht angelegt werden</translation>
    </message>
</context>
<context>
    <name>StatusFigures</name>
    <message>
        <source>LN %1  Col %2  Chars %3  |  Zoom %4%</source>
        <translation>Z %1  Sp %2  Zeichen %3  |  Zoom %4%</translation>
    </message>
    <message>
        <source>LN - Col - Chars  |  Zoom %1%</source>
        <translation>Z - Sp - Zeichen  |  Zoom %1%</translation>
    </message>
    <message>
        <source>Selection: %1 chars</source>
        <translation>Auswahl: %1 Zeichen</translation>
    </message>
</context>
<context>
    <name>StatusLine</name>
    <message>
        <source>Reopen or save with another encoding</source>
        <translation>Mit einer anderen Kodierung erneut öffnen oder speichern</translation>
    </message>
    <message>
        <source>The line endings the file is saved with</source>
        <translation>Die Zeilenenden, mit denen die Datei gespeichert wird</translation>
    </message>
    <message>
        <source>The language the text is coloured as</source>
        <translation>Die Sprache, nach der der Text eingefärbt wird</translation>
    </message>
    <message>
        <source>How Tab and Enter indent in this file</source>
        <translation>Wie Tab und Eingabe in dieser Datei einrücken</translation>
    </message>
    <message>
        <source>%1 was deleted or moved away; Save writes it again.</source>
        <translation>%1 wurde gelöscht oder verschoben; Speichern schreibt die Datei neu.</translation>
    </message>
    <message>
        <source>%1 changed on disk; Save asks before overwriting it.</source>
        <translation>%1 wurde auf dem Datenträger geändert; Speichern fragt vor dem Überschreiben nach.</translation>
    </message>
    <message>
        <source>Unsaved text of %1 could not be kept: %2</source>
        <translation>Ungespeicherter Text von %1 konnte nicht aufbewahrt werden: %2</translation>
    </message>
    <message>
        <source>%1 selections</source>
        <translation>%1 Auswahlen</translation>
    </message>
    <message>
        <source>%1 cursors</source>
        <translation>%1 Cursor</translation>
    </message>
</context>
<context>
    <name>TextIo</name>
    <message>
        <source>File too large</source>
        <translation>Datei zu groß</translation>
    </message>
    <message>
        <source>invalid UTF-8 at byte %1</source>
        <translation>ungültiges UTF-8 bei Byte %1</translation>
    </message>
</context>
<context>
    <name>ThemeEditorDialog</name>
    <message>
        <source>Save Failed</source>
        <translation>Speichern fehlgeschlagen</translation>
    </message>
    <message>
        <source>Could not save the custom theme:
</source>
        <translation>Das benutzerdefinierte Design kann nicht gespeichert werden:
</translation>
    </message>
    <message>
        <source>Pane / Surface</source>
        <translation>Fläche / Hintergrund</translation>
    </message>
    <message>
        <source>Main Panel 1</source>
        <translation>Hauptbereich 1</translation>
    </message>
    <message>
        <source>Main Panel 2</source>
        <translation>Hauptbereich 2</translation>
    </message>
    <message>
        <source>Primary Text</source>
        <translation>Haupttext</translation>
    </message>
    <message>
        <source>Text Area Background</source>
        <translation>Texthintergrund</translation>
    </message>
    <message>
        <source>Line Number Background</source>
        <translation>Zeilennr.-Hintergrund</translation>
    </message>
    <message>
        <source>Line Number Text</source>
        <translation>Zeilennr.-Text</translation>
    </message>
    <message>
        <source>Sidebar Background</source>
        <translation>Seitenleiste</translation>
    </message>
    <message>
        <source>Sidebar Header</source>
        <translation>Seitenleisten-Kopf</translation>
    </message>
    <message>
        <source>Button/Tab Background</source>
        <translation>Knopf-/Tab-Hintergrund</translation>
    </message>
    <message>
        <source>Button Border</source>
        <translation>Knopfrahmen</translation>
    </message>
    <message>
        <source>Accent / Highlight</source>
        <translation>Akzent / Hervorhebung</translation>
    </message>
    <message>
        <source>Theme Editor</source>
        <translation>Design-Editor</translation>
    </message>
    <message>
        <source>Theme:</source>
        <translation>Design:</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Benutzerdefiniert</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Hell</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Dunkel</translation>
    </message>
    <message>
        <source>Light Mode</source>
        <translation>Heller Modus</translation>
    </message>
    <message>
        <source>Dark Mode</source>
        <translation>Dunkler Modus</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Choose color for </source>
        <translation>Farbe wählen für </translation>
    </message>
    <message>
        <source>Reset Custom</source>
        <translation>Benutzerdefiniert zurücksetzen</translation>
    </message>
    <message>
        <source>Reset Custom theme to Standard defaults?</source>
        <translation>Das benutzerdefinierte Design auf die Vorgaben von Standard zurücksetzen?</translation>
    </message>
    <message>
        <source>Saved</source>
        <translation>Gespeichert</translation>
    </message>
    <message>
        <source>Custom theme saved and applied.</source>
        <translation>Benutzerdefiniertes Design gespeichert und angewendet.</translation>
    </message>
</context>
<context>
    <name>UserFileReader</name>
    <message>
        <source>%1 bytes</source>
        <translation>%1 Bytes</translation>
    </message>
    <message>
        <source>File too large (%1; the limit on this computer is %2)</source>
        <translation>Datei zu groß (%1; die Grenze auf diesem Computer ist %2)</translation>
    </message>
    <message>
        <source>Not a regular file</source>
        <translation>Keine reguläre Datei</translation>
    </message>
    <message>
        <source>Operation canceled</source>
        <translation>Vorgang abgebrochen</translation>
    </message>
    <message>
        <source>File too large (the limit on this computer is %1)</source>
        <translation>Datei zu groß (die Grenze auf diesem Computer ist %1)</translation>
    </message>
</context>
<context>
    <name>ViewKeeper</name>
    <message>
        <source>Where you left off could not be read; starting afresh.</source>
        <translation>Die zuletzt bearbeitete Stelle konnte nicht gelesen werden; es wird neu begonnen.</translation>
    </message>
</context>
</TS>
