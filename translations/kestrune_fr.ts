<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>CookiesDialog</name>
    <message>
        <source>Cookies</source>
        <translation>Cookies</translation>
    </message>
    <message>
        <source>When YouTube asks to sign in to confirm you are not a bot, or to confirm your age, yt-dlp can use the cookies of a browser in which you are signed in to YouTube. They are handed to yt-dlp privately: never on its command line, in its environment or in Kestrune&apos;s messages.</source>
        <translation>Quand YouTube demande de vous connecter pour confirmer que vous n&apos;êtes pas un robot, ou pour confirmer votre âge, yt-dlp peut utiliser les cookies d&apos;un navigateur dans lequel vous êtes connecté à YouTube. Ils sont transmis à yt-dlp de façon confidentielle&#xa0;: jamais sur sa ligne de commande, dans son environnement ni dans les messages de Kestrune.</translation>
    </message>
    <message>
        <source>No cookies</source>
        <translation>Aucun cookie</translation>
    </message>
    <message>
        <source>A cookies file (Netscape format)</source>
        <translation>Un fichier de cookies (format Netscape)</translation>
    </message>
    <message>
        <source>The cookies of a browser</source>
        <translation>Les cookies d&apos;un navigateur</translation>
    </message>
    <message>
        <source>Cookies file</source>
        <translation>Fichier de cookies</translation>
    </message>
    <message>
        <source>Browse…</source>
        <translation>Parcourir…</translation>
    </message>
    <message>
        <source>the default profile</source>
        <translation>le profil par défaut</translation>
    </message>
    <message>
        <source>Browser:</source>
        <translation>Navigateur&#xa0;:</translation>
    </message>
    <message>
        <source>Profile:</source>
        <translation>Profil&#xa0;:</translation>
    </message>
    <message>
        <source>On Windows, Firefox is the reliable choice: Chrome and Edge lock their cookies while they run.</source>
        <translation>Sous Windows, Firefox est le choix sûr&#xa0;: Chrome et Edge verrouillent leurs cookies tant qu&apos;ils sont ouverts.</translation>
    </message>
    <message>
        <source>Choose the cookies file</source>
        <translation>Choisir le fichier de cookies</translation>
    </message>
    <message>
        <source>Browser</source>
        <translation>Navigateur</translation>
    </message>
    <message>
        <source>Browser profile</source>
        <translation>Profil du navigateur</translation>
    </message>
</context>
<context>
    <name>CustomDialog</name>
    <message>
        <source>Show Details...</source>
        <translation>Afficher les détails...</translation>
    </message>
    <message>
        <source>Hide Details...</source>
        <translation>Masquer les détails...</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Détails</translation>
    </message>
</context>
<context>
    <name>DownloadListModel</name>
    <message>
        <source>Title</source>
        <translation>Titre</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Progression</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Dossier</translation>
    </message>
</context>
<context>
    <name>DownloadQueue</name>
    <message>
        <source>%1 downloading · %2 queued · %3 done · %4 failed</source>
        <translation>%1 en téléchargement · %2 en attente · %3 terminés · %4 en échec</translation>
    </message>
    <message>
        <source> · %1 paused</source>
        <translation> · %1 en pause</translation>
    </message>
    <message>
        <source> · %1 cancelled</source>
        <translation> · %1 annulés</translation>
    </message>
    <message>
        <source>1 download finished</source>
        <translation>1 téléchargement terminé</translation>
    </message>
    <message>
        <source>%1 downloads finished</source>
        <translation>%1 téléchargements terminés</translation>
    </message>
    <message>
        <source>, %1 failed</source>
        <translation>, %1 en échec</translation>
    </message>
    <message>
        <source>, %1 cancelled</source>
        <translation>, %1 annulés</translation>
    </message>
</context>
<context>
    <name>DownloadThread</name>
    <message>
        <source>yt-dlp reported success, but no finished file is in the download folder.</source>
        <translation>yt-dlp a signalé un succès, mais aucun fichier terminé ne se trouve dans le dossier de téléchargement.</translation>
    </message>
    <message>
        <source>The download stopped with an unexpected error.</source>
        <translation>Le téléchargement s&apos;est arrêté sur une erreur inattendue.</translation>
    </message>
</context>
<context>
    <name>DownloadsView</name>
    <message>
        <source>Downloads</source>
        <translation>Téléchargements</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Reprendre</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Réessayer</translation>
    </message>
    <message>
        <source>Move to top</source>
        <translation>Placer en tête</translation>
    </message>
    <message>
        <source>Move to bottom</source>
        <translation>Placer en fin</translation>
    </message>
    <message>
        <source>Open file</source>
        <translation>Ouvrir le fichier</translation>
    </message>
    <message>
        <source>Show in folder</source>
        <translation>Afficher dans le dossier</translation>
    </message>
    <message>
        <source>Remove from list</source>
        <translation>Retirer de la liste</translation>
    </message>
    <message>
        <source>Pause All</source>
        <translation>Tout mettre en pause</translation>
    </message>
    <message>
        <source>Resume All</source>
        <translation>Tout reprendre</translation>
    </message>
    <message>
        <source>At once:</source>
        <translation>En même temps&#xa0;:</translation>
    </message>
    <message>
        <source>How many videos download at the same time.</source>
        <translation>Combien de vidéos sont téléchargées en même temps.</translation>
    </message>
    <message>
        <source>Wait between videos:</source>
        <translation>Attente entre les vidéos&#xa0;:</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Automatique</translation>
    </message>
    <message>
        <source>Always</source>
        <translation>Toujours</translation>
    </message>
    <message>
        <source>No wait</source>
        <translation>Sans attente</translation>
    </message>
    <message>
        <source>YouTube limits how many videos one computer may fetch in an hour. Waiting 10 to 20 seconds between videos, as yt-dlp&apos;s own &quot;sleep&quot; preset does, gets a whole channel through. Automatic waits only when more than 5 videos are queued.</source>
        <translation>YouTube limite le nombre de vidéos qu&apos;un ordinateur peut récupérer en une heure. Attendre 10 à 20 secondes entre les vidéos, comme le fait le préréglage «&#xa0;sleep&#xa0;» de yt-dlp, permet de récupérer une chaîne entière. «&#xa0;Automatique&#xa0;» n&apos;attend que si plus de 5 vidéos sont en attente.</translation>
    </message>
    <message>
        <source>Keep both</source>
        <translation>Garder les deux</translation>
    </message>
    <message>
        <source>Downloads at once</source>
        <translation>Téléchargements simultanés</translation>
    </message>
    <message>
        <source>Wait between videos</source>
        <translation>Attente entre les vidéos</translation>
    </message>
    <message>
        <source>Pauses every download; each keeps what it has</source>
        <translation>Met en pause chaque téléchargement&#xa0;; chacun garde ce qu’il a</translation>
    </message>
    <message>
        <source>Resumes every paused download</source>
        <translation>Reprend chaque téléchargement en pause</translation>
    </message>
    <message>
        <source>Every download of this run, in the order they start. The Menu key opens the steps for the selected downloads.</source>
        <translation>Chaque téléchargement de cette session, dans l’ordre de leur démarrage. La touche Menu ouvre les actions pour les téléchargements sélectionnés.</translation>
    </message>
