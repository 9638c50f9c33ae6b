<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CookiesDialog</name>
    <message>
        <source>Cookies</source>
        <translation>Cookies</translation>
    </message>
    <message>
        <source>When YouTube asks to sign in to confirm you are not a bot, or to confirm your age, yt-dlp can use the cookies of a browser in which you are signed in to YouTube. They are handed to yt-dlp privately: never on its command line, in its environment or in Kestrune&apos;s messages.</source>
        <translation>Wenn YouTube verlangt, dass Sie sich anmelden, um zu bestätigen, dass Sie kein Bot sind, oder um Ihr Alter zu bestätigen, kann yt-dlp die Cookies eines Browsers verwenden, in dem Sie bei YouTube angemeldet sind. Sie werden yt-dlp vertraulich übergeben: nie auf seiner Befehlszeile, in seiner Umgebung oder in Meldungen von Kestrune.</translation>
    </message>
    <message>
        <source>No cookies</source>
        <translation>Keine Cookies</translation>
    </message>
    <message>
        <source>A cookies file (Netscape format)</source>
        <translation>Eine Cookie-Datei (Netscape-Format)</translation>
    </message>
    <message>
        <source>The cookies of a browser</source>
        <translation>Die Cookies eines Browsers</translation>
    </message>
    <message>
        <source>Cookies file</source>
        <translation>Cookie-Datei</translation>
    </message>
    <message>
        <source>Browse…</source>
        <translation>Durchsuchen…</translation>
    </message>
    <message>
        <source>the default profile</source>
        <translation>das Standardprofil</translation>
    </message>
    <message>
        <source>Browser:</source>
        <translation>Browser:</translation>
    </message>
    <message>
        <source>Profile:</source>
        <translation>Profil:</translation>
    </message>
    <message>
        <source>On Windows, Firefox is the reliable choice: Chrome and Edge lock their cookies while they run.</source>
        <translation>Unter Windows ist Firefox die zuverlässige Wahl: Chrome und Edge sperren ihre Cookies, solange sie laufen.</translation>
    </message>
    <message>
        <source>Choose the cookies file</source>
        <translation>Cookie-Datei auswählen</translation>
    </message>
    <message>
        <source>Browser</source>
        <translation>Browser</translation>
    </message>
    <message>
        <source>Browser profile</source>
        <translation>Browserprofil</translation>
    </message>
</context>
<context>
    <name>CustomDialog</name>
    <message>
        <source>Show Details...</source>
        <translation>Details anzeigen...</translation>
    </message>
    <message>
        <source>Hide Details...</source>
        <translation>Details ausblenden...</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Details</translation>
    </message>
</context>
<context>
    <name>DownloadListModel</name>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Ordner</translation>
    </message>
</context>
<context>
    <name>DownloadQueue</name>
    <message>
        <source>%1 downloading · %2 queued · %3 done · %4 failed</source>
        <translation>%1 laden herunter · %2 in der Warteschlange · %3 fertig · %4 fehlgeschlagen</translation>
    </message>
    <message>
        <source> · %1 paused</source>
        <translation> · %1 angehalten</translation>
    </message>
    <message>
        <source> · %1 cancelled</source>
        <translation> · %1 abgebrochen</translation>
    </message>
    <message>
        <source>1 download finished</source>
        <translation>1 Download abgeschlossen</translation>
    </message>
    <message>
        <source>%1 downloads finished</source>
        <translation>%1 Downloads abgeschlossen</translation>
    </message>
    <message>
        <source>, %1 failed</source>
        <translation>, %1 fehlgeschlagen</translation>
    </message>
    <message>
        <source>, %1 cancelled</source>
        <translation>, %1 abgebrochen</translation>
    </message>
</context>
<context>
    <name>DownloadThread</name>
    <message>
        <source>yt-dlp reported success, but no finished file is in the download folder.</source>
        <translation>yt-dlp meldete Erfolg, aber im Download-Ordner liegt keine fertige Datei.</translation>
    </message>
    <message>
        <source>The download stopped with an unexpected error.</source>
        <translation>Der Download brach mit einem unerwarteten Fehler ab.</translation>
    </message>
</context>
<context>
    <name>DownloadsView</name>
    <message>
        <source>Downloads</source>
        <translation>Downloads</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Anhalten</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Fortsetzen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Erneut versuchen</translation>
    </message>
    <message>
        <source>Move to top</source>
        <translation>Ganz nach oben</translation>
    </message>
    <message>
        <source>Move to bottom</source>
        <translation>Ganz nach unten</translation>
    </message>
    <message>
        <source>Open file</source>
        <translation>Datei öffnen</translation>
    </message>
    <message>
        <source>Show in folder</source>
        <translation>Im Ordner zeigen</translation>
    </message>
    <message>
        <source>Remove from list</source>
        <translation>Aus der Liste entfernen</translation>
    </message>
    <message>
        <source>Pause All</source>
        <translation>Alle anhalten</translation>
    </message>
    <message>
        <source>Resume All</source>
        <translation>Alle fortsetzen</translation>
    </message>
    <message>
        <source>At once:</source>
        <translation>Gleichzeitig:</translation>
    </message>
    <message>
        <source>How many videos download at the same time.</source>
        <translation>Wie viele Videos gleichzeitig heruntergeladen werden.</translation>
    </message>
    <message>
        <source>Wait between videos:</source>
        <translation>Pause zwischen Videos:</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Automatisch</translation>
    </message>
    <message>
        <source>Always</source>
        <translation>Immer</translation>
    </message>
    <message>
        <source>No wait</source>
        <translation>Keine Pause</translation>
    </message>
    <message>
        <source>YouTube limits how many videos one computer may fetch in an hour. Waiting 10 to 20 seconds between videos, as yt-dlp&apos;s own &quot;sleep&quot; preset does, gets a whole channel through. Automatic waits only when more than 5 videos are queued.</source>
        <translation>YouTube begrenzt, wie viele Videos ein Computer pro Stunde abrufen darf. Mit 10 bis 20 Sekunden Pause zwischen den Videos, wie bei yt-dlps eigener Vorgabe „sleep“, kommt ein ganzer Kanal durch. „Automatisch“ wartet nur, wenn mehr als 5 Videos in der Warteschlange sind.</translation>
    </message>
    <message>
        <source>Keep both</source>
        <translation>Beide behalten</translation>
    </message>
    <message>
        <source>Downloads at once</source>
        <translation>Gleichzeitige Downloads</translation>
    </message>
    <message>
        <source>Wait between videos</source>
        <translation>Pause zwischen Videos</translation>
    </message>
    <message>
        <source>Pauses every download; each keeps what it has</source>
        <translation>Hält jeden Download an; jeder behält, was er schon hat</translation>
    </message>
    <message>
        <source>Resumes every paused download</source>
        <translation>Setzt jeden angehaltenen Download fort</translation>
    </message>
    <message>
        <source>Every download of this run, in the order they start. The Menu key opens the steps for the selected downloads.</source>
        <translation>Jeder Download dieser Sitzung, in der Reihenfolge ihres Starts. Die Menütaste öffnet die Schritte für die ausgewählten Downloads.</translation>
    </message>
</context>
<context>
    <name>EngineOptions</name>
    <message>
        <source>The site&apos;s own format, as it is sent: nothing is converted.</source>
        <translation>Das eigene Format der Website, so wie sie es sendet: Nichts wird umgewandelt.</translation>
    </message>
    <message>
        <source>MP4: the site&apos;s streams copied as they are; plays almost everywhere.</source>
        <translation>MP4: Die Datenströme der Website werden unverändert übernommen; läuft fast überall.</translation>
    </message>
    <message>
        <source>Matroska: every stream copied as it is, whatever its codec.</source>
        <translation>Matroska: Jeder Datenstrom wird unverändert übernommen, gleich mit welchem Codec.</translation>
    </message>
    <message>
        <source>WebM: VP9 or AV1 with Opus copied as they are; other streams are re-encoded.</source>
        <translation>WebM: VP9 oder AV1 mit Opus werden unverändert übernommen; andere Datenströme werden neu kodiert.</translation>
    </message>
    <message>
        <source>AVI: re-encoded to MPEG-4 Part 2 (Xvid) video with MP3 sound, for older players; slower, and larger files.</source>
        <translation>AVI: neu kodiert als Video in MPEG-4 Part 2 (Xvid) mit MP3-Ton, für ältere Abspielgeräte; langsamer, und größere Dateien.</translation>
    </message>
    <message>
        <source>3GP: H.264 with AAC copied for phones; other streams are re-encoded.</source>
        <translation>3GP: H.264 mit AAC wird für Telefone unverändert übernommen; andere Datenströme werden neu kodiert.</translation>
    </message>
    <message>
        <source>%1: H.264 with AAC copied as they are; other streams are re-encoded.</source>
        <extracomment>%1 is the container&apos;s name, such as MOV or FLV.</extracomment>
        <translation>%1: H.264 mit AAC wird unverändert übernommen; andere Datenströme werden neu kodiert.</translation>
    </message>
</context>
<context>
    <name>Extras</name>
    <message>
        <source>Extras</source>
        <translation>Extras</translation>
    </message>
    <message>
        <source>Subtitles:</source>
        <translation>Untertitel:</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Beside the video (.srt)</source>
        <translation>Neben dem Video (.srt)</translation>
    </message>
    <message>
        <source>Embedded in the video</source>
        <translation>Im Video eingebettet</translation>
    </message>
    <message>
        <source>Subtitles as .srt files beside the video, or as tracks inside it.</source>
        <translation>Untertitel als .srt-Dateien neben dem Video oder als Spuren darin.</translation>
    </message>
    <message>
        <source>Languages:</source>
        <translation>Sprachen:</translation>
    </message>
    <message>
        <source>en, de</source>
        <translation>en, de</translation>
    </message>
    <message>
        <source>Language codes separated by commas, or &quot;all&quot;. Empty means all.</source>
        <translation>Sprachcodes durch Kommas getrennt, oder „all“. Leer heißt alle.</translation>
    </message>
    <message>
        <source>Include automatic captions</source>
        <translation>Automatische Untertitel einschließen</translation>
    </message>
    <message>
        <source>Captions made by the site&apos;s speech recognition.</source>
        <translation>Untertitel aus der Spracherkennung der Website.</translation>
    </message>
    <message>
        <source>Metadata:</source>
        <translation>Metadaten:</translation>
    </message>
    <message>
        <source>Embed metadata</source>
        <translation>Metadaten einbetten</translation>
    </message>
    <message>
        <source>Title, uploader, date and description written into the file.</source>
        <translation>Titel, Kanal, Datum und Beschreibung werden in die Datei geschrieben.</translation>
    </message>
    <message>
        <source>Thumbnail:</source>
        <translation>Vorschaubild:</translation>
    </message>
    <message>
        <source>Embed thumbnail</source>
        <translation>Vorschaubild einbetten</translation>
    </message>
    <message>
        <source>The video&apos;s picture as the file&apos;s cover art.</source>
        <translation>Das Bild des Videos als Cover der Datei.</translation>
    </message>
    <message>
        <source>Chapters:</source>
        <translation>Kapitel:</translation>
    </message>
    <message>
        <source>Keep chapters</source>
        <translation>Kapitel behalten</translation>
    </message>
    <message>
        <source>Chapter marks written into the file.</source>
        <translation>Kapitelmarken werden in die Datei geschrieben.</translation>
    </message>
    <message>
        <source>Split into one file per chapter</source>
        <translation>In eine Datei pro Kapitel teilen</translation>
    </message>
    <message>
        <source>One more file per chapter, beside the whole video.</source>
        <translation>Eine weitere Datei pro Kapitel, neben dem ganzen Video.</translation>
    </message>
    <message>
        <source>SponsorBlock:</source>
        <translation>SponsorBlock:</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Aus</translation>
    </message>
    <message>
        <source>Mark as chapters</source>
        <translation>Als Kapitel markieren</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Segments that viewers marked (sponsors, intros, ...), from SponsorBlock.</source>
        <translation>Von Zuschauern markierte Abschnitte (Sponsoren, Intros, …), von SponsorBlock.</translation>
    </message>
    <message>
        <source>Categories:</source>
        <translation>Kategorien:</translation>
    </message>
    <message>
        <source>File date:</source>
        <translation>Dateidatum:</translation>
    </message>
    <message>
        <source>As yt-dlp sets it</source>
        <translation>Wie yt-dlp es setzt</translation>
    </message>
    <message>
        <source>Download time</source>
        <translation>Zeitpunkt des Herunterladens</translation>
    </message>
    <message>
        <source>Upload date</source>
        <translation>Hochladedatum</translation>
    </message>
    <message>
        <source>The date the file shows: when it was downloaded, or when the video was uploaded.</source>
        <translation>Das Datum der Datei: wann sie heruntergeladen oder wann das Video hochgeladen wurde.</translation>
    </message>
    <message>
        <source>Speed limit:</source>
        <translation>Geschwindigkeitsgrenze:</translation>
    </message>
    <message>
        <source>off</source>
        <translation>aus</translation>
    </message>
    <message>
        <source>Bytes per second, such as 500K or 4.2M; empty for no limit.</source>
        <translation>Bytes pro Sekunde, etwa 500K oder 4.2M; leer für keine Grenze.</translation>
    </message>
</context>
<context>
    <name>ExtrasDialog</name>
    <message>
        <source>Sponsor</source>
        <translation>Sponsor</translation>
    </message>
    <message>
        <source>Intro</source>
        <translation>Intro</translation>
    </message>
    <message>
        <source>Outro</source>
        <translation>Outro</translation>
    </message>
    <message>
        <source>Self-promotion</source>
        <translation>Eigenwerbung</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Filler</source>
        <translation>Füllmaterial</translation>
    </message>
    <message>
        <source>Interaction reminder</source>
        <translation>Interaktionserinnerung</translation>
    </message>
    <message>
        <source>Non-music part</source>
        <translation>Nicht-Musik-Teil</translation>
    </message>
    <message>
        <source>Hook</source>
        <translation>Hook</translation>
    </message>
    <message>
        <source>Highlight</source>
        <translation>Höhepunkt</translation>
    </message>
    <message>
        <source>Chapter</source>
        <translation>Kapitel</translation>
    </message>
    <message>
        <source>Not with this yt-dlp: %1.</source>
        <translation>Nicht mit diesem yt-dlp: %1.</translation>
    </message>
    <message>
        <source>Speed limit: &quot;%1&quot; is not a speed; enter one such as 500K or 4.2M, or leave the field empty for no limit.</source>
        <translation>Geschwindigkeitsgrenze: „%1“ ist keine Geschwindigkeit; geben Sie etwa 500K oder 4.2M ein, oder lassen Sie das Feld für keine Grenze leer.</translation>
    </message>
    <message>
        <source>Extras error</source>
        <translation>Fehler bei den Extras</translation>
    </message>