</context>
<context>
    <name>EngineOptions</name>
    <message>
        <source>The site&apos;s own format, as it is sent: nothing is converted.</source>
        <translation>Le format propre au site, tel qu&apos;il est envoyé&#xa0;: rien n&apos;est converti.</translation>
    </message>
    <message>
        <source>MP4: the site&apos;s streams copied as they are; plays almost everywhere.</source>
        <translation>MP4&#xa0;: les flux du site copiés tels quels&#xa0;; se lit presque partout.</translation>
    </message>
    <message>
        <source>Matroska: every stream copied as it is, whatever its codec.</source>
        <translation>Matroska&#xa0;: chaque flux copié tel quel, quel que soit son codec.</translation>
    </message>
    <message>
        <source>WebM: VP9 or AV1 with Opus copied as they are; other streams are re-encoded.</source>
        <translation>WebM&#xa0;: VP9 ou AV1 avec Opus copiés tels quels&#xa0;; les autres flux sont réencodés.</translation>
    </message>
    <message>
        <source>AVI: re-encoded to MPEG-4 Part 2 (Xvid) video with MP3 sound, for older players; slower, and larger files.</source>
        <translation>AVI&#xa0;: réencodé en vidéo MPEG-4 Part 2 (Xvid) avec son MP3, pour les lecteurs anciens&#xa0;; plus lent, et fichiers plus gros.</translation>
    </message>
    <message>
        <source>3GP: H.264 with AAC copied for phones; other streams are re-encoded.</source>
        <translation>3GP&#xa0;: H.264 avec AAC copiés pour les téléphones&#xa0;; les autres flux sont réencodés.</translation>
    </message>
    <message>
        <source>%1: H.264 with AAC copied as they are; other streams are re-encoded.</source>
        <extracomment>%1 is the container&apos;s name, such as MOV or FLV.</extracomment>
        <translation>%1&#xa0;: H.264 avec AAC copiés tels quels&#xa0;; les autres flux sont réencodés.</translation>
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
        <translation>Sous-titres&#xa0;:</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Aucun</translation>
    </message>
    <message>
        <source>Beside the video (.srt)</source>
        <translation>À côté de la vidéo (.srt)</translation>
    </message>
    <message>
        <source>Embedded in the video</source>
        <translation>Intégrés à la vidéo</translation>
    </message>
    <message>
        <source>Subtitles as .srt files beside the video, or as tracks inside it.</source>
        <translation>Sous-titres en fichiers .srt à côté de la vidéo, ou en pistes à l’intérieur.</translation>
    </message>
    <message>
        <source>Languages:</source>
        <translation>Langues&#xa0;:</translation>
    </message>
    <message>
        <source>en, de</source>
        <translation>en, fr</translation>
    </message>
    <message>
        <source>Language codes separated by commas, or &quot;all&quot;. Empty means all.</source>
        <translation>Codes de langue séparés par des virgules, ou «&#xa0;all&#xa0;». Vide signifie toutes.</translation>
    </message>
    <message>
        <source>Include automatic captions</source>
        <translation>Inclure les sous-titres automatiques</translation>
    </message>
    <message>
        <source>Captions made by the site&apos;s speech recognition.</source>
        <translation>Sous-titres produits par la reconnaissance vocale du site.</translation>
    </message>
    <message>
        <source>Metadata:</source>
        <translation>Métadonnées&#xa0;:</translation>
    </message>
    <message>
        <source>Embed metadata</source>
        <translation>Intégrer les métadonnées</translation>
    </message>
    <message>
        <source>Title, uploader, date and description written into the file.</source>
        <translation>Titre, chaîne, date et description écrits dans le fichier.</translation>
    </message>
    <message>
        <source>Thumbnail:</source>
        <translation>Miniature&#xa0;:</translation>
    </message>
    <message>
        <source>Embed thumbnail</source>
        <translation>Intégrer la miniature</translation>
    </message>
    <message>
        <source>The video&apos;s picture as the file&apos;s cover art.</source>
        <translation>L’image de la vidéo comme pochette du fichier.</translation>
    </message>
    <message>
        <source>Chapters:</source>
        <translation>Chapitres&#xa0;:</translation>
    </message>
    <message>
        <source>Keep chapters</source>
        <translation>Garder les chapitres</translation>
    </message>
    <message>
        <source>Chapter marks written into the file.</source>
        <translation>Marques de chapitre écrites dans le fichier.</translation>
    </message>
    <message>
        <source>Split into one file per chapter</source>
        <translation>Découper en un fichier par chapitre</translation>
    </message>
    <message>
        <source>One more file per chapter, beside the whole video.</source>
        <translation>Un fichier de plus par chapitre, à côté de la vidéo entière.</translation>
    </message>
    <message>
        <source>SponsorBlock:</source>
        <translation>SponsorBlock&#xa0;:</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Désactivé</translation>
    </message>
    <message>
        <source>Mark as chapters</source>
        <translation>Marquer comme chapitres</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Segments that viewers marked (sponsors, intros, ...), from SponsorBlock.</source>
        <translation>Segments marqués par les spectateurs (sponsors, intros…), selon SponsorBlock.</translation>
    </message>
    <message>
        <source>Categories:</source>
        <translation>Catégories&#xa0;:</translation>
    </message>
    <message>
        <source>File date:</source>
        <translation>Date du fichier&#xa0;:</translation>
    </message>
    <message>
        <source>As yt-dlp sets it</source>
        <translation>Comme yt-dlp la fixe</translation>
    </message>
    <message>
        <source>Download time</source>
        <translation>Heure du téléchargement</translation>
    </message>
    <message>
        <source>Upload date</source>
        <translation>Date de mise en ligne</translation>
    </message>
    <message>
        <source>The date the file shows: when it was downloaded, or when the video was uploaded.</source>
        <translation>La date qu’affiche le fichier&#xa0;: celle du téléchargement, ou celle de la mise en ligne de la vidéo.</translation>
    </message>
    <message>
        <source>Speed limit:</source>
        <translation>Limite de vitesse&#xa0;:</translation>
    </message>
    <message>
        <source>off</source>
        <translation>aucune</translation>
    </message>
    <message>
        <source>Bytes per second, such as 500K or 4.2M; empty for no limit.</source>
        <translation>Octets par seconde, par exemple 500K ou 4.2M&#xa0;; vide pour aucune limite.</translation>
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
        <translation>Autopromotion</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Aperçu</translation>
    </message>
    <message>
        <source>Filler</source>
        <translation>Remplissage</translation>
    </message>
    <message>
        <source>Interaction reminder</source>
        <translation>Rappel d’interaction</translation>
    </message>
    <message>
        <source>Non-music part</source>
        <translation>Partie non musicale</translation>
    </message>
    <message>
        <source>Hook</source>
        <translation>Accroche</translation>
    </message>
    <message>
        <source>Highlight</source>
        <translation>Moment fort</translation>
    </message>
    <message>
        <source>Chapter</source>
        <translation>Chapitre</translation>
    </message>
    <message>
        <source>Not with this yt-dlp: %1.</source>
        <translation>Pas avec ce yt-dlp&#xa0;: %1.</translation>
    </message>
    <message>
        <source>Speed limit: &quot;%1&quot; is not a speed; enter one such as 500K or 4.2M, or leave the field empty for no limit.</source>
        <translation>Limite de vitesse&#xa0;: «&#xa0;%1&#xa0;» n’est pas une vitesse&#xa0;; saisissez par exemple 500K ou 4.2M, ou laissez le champ vide pour aucune limite.</translation>
    </message>
    <message>
        <source>Extras error</source>
        <translation>Erreur des extras</translation>
    </message>