</context>
<context>
    <name>FailureCause</name>
    <message>
        <source>The video is private, has been removed, or is only for the channel&apos;s members.</source>
        <translation>Das Video ist privat, wurde entfernt oder ist nur für Mitglieder des Kanals.</translation>
    </message>
    <message>
        <source>The site asks to sign in or to confirm that you are not a bot. yt-dlp can pass this check with your browser&apos;s cookies (its --cookies-from-browser option).</source>
        <translation>Die Website verlangt eine Anmeldung oder die Bestätigung, dass Sie kein Bot sind. yt-dlp kann diese Prüfung mit den Cookies Ihres Browsers bestehen (seine Option --cookies-from-browser).</translation>
    </message>
    <message>
        <source>The site could not be reached. Check the internet connection.</source>
        <translation>Die Website ist nicht erreichbar. Prüfen Sie die Internetverbindung.</translation>
    </message>
    <message>
        <source>The site is limiting requests for now; try again later.</source>
        <translation>Die Website begrenzt derzeit die Anfragen; versuchen Sie es später erneut.</translation>
    </message>
    <message>
        <source>The site refused the download (HTTP 403 Forbidden).</source>
        <translation>Die Website hat den Download verweigert (HTTP 403 Forbidden).</translation>
    </message>
    <message>
        <source>The site had a server error; try again later.</source>
        <translation>Auf der Website trat ein Serverfehler auf; versuchen Sie es später erneut.</translation>
    </message>
    <message>
        <source>The file could not be written: the download folder may have been removed, or another program may be using the file.</source>
        <translation>Die Datei konnte nicht geschrieben werden: Der Download-Ordner wurde vielleicht entfernt, oder ein anderes Programm verwendet die Datei.</translation>
    </message>
    <message>
        <source>yt-dlp could not read the site&apos;s answer; it is probably out of date. Update yt-dlp and try again.</source>
        <translation>yt-dlp konnte die Antwort der Website nicht lesen; es ist wahrscheinlich veraltet. Aktualisieren Sie yt-dlp und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>yt-dlp stopped answering and was ended.</source>
        <translation>yt-dlp antwortete nicht mehr und wurde beendet.</translation>
    </message>
    <message>
        <source>The URL is incorrect or unreachable.</source>
        <translation>Die URL ist falsch oder nicht erreichbar.</translation>
    </message>
    <message>
        <source>The video list could not be read.</source>
        <translation>Die Videoliste konnte nicht gelesen werden.</translation>
    </message>
    <message>
        <source>yt-dlp is not installed or could not be started.</source>
        <translation>yt-dlp ist nicht installiert oder ließ sich nicht starten.</translation>
    </message>
    <message>
        <source>FFmpeg is not installed; it is needed to extract the audio.</source>
        <translation>FFmpeg ist nicht installiert; es wird zum Herauslösen des Tons gebraucht.</translation>
    </message>
    <message>
        <source>The proxy could not be reached.</source>
        <translation>Der Proxy war nicht erreichbar.</translation>
    </message>
    <message>
        <source>yt-dlp stopped unexpectedly.</source>
        <translation>yt-dlp wurde unerwartet beendet.</translation>
    </message>
    <message>
        <source>yt-dlp failed with exit status %1.</source>
        <translation>yt-dlp ist mit dem Exit-Status %1 gescheitert.</translation>
    </message>
</context>
<context>
    <name>FileActions</name>
    <message>
        <source>The file is not in the download folder any more.</source>
        <translation>Die Datei ist nicht mehr im Download-Ordner.</translation>
    </message>
    <message>
        <source>No program is set up to open %1.</source>
        <translation>Kein Programm ist zum Öffnen von %1 eingerichtet.</translation>
    </message>
    <message>
        <source>No program is set up to show the folder %1.</source>
        <translation>Kein Programm ist zum Anzeigen des Ordners %1 eingerichtet.</translation>
    </message>
</context>
<context>
    <name>GetListThread</name>
    <message>
        <source>Please check your URL</source>
        <translation>Bitte prüfen Sie Ihre URL</translation>
    </message>
    <message>
        <source>The video list could not be read.</source>
        <translation>Die Videoliste konnte nicht gelesen werden.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Kestrune</source>
        <translation>Kestrune</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;YouTube video, playlist or channel URL&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;URL eines YouTube-Videos, einer Playlist oder eines Kanals&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>The address of a YouTube video, playlist or channel, or an 11-character video identifier</source>
        <translation>Die Adresse eines YouTube-Videos, einer Playlist oder eines Kanals, oder eine 11-stellige Video-ID</translation>
    </message>
    <message>
        <source>YouTube video, playlist or channel URL</source>
        <translation>URL eines YouTube-Videos, einer Playlist oder eines Kanals</translation>
    </message>
    <message>
        <source>Fetch</source>
        <translation>Abrufen</translation>
    </message>
    <message>
        <source>Stop the fetch in progress</source>
        <translation>Den laufenden Abruf beenden</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Herunterladen</translation>
    </message>
    <message>
        <source>Fetching the list</source>
        <translation>Liste wird abgerufen</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Ctrl+Q</source>
        <translation>Ctrl+Q</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>&amp;Einstellungen</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Ctrl+S</source>
        <translation>Ctrl+S</translation>
    </message>
    <message>
        <source>Tools…</source>
        <translation>Werkzeuge…</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Alle auswählen</translation>
    </message>
    <message>
        <source>Videos</source>
        <translation>Videos</translation>
    </message>
    <message>
        <source>Fetching</source>
        <translation>Abruf läuft</translation>
    </message>
    <message>
        <source>URL error</source>
        <translation>URL-Fehler</translation>
    </message>
    <message>
        <source>Please check your URL</source>
        <translation>Bitte prüfen Sie Ihre URL</translation>
    </message>
    <message>
        <source>Fetch stopped.</source>
        <translation>Abruf beendet.</translation>
    </message>
    <message>
        <source>Listing stopped after %1 videos</source>
        <translation>Auflistung nach %1 Videos beendet</translation>
    </message>
    <message>
        <source>; %1 unavailable video left out</source>
        <translation>; %1 nicht verfügbares Video ausgelassen</translation>
    </message>
    <message>
        <source>; %1 unavailable videos left out</source>
        <translation>; %1 nicht verfügbare Videos ausgelassen</translation>
    </message>
    <message>
        <source>Listing…</source>
        <translation>Auflistung…</translation>
    </message>
    <message>
        <source>Listing… %1 videos</source>
        <translation>Auflistung… %1 Videos</translation>
    </message>
    <message>
        <source>%1 unavailable video left out</source>
        <translation>%1 nicht verfügbares Video ausgelassen</translation>
    </message>
    <message>
        <source>%1 unavailable videos left out</source>
        <translation>%1 nicht verfügbare Videos ausgelassen</translation>
    </message>
    <message>
        <source>No videos found at this address.</source>
        <translation>Unter dieser Adresse wurden keine Videos gefunden.</translation>
    </message>
    <message>
        <source>No new videos in %1.</source>
        <translation>Keine neuen Videos in %1.</translation>
    </message>
    <message>
        <source>1 new video in %1.</source>
        <translation>1 neues Video in %1.</translation>
    </message>
    <message>
        <source>%1 new videos in %2.</source>
        <translation>%1 neue Videos in %2.</translation>
    </message>
    <message>
        <source> A playlist&apos;s order is not known, so it was listed whole.</source>
        <translation> Die Reihenfolge einer Playlist ist nicht bekannt, daher wurde sie vollständig aufgelistet.</translation>
    </message>
    <message>
        <source>Downloads</source>
        <translation>Downloads</translation>
    </message>
    <message>
        <source>Downloads (%1)</source>
        <translation>Downloads (%1)</translation>
    </message>
    <message>
        <source>&amp;Cookies…</source>
        <translation>&amp;Cookies…</translation>
    </message>
    <message>
        <source>Sources</source>
        <translation>Quellen</translation>
    </message>
    <message>
        <source>YouTube is limiting the downloads of this computer for a while. The queue waits and goes on by itself in %1; no video is marked failed for it.</source>
        <translation>YouTube begrenzt die Downloads dieses Computers für eine Weile. Die Warteschlange wartet und läuft in %1 von selbst weiter; kein Video wird deshalb als fehlgeschlagen markiert.</translation>
    </message>
    <message>
        <source>YouTube asks to sign in (&quot;%1&quot;). Give yt-dlp the cookies of a browser in which you are signed in to YouTube, then resume the queue.</source>
        <translation>YouTube verlangt eine Anmeldung („%1“). Geben Sie yt-dlp die Cookies eines Browsers, in dem Sie bei YouTube angemeldet sind, und setzen Sie dann die Warteschlange fort.</translation>
    </message>
    <message>
        <source>Cookies…</source>
        <translation>Cookies…</translation>
    </message>
    <message>
        <source>Resume Now</source>
        <translation>Jetzt fortsetzen</translation>
    </message>
    <message>
        <source>1 download was not finished.</source>
        <translation>1 Download wurde nicht abgeschlossen.</translation>
    </message>
    <message>
        <source>%1 downloads were not finished.</source>
        <translation>%1 Downloads wurden nicht abgeschlossen.</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Fortsetzen</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Später</translation>
    </message>
    <message>
        <source>The unfinished downloads wait in the Downloads tab.</source>
        <translation>Die unvollständigen Downloads warten im Reiter „Downloads“.</translation>
    </message>
    <message>
        <source>Forget</source>
        <translation>Vergessen</translation>
    </message>
    <message>
        <source>Missing programs</source>
        <translation>Fehlende Programme</translation>
    </message>
    <message>
        <source>Missing program</source>
        <translation>Fehlendes Programm</translation>
    </message>
    <message>
        <source>Hide this notice</source>
        <translation>Diesen Hinweis ausblenden</translation>
    </message>
    <message>
        <source>Settings saved.</source>
        <translation>Einstellungen gespeichert.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Erneut versuchen</translation>
    </message>
    <message>
        <source>Download Again</source>
        <translation>Erneut herunterladen</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Anhalten</translation>
    </message>
    <message>
        <source>Open file</source>
        <translation>Datei öffnen</translation>
    </message>
    <message>
        <source>Show in folder</source>
        <translation>Im Ordner zeigen</translation>
    </message>
    <message>
        <source>Looking for yt-dlp, the JavaScript runtime and FFmpeg…</source>
        <translation>Suche nach yt-dlp, der JavaScript-Laufzeitumgebung und FFmpeg…</translation>
    </message>
    <message>
        <source>Keep both</source>
        <translation>Beide behalten</translation>
    </message>
    <message>
        <source>Link</source>
        <translation>Link</translation>
    </message>
    <message>
        <source>Go to &amp;Address</source>
        <translation>Zur &amp;Adresse</translation>
    </message>
    <message>
        <source>Download the ticked videos (Ctrl+D)</source>
        <translation>Die angehakten Videos herunterladen (Strg+D)</translation>
    </message>
    <message>
        <source>Stop the fetch in progress (Esc)</source>
        <translation>Den laufenden Abruf beenden (Esc)</translation>
    </message>
    <message>
        <source>List the videos at the address (Enter)</source>
        <translation>Die Videos unter der Adresse auflisten (Eingabe)</translation>
    </message>
    <message>
        <source>The videos found at the address. Space ticks or unticks the selected rows; the Menu key opens the steps for them.</source>
        <translation>Die unter der Adresse gefundenen Videos. Die Leertaste hakt die ausgewählten Zeilen an oder ab; die Menütaste öffnet die Schritte für sie.</translation>
    </message>
    <message>
        <source>Lists the videos at the address</source>
        <translation>Listet die Videos unter der Adresse auf</translation>
    </message>
    <message>
        <source>Stops the fetch in progress</source>
        <translation>Beendet den laufenden Abruf</translation>
    </message>
    <message>
        <source>Downloads the ticked videos</source>
        <translation>Lädt die angehakten Videos herunter</translation>
    </message>
    <message>
        <source>Ticks every video not downloaded yet</source>
        <translation>Hakt jedes noch nicht heruntergeladene Video an</translation>
    </message>
    <message>
        <source>Lists</source>
        <translation>Listen</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Downloads are running. Quit and stop them?</source>
        <translation>Downloads laufen. Beenden und sie anhalten?</translation>
    </message>
    <message>
        <source>What is downloaded so far is kept, and the downloads go on from there next time.</source>
        <translation>Was bisher heruntergeladen ist, bleibt erhalten, und die Downloads gehen beim nächsten Mal dort weiter.</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Don&apos;t ask again</source>
        <translation>Nicht mehr fragen</translation>
    </message>
</context>
<context>
    <name>MediaEngine</name>
    <message>
        <source>A different file already has the name %1; it was left as it is. &quot;Keep both&quot; in the row&apos;s menu saves the download beside it under a numbered name.</source>
        <translation>Eine andere Datei heißt bereits %1; sie wurde nicht verändert. „Beide behalten“ im Menü der Zeile speichert den Download daneben unter einem nummerierten Namen.</translation>
    </message>
    <message>
        <source>The finished file could not be renamed to %1: %2</source>
        <translation>Die fertige Datei ließ sich nicht in %1 umbenennen: %2</translation>
    </message>
    <message>
        <source>The finished download is no longer in the unfinished folder.</source>
        <translation>Der fertige Download ist nicht mehr im Ordner der unfertigen Downloads.</translation>
    </message>
    <message>
        <source>Every numbered name of %1 is taken.</source>
        <translation>Jeder nummerierte Name von %1 ist schon vergeben.</translation>
    </message>
    <message>
        <source>The source&apos;s audio (%1, %2 kb/s) was copied as it is: re-encoding it at %3 kbps would add nothing.</source>
        <translation>Der Ton der Quelle (%1, %2 kb/s) wurde unverändert übernommen: Ihn mit %3 kbit/s neu zu kodieren, brächte nichts.</translation>
    </message>
    <message>
        <source>No cookies file was chosen.</source>
        <translation>Es wurde keine Cookie-Datei gewählt.</translation>
    </message>
    <message>
        <source>yt-dlp cannot read the cookies of &quot;%1&quot;.</source>
        <translation>yt-dlp kann die Cookies von „%1“ nicht lesen.</translation>
    </message>
    <message>
        <source>The browser profile &quot;%1&quot; cannot be passed to yt-dlp.</source>
        <translation>Das Browserprofil „%1“ lässt sich yt-dlp nicht übergeben.</translation>
    </message>
    <message>
        <source>FFmpeg could not convert the video to %1.</source>
        <translation>FFmpeg konnte das Video nicht in %1 umwandeln.</translation>
    </message>
    <message>
        <source>The converted file could not be renamed: %1</source>
        <translation>Die umgewandelte Datei ließ sich nicht umbenennen: %1</translation>
    </message>
    <message>
        <source>FFmpeg could not convert the audio to %1 kbps.</source>
        <translation>FFmpeg konnte den Ton nicht in %1 kbit/s umwandeln.</translation>
    </message>
    <message>
        <source>The title holds a NUL character, which no file name can hold.</source>
        <translation>Der Titel enthält ein NUL-Zeichen, das kein Dateiname enthalten kann.</translation>
    </message>
    <message>
        <source>The link or a setting holds a NUL character, which yt-dlp cannot be given.</source>
        <translation>Der Link oder eine Einstellung enthält ein NUL-Zeichen, das sich yt-dlp nicht übergeben lässt.</translation>
    </message>
    <message>
        <source>The download folder %1 cannot be created.</source>
        <translation>Der Download-Ordner %1 lässt sich nicht anlegen.</translation>
    </message>