</context>
<context>
    <name>FailureCause</name>
    <message>
        <source>The video is private, has been removed, or is only for the channel&apos;s members.</source>
        <translation>La vidéo est privée, a été supprimée ou est réservée aux membres de la chaîne.</translation>
    </message>
    <message>
        <source>The site asks to sign in or to confirm that you are not a bot. yt-dlp can pass this check with your browser&apos;s cookies (its --cookies-from-browser option).</source>
        <translation>Le site demande de vous connecter ou de confirmer que vous n&apos;êtes pas un robot. yt-dlp peut passer ce contrôle avec les cookies de votre navigateur (son option --cookies-from-browser).</translation>
    </message>
    <message>
        <source>The site could not be reached. Check the internet connection.</source>
        <translation>Le site est injoignable. Vérifiez la connexion à Internet.</translation>
    </message>
    <message>
        <source>The site is limiting requests for now; try again later.</source>
        <translation>Le site limite les requêtes pour le moment&#xa0;; réessayez plus tard.</translation>
    </message>
    <message>
        <source>The site refused the download (HTTP 403 Forbidden).</source>
        <translation>Le site a refusé le téléchargement (HTTP 403 Forbidden).</translation>
    </message>
    <message>
        <source>The site had a server error; try again later.</source>
        <translation>Le site a eu une erreur de serveur&#xa0;; réessayez plus tard.</translation>
    </message>
    <message>
        <source>The file could not be written: the download folder may have been removed, or another program may be using the file.</source>
        <translation>Le fichier n&apos;a pas pu être écrit&#xa0;: le dossier de téléchargement a peut-être été supprimé, ou un autre programme utilise le fichier.</translation>
    </message>
    <message>
        <source>yt-dlp could not read the site&apos;s answer; it is probably out of date. Update yt-dlp and try again.</source>
        <translation>yt-dlp n&apos;a pas pu lire la réponse du site&#xa0;; il est probablement obsolète. Mettez yt-dlp à jour et réessayez.</translation>
    </message>
    <message>
        <source>yt-dlp stopped answering and was ended.</source>
        <translation>yt-dlp ne répondait plus et a été arrêté.</translation>
    </message>
    <message>
        <source>The URL is incorrect or unreachable.</source>
        <translation>L&apos;URL est incorrecte ou injoignable.</translation>
    </message>
    <message>
        <source>The video list could not be read.</source>
        <translation>La liste des vidéos n&apos;a pas pu être lue.</translation>
    </message>
    <message>
        <source>yt-dlp is not installed or could not be started.</source>
        <translation>yt-dlp n&apos;est pas installé ou n&apos;a pas pu être démarré.</translation>
    </message>
    <message>
        <source>FFmpeg is not installed; it is needed to extract the audio.</source>
        <translation>FFmpeg n&apos;est pas installé&#xa0;; il est nécessaire pour extraire le son.</translation>
    </message>
    <message>
        <source>The proxy could not be reached.</source>
        <translation>Le proxy n&apos;a pas pu être joint.</translation>
    </message>
    <message>
        <source>yt-dlp stopped unexpectedly.</source>
        <translation>yt-dlp s&apos;est arrêté de façon inattendue.</translation>
    </message>
    <message>
        <source>yt-dlp failed with exit status %1.</source>
        <translation>yt-dlp a échoué avec le code de sortie %1.</translation>
    </message>
</context>
<context>
    <name>FileActions</name>
    <message>
        <source>The file is not in the download folder any more.</source>
        <translation>Le fichier n&apos;est plus dans le dossier de téléchargement.</translation>
    </message>
    <message>
        <source>No program is set up to open %1.</source>
        <translation>Aucun programme n&apos;est configuré pour ouvrir %1.</translation>
    </message>
    <message>
        <source>No program is set up to show the folder %1.</source>
        <translation>Aucun programme n&apos;est configuré pour afficher le dossier %1.</translation>
    </message>