</context>
<context>
    <name>NoticeBar</name>
    <message>
        <source>Hide this notice</source>
        <translation>Diesen Hinweis ausblenden</translation>
    </message>
</context>
<context>
    <name>ProgressText</name>
    <message>
        <source>%1 left</source>
        <translation>noch %1</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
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
        <source>Preferred video quality:</source>
        <translation>Bevorzugte Videoqualität:</translation>
    </message>
    <message>
        <source>144p</source>
        <translation>144p</translation>
    </message>
    <message>
        <source>240p</source>
        <translation>240p</translation>
    </message>
    <message>
        <source>360p</source>
        <translation>360p</translation>
    </message>
    <message>
        <source>480p</source>
        <translation>480p</translation>
    </message>
    <message>
        <source>720p (HD)</source>
        <translation>720p (HD)</translation>
    </message>
    <message>
        <source>1080p (Full HD)</source>
        <translation>1080p (Full HD)</translation>
    </message>
    <message>
        <source>1440p (2K)</source>
        <translation>1440p (2K)</translation>
    </message>
    <message>
        <source>2160p (4K)</source>
        <translation>2160p (4K)</translation>
    </message>
    <message>
        <source>Best available</source>
        <translation>Beste verfügbare</translation>
    </message>
    <message>
        <source>Preferred video format:</source>
        <translation>Bevorzugtes Videoformat:</translation>
    </message>
    <message>
        <source>Any</source>
        <translation>Beliebig</translation>
    </message>
    <message>
        <source>mp4</source>
        <translation>mp4</translation>
    </message>
    <message>
        <source>webm</source>
        <translation>webm</translation>
    </message>
    <message>
        <source>avi</source>
        <translation>avi</translation>
    </message>
    <message>
        <source>mov</source>
        <translation>mov</translation>
    </message>
    <message>
        <source>mkv</source>
        <translation>mkv</translation>
    </message>
    <message>
        <source>flv</source>
        <translation>flv</translation>
    </message>
    <message>
        <source>3gp</source>
        <translation>3gp</translation>
    </message>
    <message>
        <source>Preferred audio quality:</source>
        <translation>Bevorzugte Audioqualität:</translation>
    </message>
    <message>
        <source>32 kbps</source>
        <translation>32 kbps</translation>
    </message>
    <message>
        <source>64 kbps</source>
        <translation>64 kbps</translation>
    </message>
    <message>
        <source>128 kbps</source>
        <translation>128 kbps</translation>
    </message>
    <message>
        <source>160 kbps</source>
        <translation>160 kbps</translation>
    </message>
    <message>
        <source>192 kbps</source>
        <translation>192 kbps</translation>
    </message>
    <message>
        <source>256 kbps</source>
        <translation>256 kbps</translation>
    </message>
    <message>
        <source>320 kbps</source>
        <translation>320 kbps</translation>
    </message>
    <message>
        <source>Preferred audio format:</source>
        <translation>Bevorzugtes Audioformat:</translation>
    </message>
    <message>
        <source>mp3</source>
        <translation>mp3</translation>
    </message>
    <message>
        <source>ogg / oga [Vorbis]</source>
        <translation>ogg / oga [Vorbis]</translation>
    </message>
    <message>
        <source>m4a</source>
        <translation>m4a</translation>
    </message>
    <message>
        <source>aac</source>
        <translation>aac</translation>
    </message>
    <message>
        <source>opus</source>
        <translation>opus</translation>
    </message>
    <message>
        <source>flac</source>
        <translation>flac</translation>
    </message>
    <message>
        <source>wav</source>
        <translation>wav</translation>
    </message>
    <message>
        <source>SOCKS / proxy:</source>
        <translation>SOCKS / Proxy:</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keiner</translation>
    </message>
    <message>
        <source>HTTPS</source>
        <translation>HTTPS</translation>
    </message>
    <message>
        <source>SOCKS4</source>
        <translation>SOCKS4</translation>
    </message>
    <message>
        <source>SOCKS5</source>
        <translation>SOCKS5</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>Server:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>Save downloads to:</source>
        <translation>Downloads speichern in:</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Durchsuchen</translation>
    </message>
    <message>
        <source>Only the associated audio tracks</source>
        <translation>Nur die zugehörigen Tonspuren</translation>
    </message>
    <message>
        <source>(Entire videos may be downloaded, then</source>
        <translation>(Eventuell werden ganze Videos heruntergeladen,</translation>
    </message>
    <message>
        <source>audio would be extracted and the videos</source>
        <translation>dann wird der Ton herausgelöst und die Videos</translation>
    </message>
    <message>
        <source>will be deleted.)</source>
        <translation>werden gelöscht.)</translation>
    </message>
</context>
<context>
    <name>SettingsDialog</name>
    <message>
        <source>Select Directory</source>
        <translation>Ordner auswählen</translation>
    </message>
    <message>
        <source>Save downloads to: the folder &quot;%1&quot; cannot be created or written to. Choose another folder.</source>
        <translation>Downloads speichern in: Der Ordner „%1“ kann nicht angelegt oder beschrieben werden. Wählen Sie einen anderen Ordner.</translation>
    </message>
    <message>
        <source>Server: a proxy of type %1 needs a server. Enter one, or choose &quot;%2&quot;.</source>
        <translation>Server: Ein Proxy vom Typ %1 braucht einen Server. Geben Sie einen ein oder wählen Sie „%2“.</translation>
    </message>
    <message>
        <source>Server: &quot;%1&quot; holds a space; a server name or address has none.</source>
        <translation>Server: „%1“ enthält ein Leerzeichen; ein Servername oder eine Adresse hat keines.</translation>
    </message>
    <message>
        <source>Port: &quot;%1&quot; is not a port; enter a number from 1 to 65535.</source>
        <translation>Port: „%1“ ist kein Port; geben Sie eine Zahl von 1 bis 65535 ein.</translation>
    </message>
    <message>
        <source>Settings error</source>
        <translation>Fehler in den Einstellungen</translation>
    </message>
    <message>
        <source>The settings could not be saved to %1: %2</source>
        <translation>Die Einstellungen konnten nicht in %1 gespeichert werden: %2</translation>
    </message>
    <message>
        <source>Extras…</source>
        <translation>Extras…</translation>
    </message>
    <message>
        <source>Subtitles, metadata, thumbnail, chapters, SponsorBlock, file date and speed limit</source>
        <translation>Untertitel, Metadaten, Vorschaubild, Kapitel, SponsorBlock, Dateidatum und Geschwindigkeitsgrenze</translation>
    </message>
</context>
<context>
    <name>SourceAddress</name>
    <message>
        <source>Kestrune understands YouTube addresses:
- a video: %1/watch?v=…, %2/…, %1/shorts/…, %1/live/…, or its 11-character identifier
- a playlist: %1/playlist?list=…
- a channel: %1/@name, %1/channel/UC…, %1/c/name or %1/user/name</source>
        <extracomment>%1 is the site&apos;s domain, %2 its short-link domain; the address forms stay as they are.</extracomment>
        <translation>Kestrune versteht diese YouTube-Adressen:
- ein Video: %1/watch?v=…, %2/…, %1/shorts/…, %1/live/… oder seine 11-stellige Kennung
- eine Playlist: %1/playlist?list=…
- ein Kanal: %1/@name, %1/channel/UC…, %1/c/name oder %1/user/name</translation>
    </message>
</context>
<context>
    <name>SourceListModel</name>
    <message>
        <source>Source</source>
        <translation>Quelle</translation>
    </message>
    <message>
        <source>Videos</source>
        <translation>Videos</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>Last listed</source>
        <translation>Zuletzt aufgelistet</translation>
    </message>
</context>
<context>
    <name>SourcesView</name>
    <message>
        <source>Sources</source>
        <translation>Quellen</translation>
    </message>
    <message>
        <source>Check for New Videos</source>
        <translation>Nach neuen Videos suchen</translation>
    </message>
    <message>
        <source>Lists only the videos the selected sources have added since they were last listed, and ticks them.</source>
        <translation>Listet nur die Videos auf, die die ausgewählten Quellen seit der letzten Auflistung hinzugefügt haben, und hakt sie an.</translation>
    </message>
    <message>
        <source>Check All</source>
        <translation>Alle prüfen</translation>
    </message>
    <message>
        <source>Download new videos at once</source>
        <translation>Neue Videos sofort herunterladen</translation>
    </message>
    <message>
        <source>Check all every</source>
        <translation>Alle prüfen alle</translation>
    </message>
    <message>
        <source> h</source>
        <translation> h</translation>
    </message>
    <message>
        <source>never</source>
        <translation>nie</translation>
    </message>
    <message>
        <source>Hours between automatic checks</source>
        <translation>Stunden zwischen automatischen Prüfungen</translation>
    </message>
    <message>
        <source>While Kestrune runs, every source is checked this often.</source>
        <translation>Solange Kestrune läuft, wird jede Quelle in diesem Abstand geprüft.</translation>
    </message>
    <message>
        <source>Fetch All Videos</source>
        <translation>Alle Videos abrufen</translation>
    </message>
    <message>
        <source>Forget</source>
        <translation>Vergessen</translation>
    </message>
    <message>
        <source>The channels and playlists fetched before. Enter fetches all videos of one; the Menu key opens the steps for the selected ones.</source>
        <translation>Die zuvor abgerufenen Kanäle und Playlists. Die Eingabetaste ruft alle Videos von einem ab; die Menütaste öffnet die Schritte für die ausgewählten.</translation>
    </message>
</context>
<context>
    <name>ToolInventory</name>
    <message>
        <source>%1: not used by this yt-dlp (needs yt-dlp %2 or newer)</source>
        <translation>%1: wird von diesem yt-dlp nicht genutzt (braucht yt-dlp %2 oder neuer)</translation>
    </message>
    <message>
        <source>%1: did not say which version it is</source>
        <translation>%1: hat seine Version nicht genannt</translation>
    </message>
    <message>
        <source>%1: too old for this yt-dlp (needs %2)</source>
        <translation>%1: zu alt für dieses yt-dlp (braucht %2)</translation>
    </message>
    <message>
        <source>%1: a version that cannot be read</source>
        <translation>%1: eine Version, die sich nicht lesen lässt</translation>
    </message>
    <message>
        <source>yt-dlp was not found.</source>
        <translation>yt-dlp wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>yt-dlp at %1 does not run.</source>
        <translation>yt-dlp unter %1 lässt sich nicht ausführen.</translation>
    </message>
    <message>
        <source>yt-dlp %1 is out of date: a newer yt-dlp (%2) is available.</source>
        <translation>yt-dlp %1 ist veraltet: Ein neueres yt-dlp (%2) ist verfügbar.</translation>
    </message>
    <message>
        <source>yt-dlp %1 is %2 days old; the site has most likely changed since.</source>
        <translation>yt-dlp %1 ist %2 Tage alt; die Website hat sich seitdem höchstwahrscheinlich geändert.</translation>
    </message>
    <message>
        <source>The JavaScript runtime cannot be used (%1)</source>
        <translation>Die JavaScript-Laufzeit lässt sich nicht nutzen (%1)</translation>
    </message>
    <message>
        <source>The JavaScript runtime %1 %2 is too old for this yt-dlp (needs %3)</source>
        <translation>Die JavaScript-Laufzeit %1 %2 ist zu alt für dieses yt-dlp (braucht %3)</translation>
    </message>
    <message>
        <source>No usable JavaScript runtime was found, which yt-dlp needs for YouTube (Deno, or Node.js %1 or newer).</source>
        <translation>Es wurde keine nutzbare JavaScript-Laufzeit gefunden, die yt-dlp für YouTube braucht (Deno, oder Node.js %1 oder neuer).</translation>
    </message>
    <message>
        <source>%1, so YouTube will most likely not work.</source>
        <translation>%1, daher wird YouTube höchstwahrscheinlich nicht funktionieren.</translation>
    </message>
    <message>
        <source>yt-dlp was not found, so no video can be listed or downloaded.</source>
        <translation>yt-dlp wurde nicht gefunden, daher lässt sich kein Video auflisten oder herunterladen.</translation>
    </message>
    <message>
        <source>yt-dlp at %1 does not run, so no video can be listed or downloaded.</source>
        <translation>yt-dlp unter %1 lässt sich nicht ausführen, daher lässt sich kein Video auflisten oder herunterladen.</translation>
    </message>
    <message>
        <source>Install…</source>
        <translation>Installieren…</translation>
    </message>
    <message>
        <source>yt-dlp %1 is out of date and no JavaScript runtime was found, so YouTube will most likely not work.</source>
        <translation>yt-dlp %1 ist veraltet, und es wurde keine JavaScript-Laufzeit gefunden, daher wird YouTube höchstwahrscheinlich nicht funktionieren.</translation>
    </message>
    <message>
        <source>Update…</source>
        <translation>Aktualisieren…</translation>
    </message>
    <message>
        <source>yt-dlp %1 is more than 90 days old, so YouTube has most likely changed since.</source>
        <translation>yt-dlp %1 ist älter als 90 Tage, daher hat sich YouTube seitdem höchstwahrscheinlich geändert.</translation>
    </message>
    <message>
        <source>yt-dlp %1 is out of date, which is the likely cause; update it in the Tools dialog.</source>
        <translation>yt-dlp %1 ist veraltet, was die wahrscheinliche Ursache ist; aktualisieren Sie es im Dialog „Werkzeuge“.</translation>
    </message>
    <message>
        <source>No JavaScript runtime was found, which is the likely cause; install one in the Tools dialog.</source>
        <translation>Es wurde keine JavaScript-Laufzeit gefunden, was die wahrscheinliche Ursache ist; installieren Sie eine im Dialog „Werkzeuge“.</translation>
    </message>
    <message>
        <source>%1, which is the likely cause; install Deno in the Tools dialog.</source>
        <translation>%1, was die wahrscheinliche Ursache ist; installieren Sie Deno im Dialog „Werkzeuge“.</translation>
    </message>
    <message>
        <source>No JavaScript runtime was found; yt-dlp needs one (Deno, or Node.js %1 or newer) to read YouTube&apos;s pages.</source>
        <translation>Es wurde keine JavaScript-Laufzeit gefunden; yt-dlp braucht eine (Deno, oder Node.js %1 oder neuer), um die Seiten von YouTube zu lesen.</translation>
    </message>
    <message>
        <source>FFmpeg was not found.</source>
        <translation>FFmpeg wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>FFmpeg at %1 does not run.</source>
        <translation>FFmpeg unter %1 lässt sich nicht ausführen.</translation>
    </message>