</context>
<context>
    <name>GetListThread</name>
    <message>
        <source>Please check your URL</source>
        <translation>Veuillez vérifier votre URL</translation>
    </message>
    <message>
        <source>The video list could not be read.</source>
        <translation>La liste des vidéos n&apos;a pas pu être lue.</translation>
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
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;URL d&apos;une vidéo, d&apos;une playlist ou d&apos;une chaîne YouTube&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>The address of a YouTube video, playlist or channel, or an 11-character video identifier</source>
        <translation>L&apos;adresse d&apos;une vidéo, d&apos;une playlist ou d&apos;une chaîne YouTube, ou l&apos;identifiant de 11 caractères d&apos;une vidéo</translation>
    </message>
    <message>
        <source>YouTube video, playlist or channel URL</source>
        <translation>URL d&apos;une vidéo, d&apos;une playlist ou d&apos;une chaîne YouTube</translation>
    </message>
    <message>
        <source>Fetch</source>
        <translation>Récupérer</translation>
    </message>
    <message>
        <source>Stop the fetch in progress</source>
        <translation>Arrêter la récupération en cours</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Arrêter</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Télécharger</translation>
    </message>
    <message>
        <source>Fetching the list</source>
        <translation>Récupération de la liste</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aide</translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>Ctrl+Q</source>
        <translation>Ctrl+Q</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>&amp;Paramètres</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Paramètres</translation>
    </message>
    <message>
        <source>Ctrl+S</source>
        <translation>Ctrl+S</translation>
    </message>
    <message>
        <source>Tools…</source>
        <translation>Outils…</translation>
    </message>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Tout sélectionner</translation>
    </message>
    <message>
        <source>Videos</source>
        <translation>Vidéos</translation>
    </message>
    <message>
        <source>Fetching</source>
        <translation>Récupération en cours</translation>
    </message>
    <message>
        <source>URL error</source>
        <translation>Erreur d&apos;URL</translation>
    </message>
    <message>
        <source>Please check your URL</source>
        <translation>Veuillez vérifier votre URL</translation>
    </message>
    <message>
        <source>Fetch stopped.</source>
        <translation>Récupération arrêtée.</translation>
    </message>
    <message>
        <source>Listing stopped after %1 videos</source>
        <translation>Liste arrêtée après %1 vidéos</translation>
    </message>
    <message>
        <source>; %1 unavailable video left out</source>
        <translation>&#xa0;; %1 vidéo indisponible ignorée</translation>
    </message>
    <message>
        <source>; %1 unavailable videos left out</source>
        <translation>&#xa0;; %1 vidéos indisponibles ignorées</translation>
    </message>
    <message>
        <source>Listing…</source>
        <translation>Liste en cours…</translation>
    </message>
    <message>
        <source>Listing… %1 videos</source>
        <translation>Liste en cours… %1 vidéos</translation>
    </message>
    <message>
        <source>%1 unavailable video left out</source>
        <translation>%1 vidéo indisponible ignorée</translation>
    </message>
    <message>
        <source>%1 unavailable videos left out</source>
        <translation>%1 vidéos indisponibles ignorées</translation>
    </message>
    <message>
        <source>No videos found at this address.</source>
        <translation>Aucune vidéo trouvée à cette adresse.</translation>
    </message>
    <message>
        <source>No new videos in %1.</source>
        <translation>Aucune nouvelle vidéo dans %1.</translation>
    </message>
    <message>
        <source>1 new video in %1.</source>
        <translation>1 nouvelle vidéo dans %1.</translation>
    </message>
    <message>
        <source>%1 new videos in %2.</source>
        <translation>%1 nouvelles vidéos dans %2.</translation>
    </message>
    <message>
        <source> A playlist&apos;s order is not known, so it was listed whole.</source>
        <translation> L&apos;ordre d&apos;une playlist n&apos;est pas connu, elle a donc été listée en entier.</translation>
    </message>
    <message>
        <source>Downloads</source>
        <translation>Téléchargements</translation>
    </message>
    <message>
        <source>Downloads (%1)</source>
        <translation>Téléchargements (%1)</translation>
    </message>
    <message>
        <source>&amp;Cookies…</source>
        <translation>&amp;Cookies…</translation>
    </message>
    <message>
        <source>Sources</source>
        <translation>Sources</translation>
    </message>
    <message>
        <source>YouTube is limiting the downloads of this computer for a while. The queue waits and goes on by itself in %1; no video is marked failed for it.</source>
        <translation>YouTube limite pour un moment les téléchargements de cet ordinateur. La file attend et reprendra d&apos;elle-même dans %1&#xa0;; aucune vidéo n&apos;est marquée en échec pour autant.</translation>
    </message>
    <message>
        <source>YouTube asks to sign in (&quot;%1&quot;). Give yt-dlp the cookies of a browser in which you are signed in to YouTube, then resume the queue.</source>
        <translation>YouTube demande de vous connecter («&#xa0;%1&#xa0;»). Donnez à yt-dlp les cookies d&apos;un navigateur dans lequel vous êtes connecté à YouTube, puis reprenez la file.</translation>
    </message>
    <message>
        <source>Cookies…</source>
        <translation>Cookies…</translation>
    </message>
    <message>
        <source>Resume Now</source>
        <translation>Reprendre maintenant</translation>
    </message>
    <message>
        <source>1 download was not finished.</source>
        <translation>1 téléchargement n&apos;a pas été terminé.</translation>
    </message>
    <message>
        <source>%1 downloads were not finished.</source>
        <translation>%1 téléchargements n&apos;ont pas été terminés.</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Reprendre</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Plus tard</translation>
    </message>
    <message>
        <source>The unfinished downloads wait in the Downloads tab.</source>
        <translation>Les téléchargements inachevés attendent dans l&apos;onglet «&#xa0;Téléchargements&#xa0;».</translation>
    </message>
    <message>
        <source>Forget</source>
        <translation>Oublier</translation>
    </message>
    <message>
        <source>Missing programs</source>
        <translation>Programmes manquants</translation>
    </message>
    <message>
        <source>Missing program</source>
        <translation>Programme manquant</translation>
    </message>
    <message>
        <source>Hide this notice</source>
        <translation>Masquer cet avis</translation>
    </message>
    <message>
        <source>Settings saved.</source>
        <translation>Paramètres enregistrés.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Réessayer</translation>
    </message>
    <message>
        <source>Download Again</source>
        <translation>Télécharger à nouveau</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Open file</source>
        <translation>Ouvrir le fichier</translation>
    </message>
    <message>
        <source>Show in folder</source>
        <translation>Afficher dans le dossier</translation>
    </message>
    <message>
        <source>Looking for yt-dlp, the JavaScript runtime and FFmpeg…</source>
        <translation>Recherche de yt-dlp, de l&apos;environnement JavaScript et de FFmpeg…</translation>
    </message>
    <message>
        <source>Keep both</source>
        <translation>Garder les deux</translation>
    </message>
    <message>
        <source>Link</source>
        <translation>Lien</translation>
    </message>
    <message>
        <source>Go to &amp;Address</source>
        <translation>Aller à l’&amp;adresse</translation>
    </message>
    <message>
        <source>Download the ticked videos (Ctrl+D)</source>
        <translation>Télécharger les vidéos cochées (Ctrl+D)</translation>
    </message>
    <message>
        <source>Stop the fetch in progress (Esc)</source>
        <translation>Arrêter la récupération en cours (Échap)</translation>
    </message>
    <message>
        <source>List the videos at the address (Enter)</source>
        <translation>Lister les vidéos à l’adresse (Entrée)</translation>
    </message>
    <message>
        <source>The videos found at the address. Space ticks or unticks the selected rows; the Menu key opens the steps for them.</source>
        <translation>Les vidéos trouvées à l’adresse. Espace coche ou décoche les lignes sélectionnées&#xa0;; la touche Menu ouvre leurs actions.</translation>
    </message>
    <message>
        <source>Lists the videos at the address</source>
        <translation>Liste les vidéos à l’adresse</translation>
    </message>
    <message>
        <source>Stops the fetch in progress</source>
        <translation>Arrête la récupération en cours</translation>
    </message>
    <message>
        <source>Downloads the ticked videos</source>
        <translation>Télécharge les vidéos cochées</translation>
    </message>
    <message>
        <source>Ticks every video not downloaded yet</source>
        <translation>Coche chaque vidéo pas encore téléchargée</translation>
    </message>
    <message>
        <source>Lists</source>
        <translation>Listes</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>État</translation>
    </message>
    <message>
        <source>Downloads are running. Quit and stop them?</source>
        <translation>Des téléchargements sont en cours. Quitter et les arrêter&#xa0;?</translation>
    </message>
    <message>
        <source>What is downloaded so far is kept, and the downloads go on from there next time.</source>
        <translation>Ce qui est déjà téléchargé est gardé, et les téléchargements reprendront de là la prochaine fois.</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Don&apos;t ask again</source>
        <translation>Ne plus demander</translation>
    </message>
</context>
<context>
    <name>MediaEngine</name>
    <message>
        <source>A different file already has the name %1; it was left as it is. &quot;Keep both&quot; in the row&apos;s menu saves the download beside it under a numbered name.</source>
        <translation>Un autre fichier porte déjà le nom %1&#xa0;; il a été laissé tel quel. «&#xa0;Garder les deux&#xa0;» dans le menu de la ligne enregistre le téléchargement à côté, sous un nom numéroté.</translation>
    </message>
    <message>
        <source>The finished file could not be renamed to %1: %2</source>
        <translation>Le fichier terminé n&apos;a pas pu être renommé en %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>The finished download is no longer in the unfinished folder.</source>
        <translation>Le téléchargement terminé n&apos;est plus dans le dossier des téléchargements inachevés.</translation>
    </message>
    <message>
        <source>Every numbered name of %1 is taken.</source>
        <translation>Tous les noms numérotés de %1 sont déjà pris.</translation>
    </message>
    <message>
        <source>The source&apos;s audio (%1, %2 kb/s) was copied as it is: re-encoding it at %3 kbps would add nothing.</source>
        <translation>Le son de la source (%1, %2 kb/s) a été copié tel quel&#xa0;: le réencoder à %3 kbit/s n&apos;apporterait rien.</translation>
    </message>
    <message>
        <source>No cookies file was chosen.</source>
        <translation>Aucun fichier de cookies n&apos;a été choisi.</translation>
    </message>
    <message>
        <source>yt-dlp cannot read the cookies of &quot;%1&quot;.</source>
        <translation>yt-dlp ne peut pas lire les cookies de «&#xa0;%1&#xa0;».</translation>
    </message>
    <message>
        <source>The browser profile &quot;%1&quot; cannot be passed to yt-dlp.</source>
        <translation>Le profil de navigateur «&#xa0;%1&#xa0;» ne peut pas être transmis à yt-dlp.</translation>
    </message>
    <message>
        <source>FFmpeg could not convert the video to %1.</source>
        <translation>FFmpeg n&apos;a pas pu convertir la vidéo en %1.</translation>
    </message>
    <message>
        <source>The converted file could not be renamed: %1</source>
        <translation>Le fichier converti n&apos;a pas pu être renommé&#xa0;: %1</translation>
    </message>
    <message>
        <source>FFmpeg could not convert the audio to %1 kbps.</source>
        <translation>FFmpeg n&apos;a pas pu convertir le son en %1 kbit/s.</translation>
    </message>
    <message>
        <source>The title holds a NUL character, which no file name can hold.</source>
        <translation>Le titre contient un caractère NUL, qu&apos;aucun nom de fichier ne peut contenir.</translation>
    </message>
    <message>
        <source>The link or a setting holds a NUL character, which yt-dlp cannot be given.</source>
        <translation>Le lien ou un paramètre contient un caractère NUL, qui ne peut pas être transmis à yt-dlp.</translation>
    </message>
    <message>
        <source>The download folder %1 cannot be created.</source>
        <translation>Le dossier de téléchargement %1 ne peut pas être créé.</translation>
    </message>
</context>
<context>
    <name>NoticeBar</name>
    <message>
        <source>Hide this notice</source>
        <translation>Masquer cet avis</translation>
    </message>
</context>
<context>
    <name>ProgressText</name>
    <message>
        <source>%1 left</source>
        <translation>encore %1</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>Settings</source>
        <translation>Paramètres</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Preferred video quality:</source>
        <translation>Qualité vidéo préférée&#xa0;:</translation>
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
        <translation>Meilleure disponible</translation>
    </message>
    <message>
        <source>Preferred video format:</source>
        <translation>Format vidéo préféré&#xa0;:</translation>
    </message>
    <message>
        <source>Any</source>
        <translation>Indifférent</translation>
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
        <translation>Qualité audio préférée&#xa0;:</translation>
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
        <translation>Format audio préféré&#xa0;:</translation>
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
        <translation>SOCKS / proxy&#xa0;:</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Aucun</translation>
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
        <translation>Serveur&#xa0;:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Port&#xa0;:</translation>
    </message>
    <message>
        <source>Save downloads to:</source>
        <translation>Enregistrer les téléchargements dans&#xa0;:</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Parcourir</translation>
    </message>
    <message>
        <source>Only the associated audio tracks</source>
        <translation>Seulement les pistes audio associées</translation>
    </message>
    <message>
        <source>(Entire videos may be downloaded, then</source>
        <translation>(Des vidéos entières peuvent être téléchargées,</translation>
    </message>
    <message>
        <source>audio would be extracted and the videos</source>
        <translation>puis l&apos;audio en est extrait et les vidéos</translation>
    </message>
    <message>
        <source>will be deleted.)</source>
        <translation>sont supprimées.)</translation>
    </message>
</context>
<context>
    <name>SettingsDialog</name>
    <message>
        <source>Select Directory</source>
        <translation>Choisir un dossier</translation>
    </message>
    <message>
        <source>Save downloads to: the folder &quot;%1&quot; cannot be created or written to. Choose another folder.</source>
        <translation>Enregistrer les téléchargements dans&#xa0;: le dossier «&#xa0;%1&#xa0;» ne peut être ni créé ni écrit. Choisissez un autre dossier.</translation>
    </message>
    <message>
        <source>Server: a proxy of type %1 needs a server. Enter one, or choose &quot;%2&quot;.</source>
        <translation>Serveur&#xa0;: un proxy de type %1 a besoin d&apos;un serveur. Saisissez-en un, ou choisissez «&#xa0;%2&#xa0;».</translation>
    </message>
    <message>
        <source>Server: &quot;%1&quot; holds a space; a server name or address has none.</source>
        <translation>Serveur&#xa0;: «&#xa0;%1&#xa0;» contient une espace&#xa0;; un nom ou une adresse de serveur n&apos;en a pas.</translation>
    </message>
    <message>
        <source>Port: &quot;%1&quot; is not a port; enter a number from 1 to 65535.</source>
        <translation>Port&#xa0;: «&#xa0;%1&#xa0;» n&apos;est pas un port&#xa0;; saisissez un nombre de 1 à 65535.</translation>
    </message>
    <message>
        <source>Settings error</source>
        <translation>Erreur de paramètres</translation>
    </message>
    <message>
        <source>The settings could not be saved to %1: %2</source>
        <translation>Les paramètres n&apos;ont pas pu être enregistrés dans %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>Extras…</source>
        <translation>Extras…</translation>
    </message>
    <message>
        <source>Subtitles, metadata, thumbnail, chapters, SponsorBlock, file date and speed limit</source>
        <translation>Sous-titres, métadonnées, miniature, chapitres, SponsorBlock, date du fichier et limite de vitesse</translation>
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
        <translation>Kestrune comprend ces adresses YouTube&#xa0;:
- une vidéo&#xa0;: %1/watch?v=…, %2/…, %1/shorts/…, %1/live/…, ou son identifiant de 11 caractères
- une playlist&#xa0;: %1/playlist?list=…
- une chaîne&#xa0;: %1/@name, %1/channel/UC…, %1/c/name ou %1/user/name</translation>
    </message>
</context>
<context>
    <name>SourceListModel</name>
    <message>
        <source>Source</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>Videos</source>
        <translation>Vidéos</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Nouvelles</translation>
    </message>
    <message>
        <source>Last listed</source>
        <translation>Dernière liste</translation>
    </message>
</context>
<context>
    <name>SourcesView</name>
    <message>
        <source>Sources</source>
        <translation>Sources</translation>
    </message>
    <message>
        <source>Check for New Videos</source>
        <translation>Chercher de nouvelles vidéos</translation>
    </message>
    <message>
        <source>Lists only the videos the selected sources have added since they were last listed, and ticks them.</source>
        <translation>Ne liste que les vidéos ajoutées par les sources choisies depuis leur dernière liste, et les coche.</translation>
    </message>
    <message>
        <source>Check All</source>
        <translation>Tout vérifier</translation>
    </message>
    <message>
        <source>Download new videos at once</source>
        <translation>Télécharger aussitôt les nouvelles vidéos</translation>
    </message>
    <message>
        <source>Check all every</source>
        <translation>Tout vérifier toutes les</translation>
    </message>
    <message>
        <source> h</source>
        <translation> h</translation>
    </message>
    <message>
        <source>never</source>
        <translation>jamais</translation>
    </message>
    <message>
        <source>Hours between automatic checks</source>
        <translation>Heures entre les vérifications automatiques</translation>
    </message>
    <message>
        <source>While Kestrune runs, every source is checked this often.</source>
        <translation>Tant que Kestrune tourne, chaque source est vérifiée à cet intervalle.</translation>
    </message>
    <message>
        <source>Fetch All Videos</source>
        <translation>Récupérer toutes les vidéos</translation>
    </message>
    <message>
        <source>Forget</source>
        <translation>Oublier</translation>
    </message>
    <message>
        <source>The channels and playlists fetched before. Enter fetches all videos of one; the Menu key opens the steps for the selected ones.</source>
        <translation>Les chaînes et playlists récupérées auparavant. Entrée récupère toutes les vidéos de l’une d’elles&#xa0;; la touche Menu ouvre les actions pour celles sélectionnées.</translation>
    </message>
</context>
<context>
    <name>ToolInventory</name>
    <message>
        <source>%1: not used by this yt-dlp (needs yt-dlp %2 or newer)</source>
        <translation>%1&#xa0;: non utilisé par ce yt-dlp (il faut yt-dlp %2 ou plus récent)</translation>
    </message>
    <message>
        <source>%1: did not say which version it is</source>
        <translation>%1&#xa0;: n&apos;a pas indiqué sa version</translation>
    </message>
    <message>
        <source>%1: too old for this yt-dlp (needs %2)</source>
        <translation>%1&#xa0;: trop ancien pour ce yt-dlp (il faut %2)</translation>
    </message>
    <message>
        <source>%1: a version that cannot be read</source>
        <translation>%1&#xa0;: une version illisible</translation>
    </message>
    <message>
        <source>yt-dlp was not found.</source>
        <translation>yt-dlp est introuvable.</translation>
    </message>
    <message>
        <source>yt-dlp at %1 does not run.</source>
        <translation>yt-dlp à l&apos;emplacement %1 ne s&apos;exécute pas.</translation>
    </message>
    <message>
        <source>yt-dlp %1 is out of date: a newer yt-dlp (%2) is available.</source>
        <translation>yt-dlp %1 est obsolète&#xa0;: un yt-dlp plus récent (%2) est disponible.</translation>
    </message>
    <message>
        <source>yt-dlp %1 is %2 days old; the site has most likely changed since.</source>
        <translation>yt-dlp %1 date de %2 jours&#xa0;; le site a très probablement changé depuis.</translation>
    </message>
    <message>
        <source>The JavaScript runtime cannot be used (%1)</source>
        <translation>L&apos;environnement JavaScript ne peut pas être utilisé (%1)</translation>
    </message>
    <message>
        <source>The JavaScript runtime %1 %2 is too old for this yt-dlp (needs %3)</source>
        <translation>L&apos;environnement JavaScript %1 %2 est trop ancien pour ce yt-dlp (il faut %3)</translation>
    </message>
    <message>
        <source>No usable JavaScript runtime was found, which yt-dlp needs for YouTube (Deno, or Node.js %1 or newer).</source>
        <translation>Aucun environnement JavaScript utilisable n&apos;a été trouvé, alors que yt-dlp en a besoin pour YouTube (Deno, ou Node.js %1 ou plus récent).</translation>
    </message>
    <message>
        <source>%1, so YouTube will most likely not work.</source>
        <translation>%1, donc YouTube ne fonctionnera très probablement pas.</translation>
    </message>
    <message>
        <source>yt-dlp was not found, so no video can be listed or downloaded.</source>
        <translation>yt-dlp est introuvable, donc aucune vidéo ne peut être listée ni téléchargée.</translation>
    </message>
    <message>
        <source>yt-dlp at %1 does not run, so no video can be listed or downloaded.</source>
        <translation>yt-dlp à l&apos;emplacement %1 ne s&apos;exécute pas, donc aucune vidéo ne peut être listée ni téléchargée.</translation>
    </message>
    <message>
        <source>Install…</source>
        <translation>Installer…</translation>
    </message>
    <message>
        <source>yt-dlp %1 is out of date and no JavaScript runtime was found, so YouTube will most likely not work.</source>
        <translation>yt-dlp %1 est obsolète et aucun environnement JavaScript n&apos;a été trouvé, donc YouTube ne fonctionnera très probablement pas.</translation>
    </message>
    <message>
        <source>Update…</source>
        <translation>Mettre à jour…</translation>
    </message>
    <message>
        <source>yt-dlp %1 is more than 90 days old, so YouTube has most likely changed since.</source>
        <translation>yt-dlp %1 date de plus de 90 jours, donc YouTube a très probablement changé depuis.</translation>
    </message>
    <message>
        <source>yt-dlp %1 is out of date, which is the likely cause; update it in the Tools dialog.</source>
        <translation>yt-dlp %1 est obsolète, ce qui en est la cause probable&#xa0;; mettez-le à jour dans la fenêtre «&#xa0;Outils&#xa0;».</translation>
    </message>
    <message>
        <source>No JavaScript runtime was found, which is the likely cause; install one in the Tools dialog.</source>
        <translation>Aucun environnement JavaScript n&apos;a été trouvé, ce qui en est la cause probable&#xa0;; installez-en un dans la fenêtre «&#xa0;Outils&#xa0;».</translation>
    </message>
    <message>
        <source>%1, which is the likely cause; install Deno in the Tools dialog.</source>
        <translation>%1, ce qui en est la cause probable&#xa0;; installez Deno dans la fenêtre «&#xa0;Outils&#xa0;».</translation>
    </message>
    <message>
        <source>No JavaScript runtime was found; yt-dlp needs one (Deno, or Node.js %1 or newer) to read YouTube&apos;s pages.</source>
        <translation>Aucun environnement JavaScript n&apos;a été trouvé&#xa0;; yt-dlp en a besoin d&apos;un (Deno, ou Node.js %1 ou plus récent) pour lire les pages de YouTube.</translation>
    </message>
    <message>
        <source>FFmpeg was not found.</source>
        <translation>FFmpeg est introuvable.</translation>
    </message>
    <message>
        <source>FFmpeg at %1 does not run.</source>
        <translation>FFmpeg à l&apos;emplacement %1 ne s&apos;exécute pas.</translation>
    </message>
</context>
<context>
    <name>ToolsDialog</name>
    <message>
        <source>not found</source>
        <translation>introuvable</translation>
    </message>
    <message>
        <source>unknown version</source>
        <translation>version inconnue</translation>
    </message>
    <message>
        <source>JavaScript runtime</source>
        <translation>Environnement JavaScript</translation>
    </message>
    <message>
        <source>%1: not found</source>
        <translation>%1&#xa0;: introuvable</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>Outils</translation>
    </message>
    <message>
        <source>Kestrune downloads with yt-dlp, which needs a JavaScript runtime (Deno) for YouTube and FFmpeg to extract audio. Install or update yt-dlp and Deno here from their official releases; each download is checked against the release&apos;s SHA-256 checksum.</source>
        <translation>Kestrune télécharge avec yt-dlp, qui a besoin d&apos;un environnement JavaScript (Deno) pour YouTube et de FFmpeg pour extraire l&apos;audio. Installez ou mettez à jour yt-dlp et Deno ici depuis leurs versions officielles&#xa0;; chaque téléchargement est vérifié avec la somme SHA-256 de la version.</translation>
    </message>
    <message>
        <source>Tool</source>
        <translation>Outil</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Chemin</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>%1 is installed in %2.</source>
        <translation>%1 est installé dans %2.</translation>
    </message>
    <message>
        <source>looking…</source>
        <translation>recherche…</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Mettre à jour</translation>
    </message>
    <message>
        <source>Install Deno</source>
        <translation>Installer Deno</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>Installer</translation>
    </message>
    <message>
        <source>Installation progress</source>
        <translation>Progression de l’installation</translation>
    </message>
    <message>
        <source>Cancels the installation</source>
        <translation>Annule l’installation</translation>
    </message>
</context>
<context>
    <name>VideoSource</name>
    <message>
        <source>The URL is incorrect or unreachable.</source>
        <translation>L&apos;URL est incorrecte ou injoignable.</translation>
    </message>
</context>
<context>
    <name>VideoTableModel</name>
    <message>
        <source>Complete</source>
        <translation>Terminé</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Échec</translation>
    </message>
    <message>
        <source>Queued</source>
        <translation>En attente</translation>
    </message>
    <message>
        <source>Starting</source>
        <translation>Démarrage</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Annulé</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>En pause</translation>
    </message>
    <message>
        <source>Download?</source>
        <translation>Télécharger&#xa0;?</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titre</translation>
    </message>
    <message>
        <source>Link</source>
        <translation>Lien</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Progression</translation>
    </message>
    <message>
        <source>The file is in the download folder.</source>
        <translation>Le fichier est dans le dossier de téléchargement.</translation>
    </message>
    <message>
        <source>Downloaded before: the folder&apos;s archive.txt lists this video, though no file has its name now.</source>
        <translation>Déjà téléchargée&#xa0;: le fichier archive.txt du dossier mentionne cette vidéo, bien qu&apos;aucun fichier ne porte son nom aujourd&apos;hui.</translation>
    </message>
</context>
<context>
    <name>kestrune</name>
    <message>
        <source>downloading, %1 %</source>
        <translation>téléchargement, %1&#xa0;%</translation>
    </message>
    <message>
        <source>Failed: %1</source>
        <translation>Échec&#xa0;: %1</translation>
    </message>
</context>
<context>
    <name>kestrune::DownloadManager</name>
    <message>
        <source>rate limited, resuming in %1</source>
        <translation>limité, reprise dans %1</translation>
    </message>
    <message>
        <source>waiting for sign-in</source>
        <translation>attente de connexion</translation>
    </message>
    <message>
        <source>next in %1</source>
        <translation>suivant dans %1</translation>
    </message>
    <message>
        <source>Retrying in %1</source>
        <translation>Nouvel essai dans %1</translation>
    </message>
    <message>
        <source>Waiting: rate limited</source>
        <translation>Attente&#xa0;: limité</translation>
    </message>
    <message>
        <source>Waiting: sign-in needed</source>
        <translation>Attente&#xa0;: connexion requise</translation>
    </message>
</context>
<context>
    <name>kestrune::LibraryStore</name>
    <message>
        <source>a write was refused</source>
        <translation>une écriture a été refusée</translation>
    </message>
    <message>
        <source>the library cannot be opened</source>
        <translation>la bibliothèque ne peut pas être ouverte</translation>
    </message>
    <message>
        <source>The library folder %1 cannot be made.</source>
        <translation>Le dossier de la bibliothèque, %1, ne peut pas être créé.</translation>
    </message>
    <message>
        <source>Another Kestrune is running and uses the library; this window keeps nothing after it closes.</source>
        <translation>Un autre Kestrune est ouvert et utilise la bibliothèque&#xa0;; cette fenêtre ne conserve rien après sa fermeture.</translation>
    </message>
    <message>
        <source>The library %1 cannot be opened.</source>
        <translation>La bibliothèque %1 ne peut pas être ouverte.</translation>
    </message>
    <message>
        <source>The library %1 cannot be read: %2</source>
        <translation>La bibliothèque %1 ne peut pas être lue&#xa0;: %2</translation>
    </message>
    <message>
        <source>The library could not be read (%1). It was moved aside as %2, and a new one was started.</source>
        <translation>La bibliothèque n&apos;a pas pu être lue (%1). Elle a été mise de côté sous le nom %2, et une nouvelle a été créée.</translation>
    </message>
    <message>
        <source>unknown error</source>
        <translation>erreur inconnue</translation>
    </message>
    <message>
        <source>The library cannot be read: %1</source>
        <translation>La bibliothèque ne peut pas être lue&#xa0;: %1</translation>
    </message>
    <message>
        <source>The library was written by a newer Kestrune; it is left as it is, and this window keeps nothing after it closes.</source>
        <translation>La bibliothèque a été écrite par un Kestrune plus récent&#xa0;; elle est laissée telle quelle, et cette fenêtre ne conserve rien après sa fermeture.</translation>
    </message>
    <message>
        <source>The library %1 cannot be written: %2</source>
        <translation>La bibliothèque %1 ne peut pas être écrite&#xa0;: %2</translation>
    </message>
    <message>
        <source>The library could not be saved (%1). Downloads go on, but what changed since may be forgotten when Kestrune closes.</source>
        <translation>La bibliothèque n&apos;a pas pu être enregistrée (%1). Les téléchargements continuent, mais ce qui a changé depuis risque d&apos;être oublié à la fermeture de Kestrune.</translation>
    </message>
</context>
<context>
    <name>kestrune::SingleInstance</name>
    <message>
        <source>The folder %1 cannot be made.</source>
        <translation>Le dossier %1 ne peut pas être créé.</translation>
    </message>
    <message>
        <source>Another Kestrune runs with these settings but does not answer. Close it, or end it in the system&apos;s task list, and start Kestrune again.</source>
        <translation>Un autre Kestrune fonctionne avec ces paramètres mais ne répond pas. Fermez-le, ou arrêtez-le dans la liste des tâches du système, puis relancez Kestrune.</translation>
    </message>
</context>
<context>
    <name>kestrune::ToolInstaller</name>
    <message>
        <source>unreadable archive</source>
        <translation>archive illisible</translation>
    </message>
    <message>
        <source>The disk is full: %1 could not be written.</source>
        <translation>Le disque est plein&#xa0;: %1 n&apos;a pas pu être écrit.</translation>
    </message>
    <message>
        <source>The disk takes no file as large as %1: it could not be written.</source>
        <translation>Le disque n&apos;accepte aucun fichier aussi gros que %1&#xa0;: il n&apos;a pas pu être écrit.</translation>
    </message>
    <message>
        <source>Cannot write %1: %2.</source>
        <translation>Impossible d&apos;écrire %1&#xa0;: %2.</translation>
    </message>
    <message>
        <source>%1 would unpack to more than %2, more than any release of it</source>
        <translation>%1 occuperait plus de %2 une fois décompressé, plus que toute version publiée</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>impossible d&apos;écrire %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation>annulé</translation>
    </message>
    <message>
        <source>the archive holds no %1</source>
        <translation>l&apos;archive ne contient aucun %1</translation>
    </message>
    <message>
        <source>%1 publishes no build for this system (%2, %3).</source>
        <translation>%1 ne publie aucune version pour ce système (%2, %3).</translation>
    </message>
    <message>
        <source>Cannot create the folder %1.</source>
        <translation>Impossible de créer le dossier %1.</translation>
    </message>
    <message>
        <source>Looking for the newest release of %1…</source>
        <translation>Recherche de la dernière version de %1…</translation>
    </message>
    <message>
        <source>The release&apos;s checksum file %1 is larger than %2, which no checksum file is.</source>
        <translation>Le fichier de sommes de contrôle %1 de la version dépasse %2, ce qu&apos;aucun fichier de sommes de contrôle ne fait.</translation>
    </message>
    <message>
        <source>Cancelled.</source>
        <translation>Annulé.</translation>
    </message>
    <message>
        <source>The release server answered &quot;%1 %2&quot; for %3.</source>
        <translation>Le serveur des versions a répondu «&#xa0;%1 %2&#xa0;» pour %3.</translation>
    </message>
    <message>
        <source>The release server sent nothing for %1 s while sending %2; try again later.</source>
        <translation>Le serveur des versions n&apos;a rien envoyé pendant %1 s en transmettant %2&#xa0;; réessayez plus tard.</translation>
    </message>
    <message>
        <source>The download of %1 failed: %2.</source>
        <translation>Le téléchargement de %1 a échoué&#xa0;: %2.</translation>
    </message>
    <message>
        <source>The release&apos;s checksum file %1 gives no SHA-256 for %2.</source>
        <translation>Le fichier de sommes de contrôle %1 de la version ne donne aucun SHA-256 pour %2.</translation>
    </message>
    <message>
        <source>Downloading %1…</source>
        <translation>Téléchargement de %1…</translation>
    </message>
    <message>
        <source>Downloading %1 %2…</source>
        <translation>Téléchargement de %1 %2…</translation>
    </message>
    <message>
        <source>The release server sent more than %1 for %2, more than any release of it; Kestrune stopped the download.</source>
        <translation>Le serveur des versions a envoyé plus de %1 pour %2, plus que toute version publiée&#xa0;; Kestrune a arrêté le téléchargement.</translation>
    </message>
    <message>
        <source>The download of %1 broke off after %2 of %3.</source>
        <translation>Le téléchargement de %1 s&apos;est interrompu après %2 sur %3.</translation>
    </message>
    <message>
        <source>The downloaded %1 does not match the release&apos;s SHA-256 checksum, so it was thrown away.</source>
        <translation>Le fichier %1 téléchargé ne correspond pas à la somme de contrôle SHA-256 de la version, il a donc été supprimé.</translation>
    </message>
    <message>
        <source>Unpacking %1…</source>
        <translation>Décompression de %1…</translation>
    </message>
    <message>
        <source>Cannot unpack %1: %2</source>
        <translation>Impossible de décompresser %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>Cannot unpack %1: %2.</source>
        <translation>Impossible de décompresser %1&#xa0;: %2.</translation>
    </message>
    <message>
        <source>Cannot put the new %1 in place of %2: %3.</source>
        <translation>Impossible de mettre le nouveau %1 à la place de %2&#xa0;: %3.</translation>
    </message>
    <message>
        <source>Cannot write in the folder %1: %2.</source>
        <translation>Impossible d&apos;écrire dans le dossier %1&#xa0;: %2.</translation>
    </message>
    <message>
        <source>%1 The copy already installed was left as it was.</source>
        <extracomment>%1 is the sentence that says why the installation failed.</extracomment>
        <translation>%1 La copie déjà installée a été laissée telle quelle.</translation>
    </message>
    <message>
        <source>The release server sent the download of %1 on to %2, which is not a secure web address; Kestrune did not follow it.</source>
        <translation>Le serveur des versions a renvoyé le téléchargement de %1 vers %2, qui n&apos;est pas une adresse web sûre&#xa0;; Kestrune ne l&apos;a pas suivi.</translation>
    </message>
    <message>
        <source>The release server sent the download of %1 on more than %2 times; Kestrune stopped following it.</source>
        <translation>Le serveur des versions a renvoyé le téléchargement de %1 plus de %2 fois&#xa0;; Kestrune a cessé de le suivre.</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Downloads YouTube videos, or only their audio.</source>
        <translation>Télécharge des vidéos YouTube, ou seulement leur son.</translation>
    </message>
    <message>
        <source>address</source>
        <translation>adresse</translation>
    </message>
    <message>
        <source>A channel, playlist or video address, or a video&apos;s 11-character id, to list at once.</source>
        <translation>Une adresse de chaîne, de playlist ou de vidéo, ou l&apos;identifiant de 11 caractères d&apos;une vidéo, à lister tout de suite.</translation>
    </message>
    <message>
        <source>[address]</source>
        <translation>[adresse]</translation>
    </message>
</context>
</TS>