</context>
<context>
    <name>ToolsDialog</name>
    <message>
        <source>not found</source>
        <translation>nicht gefunden</translation>
    </message>
    <message>
        <source>unknown version</source>
        <translation>unbekannte Version</translation>
    </message>
    <message>
        <source>JavaScript runtime</source>
        <translation>JavaScript-Laufzeit</translation>
    </message>
    <message>
        <source>%1: not found</source>
        <translation>%1: nicht gefunden</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>Werkzeuge</translation>
    </message>
    <message>
        <source>Kestrune downloads with yt-dlp, which needs a JavaScript runtime (Deno) for YouTube and FFmpeg to extract audio. Install or update yt-dlp and Deno here from their official releases; each download is checked against the release&apos;s SHA-256 checksum.</source>
        <translation>Kestrune lädt mit yt-dlp herunter, das für YouTube eine JavaScript-Laufzeit (Deno) und zum Herauslösen des Tons FFmpeg braucht. Installieren oder aktualisieren Sie yt-dlp und Deno hier aus ihren offiziellen Veröffentlichungen; jeder Download wird mit der SHA-256-Prüfsumme der Veröffentlichung verglichen.</translation>
    </message>
    <message>
        <source>Tool</source>
        <translation>Werkzeug</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Pfad</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>%1 is installed in %2.</source>
        <translation>%1 ist in %2 installiert.</translation>
    </message>
    <message>
        <source>looking…</source>
        <translation>wird gesucht…</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Install Deno</source>
        <translation>Deno installieren</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>Installieren</translation>
    </message>
    <message>
        <source>Installation progress</source>
        <translation>Fortschritt der Installation</translation>
    </message>
    <message>
        <source>Cancels the installation</source>
        <translation>Bricht die Installation ab</translation>
    </message>
</context>
<context>
    <name>VideoSource</name>
    <message>
        <source>The URL is incorrect or unreachable.</source>
        <translation>Die URL ist falsch oder nicht erreichbar.</translation>
    </message>
</context>
<context>
    <name>VideoTableModel</name>
    <message>
        <source>Complete</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Fehlgeschlagen</translation>
    </message>
    <message>
        <source>Queued</source>
        <translation>In der Warteschlange</translation>
    </message>
    <message>
        <source>Starting</source>
        <translation>Startet</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Abgebrochen</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>Angehalten</translation>
    </message>
    <message>
        <source>Download?</source>
        <translation>Herunterladen?</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Link</source>
        <translation>Link</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>The file is in the download folder.</source>
        <translation>Die Datei liegt im Download-Ordner.</translation>
    </message>
    <message>
        <source>Downloaded before: the folder&apos;s archive.txt lists this video, though no file has its name now.</source>
        <translation>Schon früher heruntergeladen: archive.txt des Ordners führt dieses Video, auch wenn jetzt keine Datei seinen Namen trägt.</translation>
    </message>
</context>
<context>
    <name>kestrune</name>
    <message>
        <source>downloading, %1 %</source>
        <translation>wird heruntergeladen, %1 %</translation>
    </message>
    <message>
        <source>Failed: %1</source>
        <translation>Fehlgeschlagen: %1</translation>
    </message>
</context>
<context>
    <name>kestrune::DownloadManager</name>
    <message>
        <source>rate limited, resuming in %1</source>
        <translation>begrenzt, weiter in %1</translation>
    </message>
    <message>
        <source>waiting for sign-in</source>
        <translation>wartet auf Anmeldung</translation>
    </message>
    <message>
        <source>next in %1</source>
        <translation>nächstes in %1</translation>
    </message>
    <message>
        <source>Retrying in %1</source>
        <translation>Neuer Versuch in %1</translation>
    </message>
    <message>
        <source>Waiting: rate limited</source>
        <translation>Wartet: begrenzt</translation>
    </message>
    <message>
        <source>Waiting: sign-in needed</source>
        <translation>Wartet: Anmeldung nötig</translation>
    </message>
</context>
<context>
    <name>kestrune::LibraryStore</name>
    <message>
        <source>a write was refused</source>
        <translation>ein Schreibvorgang wurde abgelehnt</translation>
    </message>
    <message>
        <source>the library cannot be opened</source>
        <translation>die Bibliothek lässt sich nicht öffnen</translation>
    </message>
    <message>
        <source>The library folder %1 cannot be made.</source>
        <translation>Der Ordner der Bibliothek, %1, lässt sich nicht anlegen.</translation>
    </message>
    <message>
        <source>Another Kestrune is running and uses the library; this window keeps nothing after it closes.</source>
        <translation>Ein anderes Kestrune läuft und nutzt die Bibliothek; dieses Fenster behält nach dem Schließen nichts.</translation>
    </message>
    <message>
        <source>The library %1 cannot be opened.</source>
        <translation>Die Bibliothek %1 lässt sich nicht öffnen.</translation>
    </message>
    <message>
        <source>The library %1 cannot be read: %2</source>
        <translation>Die Bibliothek %1 lässt sich nicht lesen: %2</translation>
    </message>
    <message>
        <source>The library could not be read (%1). It was moved aside as %2, and a new one was started.</source>
        <translation>Die Bibliothek ließ sich nicht lesen (%1). Sie wurde als %2 beiseitegelegt, und eine neue wurde angelegt.</translation>
    </message>
    <message>
        <source>unknown error</source>
        <translation>unbekannter Fehler</translation>
    </message>
    <message>
        <source>The library cannot be read: %1</source>
        <translation>Die Bibliothek lässt sich nicht lesen: %1</translation>
    </message>
    <message>
        <source>The library was written by a newer Kestrune; it is left as it is, and this window keeps nothing after it closes.</source>
        <translation>Die Bibliothek wurde von einem neueren Kestrune geschrieben; sie bleibt, wie sie ist, und dieses Fenster behält nach dem Schließen nichts.</translation>
    </message>
    <message>
        <source>The library %1 cannot be written: %2</source>
        <translation>In die Bibliothek %1 lässt sich nicht schreiben: %2</translation>
    </message>
    <message>
        <source>The library could not be saved (%1). Downloads go on, but what changed since may be forgotten when Kestrune closes.</source>
        <translation>Die Bibliothek ließ sich nicht speichern (%1). Die Downloads laufen weiter, aber was sich seitdem geändert hat, kann beim Schließen von Kestrune verloren gehen.</translation>
    </message>
</context>
<context>
    <name>kestrune::SingleInstance</name>
    <message>
        <source>The folder %1 cannot be made.</source>
        <translation>Der Ordner %1 lässt sich nicht anlegen.</translation>
    </message>
    <message>
        <source>Another Kestrune runs with these settings but does not answer. Close it, or end it in the system&apos;s task list, and start Kestrune again.</source>
        <translation>Ein anderes Kestrune läuft mit diesen Einstellungen, antwortet aber nicht. Schließen Sie es, oder beenden Sie es in der Aufgabenliste des Systems, und starten Sie Kestrune erneut.</translation>
    </message>
</context>
<context>
    <name>kestrune::ToolInstaller</name>
    <message>
        <source>unreadable archive</source>
        <translation>unlesbares Archiv</translation>
    </message>
    <message>
        <source>The disk is full: %1 could not be written.</source>
        <translation>Der Datenträger ist voll: %1 ließ sich nicht schreiben.</translation>
    </message>
    <message>
        <source>The disk takes no file as large as %1: it could not be written.</source>
        <translation>Der Datenträger nimmt keine so große Datei wie %1 auf: Sie ließ sich nicht schreiben.</translation>
    </message>
    <message>
        <source>Cannot write %1: %2.</source>
        <translation>%1 lässt sich nicht schreiben: %2.</translation>
    </message>
    <message>
        <source>%1 would unpack to more than %2, more than any release of it</source>
        <translation>%1 würde entpackt mehr als %2 belegen, mehr als jede Veröffentlichung davon</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>%1 lässt sich nicht schreiben: %2</translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation>abgebrochen</translation>
    </message>
    <message>
        <source>the archive holds no %1</source>
        <translation>das Archiv enthält kein %1</translation>
    </message>
    <message>
        <source>%1 publishes no build for this system (%2, %3).</source>
        <translation>%1 veröffentlicht keine Ausgabe für dieses System (%2, %3).</translation>
    </message>
    <message>
        <source>Cannot create the folder %1.</source>
        <translation>Der Ordner %1 lässt sich nicht anlegen.</translation>
    </message>
    <message>
        <source>Looking for the newest release of %1…</source>
        <translation>Suche nach der neuesten Veröffentlichung von %1…</translation>
    </message>
    <message>
        <source>The release&apos;s checksum file %1 is larger than %2, which no checksum file is.</source>
        <translation>Die Prüfsummendatei %1 der Veröffentlichung ist größer als %2, was keine Prüfsummendatei ist.</translation>
    </message>
    <message>
        <source>Cancelled.</source>
        <translation>Abgebrochen.</translation>
    </message>
    <message>
        <source>The release server answered &quot;%1 %2&quot; for %3.</source>
        <translation>Der Server der Veröffentlichungen antwortete „%1 %2“ auf %3.</translation>
    </message>
    <message>
        <source>The release server sent nothing for %1 s while sending %2; try again later.</source>
        <translation>Der Server der Veröffentlichungen sandte beim Senden von %2 %1 s lang nichts; versuchen Sie es später erneut.</translation>
    </message>
    <message>
        <source>The download of %1 failed: %2.</source>
        <translation>Das Herunterladen von %1 ist gescheitert: %2.</translation>
    </message>
    <message>
        <source>The release&apos;s checksum file %1 gives no SHA-256 for %2.</source>
        <translation>Die Prüfsummendatei %1 der Veröffentlichung nennt keine SHA-256-Prüfsumme für %2.</translation>
    </message>
    <message>
        <source>Downloading %1…</source>
        <translation>%1 wird heruntergeladen…</translation>
    </message>
    <message>
        <source>Downloading %1 %2…</source>
        <translation>%1 %2 wird heruntergeladen…</translation>
    </message>
    <message>
        <source>The release server sent more than %1 for %2, more than any release of it; Kestrune stopped the download.</source>
        <translation>Der Server der Veröffentlichungen sandte mehr als %1 für %2, mehr als jede Veröffentlichung davon; Kestrune hat das Herunterladen abgebrochen.</translation>
    </message>
    <message>
        <source>The download of %1 broke off after %2 of %3.</source>
        <translation>Das Herunterladen von %1 brach nach %2 von %3 ab.</translation>
    </message>
    <message>
        <source>The downloaded %1 does not match the release&apos;s SHA-256 checksum, so it was thrown away.</source>
        <translation>Die heruntergeladene Datei %1 passt nicht zur SHA-256-Prüfsumme der Veröffentlichung und wurde daher verworfen.</translation>
    </message>
    <message>
        <source>Unpacking %1…</source>
        <translation>%1 wird entpackt…</translation>
    </message>
    <message>
        <source>Cannot unpack %1: %2</source>
        <translation>%1 lässt sich nicht entpacken: %2</translation>
    </message>
    <message>
        <source>Cannot unpack %1: %2.</source>
        <translation>%1 lässt sich nicht entpacken: %2.</translation>
    </message>
    <message>
        <source>Cannot put the new %1 in place of %2: %3.</source>
        <translation>Das neue %1 lässt sich nicht an die Stelle von %2 setzen: %3.</translation>
    </message>
    <message>
        <source>Cannot write in the folder %1: %2.</source>
        <translation>Im Ordner %1 lässt sich nicht schreiben: %2.</translation>
    </message>
    <message>
        <source>%1 The copy already installed was left as it was.</source>
        <extracomment>%1 is the sentence that says why the installation failed.</extracomment>
        <translation>%1 Die bereits installierte Kopie blieb, wie sie war.</translation>
    </message>
    <message>
        <source>The release server sent the download of %1 on to %2, which is not a secure web address; Kestrune did not follow it.</source>
        <translation>Der Server der Veröffentlichungen leitete das Herunterladen von %1 weiter an %2, keine sichere Webadresse; Kestrune ist dem nicht gefolgt.</translation>
    </message>
    <message>
        <source>The release server sent the download of %1 on more than %2 times; Kestrune stopped following it.</source>
        <translation>Der Server der Veröffentlichungen leitete das Herunterladen von %1 mehr als %2-mal weiter; Kestrune ist dem nicht weiter gefolgt.</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Downloads YouTube videos, or only their audio.</source>
        <translation>Lädt YouTube-Videos herunter, oder nur ihren Ton.</translation>
    </message>
    <message>
        <source>address</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>A channel, playlist or video address, or a video&apos;s 11-character id, to list at once.</source>
        <translation>Eine Kanal-, Playlist- oder Videoadresse, oder die 11-stellige Kennung eines Videos, die sofort aufgelistet wird.</translation>
    </message>
    <message>
        <source>[address]</source>
        <translation>[Adresse]</translation>
    </message>
</context>
</TS>
