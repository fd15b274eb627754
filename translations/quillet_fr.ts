<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="en">
<context>
    <name>EngineText</name>
    <message>
        <source>Please open a video file at first!</source>
        <translation>Veuillez d’abord ouvrir un fichier vidéo !</translation>
    </message>
    <message>
        <source>Please select a directory to save the output video files!</source>
        <translation>Veuillez choisir un dossier où enregistrer les fichiers vidéo !</translation>
    </message>
    <message>
        <source>Create output directory failed!
Please change a output directory to try again!</source>
        <translation>Le dossier de sortie n’a pas pu être créé !
Veuillez choisir un autre dossier de sortie et réessayer !</translation>
    </message>
    <message>
        <source>The marked range is empty, can&apos;t split!</source>
        <translation>La plage marquée est vide, impossible de la découper !</translation>
    </message>
    <message>
        <source>Fail to get output format settings. </source>
        <translation>Les réglages du format de sortie n’ont pas pu être lus. </translation>
    </message>
    <message>
        <source>The source video cannot be split:
%s
It is gone, or it is not a regular file (a pipe, a device or a folder).</source>
        <translation>La vidéo source ne peut pas être découpée :
%s
Elle n’est plus là, ou ce n’est pas un fichier ordinaire (un tube, un périphérique ou un dossier).</translation>
    </message>
    <message>
        <source>This file holds sound only, no video, so it cannot be made into video clips.
Select &quot;Original Format (Stream Copy)&quot; to cut it as it is, or open a video file.</source>
        <translation>Ce fichier ne contient que du son, pas de vidéo : on ne peut pas en faire des clips vidéo.
Choisissez « Original Format (Stream Copy) » pour le découper tel quel, ou ouvrez un fichier vidéo.</translation>
    </message>
    <message>
        <source>Doesn&apos;t support splitting this video to the output format same as original video.
Please select another output format to try again.

</source>
        <translation>Cette vidéo ne peut pas être découpée dans son propre format.
Veuillez choisir un autre format de sortie et réessayer.

</translation>
    </message>
    <message>
        <source>This video&apos;s container cannot be written again, so the clips are copied into MKV files.</source>
        <translation>Le conteneur de cette vidéo ne peut pas être réécrit ; les clips sont donc copiés dans des fichiers MKV.</translation>
    </message>
    <message>
        <source>The marked range holds no frame: no clip can be made.</source>
        <translation>La plage marquée ne contient aucune image : aucun clip ne peut être fait.</translation>
    </message>
    <message>
        <source>The marked range holds only %d frame: at most %d clip.</source>
        <translation>La plage marquée ne contient que %d image : %d clip au plus.</translation>
    </message>
    <message>
        <source>The marked range holds only %d frames: at most %d clips.</source>
        <translation>La plage marquée ne contient que %d images : %d clips au plus.</translation>
    </message>
    <message>
        <source>Clips of %d MB are too small for %s files at about %d kbit/s: a clip must hold what the container adds to it and at least one second of the video.
The smallest size that works is %d MB.</source>
        <translation>Des clips de %d Mo sont trop petits pour des fichiers %s à environ %d kbit/s : un clip doit contenir ce que le conteneur y ajoute et au moins une seconde de la vidéo.
La plus petite taille qui convient est %d Mo.</translation>
    </message>
    <message>
        <source>This video cannot be cut exactly: %s.
Cut it at key frames instead? Each clip then starts at the first key frame at or after its start.
(Cancel stops here; nothing is written.)</source>
        <translation>Cette vidéo ne peut pas être coupée à l’image près : %s.
La couper plutôt aux images clés ? Chaque clip commence alors à la première image clé située à son début ou après.
(Annuler s’arrête ici ; rien n’est écrit.)</translation>
    </message>
    <message>
        <source>This video cannot be cut exactly: %s. The clips are cut at key frames instead.</source>
        <translation>Cette vidéo ne peut pas être coupée à l’image près : %s. Les clips sont coupés aux images clés à la place.</translation>
    </message>
    <message>
        <source>This video cannot be cut exactly: %s.
A cut at key frames can split it.</source>
        <translation>Cette vidéo ne peut pas être coupée à l’image près : %s.
Une coupe aux images clés peut la découper.</translation>
    </message>
    <message>
        <source>The command line for clip %d would be %zu characters long; at most %zu fit.
Please choose a shorter output folder or source file path and try again.</source>
        <translation>La ligne de commande du clip %d ferait %zu caractères ; %zu au plus sont possibles.
Veuillez choisir un dossier de sortie ou un chemin de fichier source plus court et réessayer.</translation>
    </message>
    <message>
        <source>The Disc Label can&apos;t be enmpty.    </source>
        <translation>Le nom du disque ne peut pas être vide.    </translation>
    </message>
    <message>
        <source>The following special characters are NOT allowed in Disc Label:
&quot; * / : &lt; &gt; ? \ | &apos; &amp; ; #</source>
        <translation>Les caractères spéciaux suivants ne sont PAS permis dans le nom du disque :
&quot; * / : &lt; &gt; ? \ | &apos; &amp; ; #</translation>
    </message>
    <message>
        <source>The Disc Label is too long: the image folder is named after it, and a folder name holds at most %zu bytes (this label has %zu).</source>
        <translation>Le nom du disque est trop long : le dossier de l’image porte ce nom, et un nom de dossier contient au plus %zu octets (ce nom en a %zu).</translation>
    </message>
    <message>
        <source>The disc label &quot;%s&quot; is written on the disc as %s.
A disc&apos;s volume name may only hold the letters A to Z, the digits 0 to 9 and &apos;_&apos;, at most 32 of them.</source>
        <translation>Le nom du disque « %s » est écrit sur le disque sous la forme %s.
Le nom de volume d’un disque ne peut contenir que les lettres A à Z, les chiffres 0 à 9 et « _ », 32 au plus.</translation>
    </message>
    <message>
        <source>The disc image %s could not be made:
%s
The clip %s is kept.</source>
        <translation>L’image disque %s n’a pas pu être créée :
%s
Le clip %s est conservé.</translation>
    </message>
    <message>
        <source>Create VCD image directory failed!
Please change the output directory to try again!</source>
        <translation>Le dossier de l’image VCD n’a pas pu être créé !
Veuillez choisir un autre dossier de sortie et réessayer !</translation>
    </message>
    <message>
        <source>Create DVD image directory failed!
Please change the output directory to try again!</source>
        <translation>Le dossier de l’image DVD n’a pas pu être créé !
Veuillez choisir un autre dossier de sortie et réessayer !</translation>
    </message>
    <message>
        <source>
   Do you really want to cancel the splitting.  

</source>
        <translation>
   Voulez-vous vraiment annuler le découpage ?  

</translation>
    </message>
    <message>
        <source>   Mission complete!    
</source>
        <translation>   Mission accomplie !    
</translation>
    </message>
    <message>
        <source>Fail to split the video! 
</source>
        <translation>La vidéo n’a pas pu être découpée ! 
</translation>
    </message>
    <message>
        <source>The encoder tool %s before it finished the clip.</source>
        <translation>L’outil d’encodage s’est arrêté avant d’avoir terminé le clip (il %s).</translation>
    </message>
    <message>
        <source>Details: %s</source>
        <translation>Détails : %s</translation>
    </message>
    <message>
        <source>The source video changed while the clips were being made:
%s
The job stops here; the clips made before the change are kept.</source>
        <translation>La vidéo source a changé pendant la création des clips :
%s
La tâche s’arrête ici ; les clips faits avant le changement sont conservés.</translation>
    </message>
    <message>
        <source>The splitting was stopped. No clip was finished; the clip that was being written was removed.</source>
        <translation>Le découpage a été arrêté. Aucun clip n’a été terminé ; le clip en cours d’écriture a été supprimé.</translation>
    </message>
    <message>
        <source>The splitting was stopped. %d finished clip is kept; the clip that was being written was removed.</source>
        <translation>Le découpage a été arrêté. %d clip terminé est conservé ; le clip en cours d’écriture a été supprimé.</translation>
    </message>
    <message>
        <source>The splitting was stopped. %d finished clips are kept; the clip that was being written was removed.</source>
        <translation>Le découpage a été arrêté. %d clips terminés sont conservés ; le clip en cours d’écriture a été supprimé.</translation>
    </message>
    <message>
        <source>Error! Fail to load vadu.exe.</source>
        <translation>Erreur ! vadu.exe n’a pas pu être chargé.</translation>
    </message>
    <message>
        <source>Error! No status record can be made for the tool: %s</source>
        <translation>Erreur ! Aucun enregistrement d’état ne peut être créé pour l’outil : %s</translation>
    </message>
    <message>
        <source>Error! No message pipe can be made for the encoder tool: %s</source>
        <translation>Erreur ! Aucun tube de messages ne peut être créé pour l’outil d’encodage : %s</translation>
    </message>
    <message>
        <source>Error! The encoder tool ended with a result this program does not know (%d).</source>
        <translation>Erreur ! L’outil d’encodage s’est terminé avec un résultat que ce programme ne connaît pas (%d).</translation>
    </message>
    <message>
        <source>Fatal Error! The program must be terminated!</source>
        <translation>Erreur fatale ! Le programme doit être arrêté !</translation>
    </message>
    <message>
        <source>Creating VCD Image</source>
        <translation>Création de l’image VCD</translation>
    </message>
    <message>
        <source>Creating SVCD Image</source>
        <translation>Création de l’image SVCD</translation>
    </message>
    <message>
        <source>Checking VOB files</source>
        <translation>Vérification des fichiers VOB</translation>
    </message>
    <message>
        <source>Creating DVD Image</source>
        <translation>Création de l’image DVD</translation>
    </message>
    <message>
        <source>Scanning MPEG Files</source>
        <translation>Lecture des fichiers MPEG</translation>
    </message>
    <message>
        <source>Creating BIN/CUE Image</source>
        <translation>Création de l’image BIN/CUE</translation>
    </message>
    <message>
        <source>clip %1 of %2</source>
        <translation>clip %1 sur %2</translation>
    </message>
    <message>
        <source>clip %1</source>
        <translation>clip %1</translation>
    </message>
    <message>
        <source> (%1 at once)</source>
        <translation> (%1 à la fois)</translation>
    </message>
    <message>
        <source>Elapsed Time:%1</source>
        <translation>Temps écoulé : %1</translation>
    </message>
    <message>
        <source>, about %1 left</source>
        <translation>, encore environ %1</translation>
    </message>
    <message>
        <source>      Progress: %1%</source>
        <translation>      Progression : %1 %</translation>
    </message>
    <message>
        <source>Joining the segments</source>
        <translation>Assemblage des segments</translation>
    </message>
    <message>
        <source>The segments were cut, but they could not be joined into one file:
%s
The %d clips of the segments are kept.</source>
        <translation>Les segments ont été découpés, mais ils n&apos;ont pas pu être assemblés en un seul fichier :
%s
Les %d clips des segments sont conservés.</translation>
    </message>
    <message>
        <source>Segments are cut into one clip each, into N clips or every N seconds; clips of N MB are cut from the marked range only.</source>
        <translation>Les segments sont découpés en un clip chacun, en N clips ou toutes les N secondes ; les clips de N Mo ne se découpent que dans la plage marquée.</translation>
    </message>
</context>
<context>
    <name>HelpViewer</name>
    <message>
        <source>Help</source>
        <translation>Aide</translation>
    </message>
</context>
<context>
    <name>MessageBox</name>
    <message>
        <source>Open &amp;Folder</source>
        <translation>Ouvrir le &amp;dossier</translation>
    </message>
    <message>
        <source>Stop &amp;File</source>
        <translation>Arrêter le &amp;fichier</translation>
    </message>
    <message>
        <source>Stop &amp;Queue</source>
        <translation>Arrêter la &amp;file</translation>
    </message>
</context>
<context>
    <name>ProfileOptions</name>
    <message>
        <source>Same as source</source>
        <translation>Identique à la source</translation>
    </message>
    <message>
        <source>Small file</source>
        <translation>Petit fichier</translation>
    </message>
    <message>
        <source>Widescreen</source>
        <translation>Écran large</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Personnalisé</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normale</translation>
    </message>
    <message>
        <source>High</source>
        <translation>Haute</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Basse</translation>
    </message>
</context>
<context>
    <name>SplitterApp</name>
    <message>
        <source>The program had already launched! </source>
        <translation>Le programme est déjà lancé ! </translation>
    </message>
</context>
<context>
    <name>UrlOpener</name>
    <message>
        <source>The address is not valid.</source>
        <translation>L&apos;adresse n&apos;est pas valide.</translation>
    </message>
    <message>
        <source>No program to open it is installed (xdg-open is missing).</source>
        <translation>Aucun programme pour l&apos;ouvrir n&apos;est installé (xdg-open est absent).</translation>
    </message>
    <message>
        <source>No application is installed that opens it.</source>
        <translation>Aucune application installée ne peut l&apos;ouvrir.</translation>
    </message>
    <message>
        <source>The desktop could not open it (xdg-open ended with %1).</source>
        <translation>Le bureau n&apos;a pas pu l&apos;ouvrir (xdg-open s&apos;est terminé avec le code %1).</translation>
    </message>
</context>
<context>
    <name>ValidateFolder</name>
    <message>
        <source>The folder:

%s

is invalid. Please reenter.</source>
        <translation>Le dossier :

%s

est invalide. Veuillez le saisir à nouveau.</translation>
    </message>
    <message>
        <source>The folder:

%s

does not exist. Do you want the folder to be created?</source>
        <translation>Le dossier :

%s

n&apos;existe pas. Voulez-vous le créer ?</translation>
    </message>
    <message>
        <source>The folder:

%s

can not be created. Please double check.</source>
        <translation>Le dossier :

%s

ne peut pas être créé. Veuillez vérifier.</translation>
    </message>
</context>
<context>
    <name>quillet::ui::AboutBox</name>
    <message>
        <source>About %1</source>
        <translation>À propos de %1</translation>
    </message>
    <message>
        <source>Visit Our Homepage</source>
        <translation>Visiter notre site web</translation>
    </message>
    <message>
        <source>Technical Support</source>
        <translation>Assistance technique</translation>
    </message>
    <message>
        <source>Copyright (C) %d %s. All rights reserved.</source>
        <translation>Copyright (C) %d %s. Tous droits réservés.</translation>
    </message>
</context>
<context>
    <name>quillet::ui::AdvancedSettingsDialog</name>
    <message>
        <source>Original</source>
        <translation>Inchangé</translation>
    </message>
    <message>
        <source>No Split Chapter</source>
        <translation>Pas de chapitres</translation>
    </message>
    <message>
        <source>10minutes/chapter</source>
        <translation>10 minutes/chapitre</translation>
    </message>
    <message>
        <source>15minutes/chapter</source>
        <translation>15 minutes/chapitre</translation>
    </message>
    <message>
        <source>20minutes/chapter</source>
        <translation>20 minutes/chapitre</translation>
    </message>
    <message>
        <source>30minutes/chapter</source>
        <translation>30 minutes/chapitre</translation>
    </message>
    <message>
        <source>Advanced Settings</source>
        <translation>Paramètres avancés</translation>
    </message>
    <message>
        <source>Output Format:</source>
        <translation>Format de sortie&#xa0;:</translation>
    </message>
    <message>
        <source>Video Codec:</source>
        <translation>Codec vidéo&#xa0;:</translation>
    </message>
    <message>
        <source>Width/Height:</source>
        <translation>Largeur/hauteur&#xa0;:</translation>
    </message>
    <message>
        <source>Frame Rate:</source>
        <translation>Fréquence d&apos;images&#xa0;:</translation>
    </message>
    <message>
        <source>Audio Codec:</source>
        <translation>Codec audio&#xa0;:</translation>
    </message>
    <message>
        <source>Sample Rate:</source>
        <translation>Fréquence d&apos;échantillonnage&#xa0;:</translation>
    </message>
    <message>
        <source>Audio Volume:</source>
        <translation>Volume audio&#xa0;:</translation>
    </message>
    <message>
        <source>Copy Cut:</source>
        <translation>Coupe de la copie&#xa0;:</translation>
    </message>
    <message>
        <source>Exact: the clip holds the marked frames; only the pictures up to the first key frame and after the last are encoded again.
Key frames: everything is copied and each clip starts at the first key frame at or after its start.</source>
        <translation>Exacte&#xa0;: l&apos;extrait contient les images marquées&#xa0;; seules les images jusqu&apos;à la première image clé et après la dernière sont réencodées.
Images clés&#xa0;: tout est copié et chaque extrait commence à la première image clé située à son début ou après.</translation>
    </message>
    <message>
        <source>DVD Chapter:</source>
        <translation>Chapitres DVD&#xa0;:</translation>
    </message>
    <message>
        <source>Exact (frames as marked)</source>
        <translation>Exacte (images telles que marquées)</translation>
    </message>
    <message>
        <source>Key frames (fast)</source>
        <translation>Images clés (rapide)</translation>
    </message>
</context>
<context>
    <name>quillet::ui::CustomResolutionDialog</name>
    <message>
        <source>
   The width and height must be greater than 16 and less  than 1920.

</source>
        <translation>
   La largeur et la hauteur doivent être supérieures à 16 et inférieures à 1920.

</translation>
    </message>
    <message>
        <source>Custom Resolution</source>
        <translation>Résolution personnalisée</translation>
    </message>
    <message>
        <source>Width:</source>
        <translation>Largeur&#xa0;:</translation>
    </message>
    <message>
        <source>Height:</source>
        <translation>Hauteur&#xa0;:</translation>
    </message>
    <message>
        <source>Please input the resolution:</source>
        <translation>Veuillez saisir la résolution&#xa0;:</translation>
    </message>
</context>
<context>
    <name>quillet::ui::CutPointDialog</name>
    <message>
        <source>Find Cut Points</source>
        <translation>Trouver des points de coupe</translation>
    </message>
    <message>
        <source>Scene changes</source>
        <translation>Changements de scène</translation>
    </message>
    <message>
        <source>Black stretches</source>
        <translation>Passages noirs</translation>
    </message>
    <message>
        <source>Silences</source>
        <translation>Silences</translation>
    </message>
    <message>
        <source>Look for:</source>
        <translation>Chercher :</translation>
    </message>
    <message>
        <source> s</source>
        <translation> s</translation>
    </message>
    <message>
        <source>How different a picture must be from the one before to start a scene (0 to 100)</source>
        <translation>À quel point une image doit différer de la précédente pour commencer une scène (0 à 100)</translation>
    </message>
    <message>
        <source>The share of a picture&apos;s pixels that must be dark</source>
        <translation>La part des pixels d&apos;une image qui doivent être sombres</translation>
    </message>
    <message>
        <source>How dark a pixel must be, 0 (black) to 1 (white)</source>
        <translation>À quel point un pixel doit être sombre, de 0 (noir) à 1 (blanc)</translation>
    </message>
    <message>
        <source> dB</source>
        <translation> dB</translation>
    </message>
    <message>
        <source>Scene change from:</source>
        <translation>Changement de scène dès :</translation>
    </message>
    <message>
        <source>Shortest scene:</source>
        <translation>Scène la plus courte :</translation>
    </message>
    <message>
        <source>Dark share of a picture:</source>
        <translation>Part sombre d&apos;une image :</translation>
    </message>
    <message>
        <source>Darkest pixel level:</source>
        <translation>Niveau des pixels sombres :</translation>
    </message>
    <message>
        <source>Shortest black stretch:</source>
        <translation>Passage noir le plus court :</translation>
    </message>
    <message>
        <source>Quieter than:</source>
        <translation>Plus faible que :</translation>
    </message>
    <message>
        <source>Shortest silence:</source>
        <translation>Silence le plus court :</translation>
    </message>
    <message>
        <source>A point at each end of a stretch, so segments leave it out</source>
        <translation>Un point à chaque bout d&apos;un passage, pour que les segments le laissent de côté</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Chercher</translation>
    </message>
</context>
<context>
    <name>quillet::ui::FormatVisibilityDialog</name>
    <message>
        <source>
   You must select one output format at least.

</source>
        <translation>
   Vous devez sélectionner au moins un format de sortie.

</translation>
    </message>
    <message>
        <source>Show/Hide Output Formats</source>
        <translation>Afficher/masquer les formats de sortie</translation>
    </message>
</context>
<context>
    <name>quillet::ui::HyperlinkLabel</name>
    <message>
        <source>Unable to open hyperlink:
%1
%2</source>
        <translation>Impossible d&apos;ouvrir le lien&#xa0;:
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
        <translation>Vos paramètres ne sont pas enregistrés&#xa0;: %1.
%2

Vos choix sont conservés jusqu&apos;à la fermeture du programme.</translation>
    </message>
    <message>
        <source>
%1 clip was made in %2
</source>
        <translation>
%1 extrait a été créé dans %2
</translation>
    </message>
    <message>
        <source>
%1 clips were made in %2
</source>
        <translation>
%1 extraits ont été créés dans %2
</translation>
    </message>
    <message>
        <source>The folder cannot be shown: %1
The clips are in %2</source>
        <translation>Le dossier ne peut pas être affiché&#xa0;: %1
Les extraits se trouvent dans %2</translation>
    </message>
    <message>
        <source>Please stop the task at first. </source>
        <translation>Veuillez d&apos;abord arrêter la tâche en cours. </translation>
    </message>
    <message>
        <source>Splitting, don&apos;t allow this operation!</source>
        <translation>Découpage en cours&#xa0;: cette opération n&apos;est pas possible&#xa0;!</translation>
    </message>
    <message>
        <source>Open source file</source>
        <translation>Ouvrir le fichier source</translation>
    </message>
    <message>
        <source>Unable to open hyperlink:
%1
%2</source>
        <translation>Impossible d&apos;ouvrir le lien&#xa0;:
%1
%2</translation>
    </message>
    <message>
        <source>Choose Folder</source>
        <translation>Choisir un dossier</translation>
    </message>
    <message>
        <source>Please choose an output folder:</source>
        <translation>Veuillez choisir un dossier de sortie&#xa0;:</translation>
    </message>
    <message>
        <source>Mark a range to split.</source>
        <translation>Marquez une plage à découper.</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>Espace</translation>
    </message>
    <message>
        <source>I or [</source>
        <translation>I ou [</translation>
    </message>
    <message>
        <source>O or ]</source>
        <translation>O ou ]</translation>
    </message>
    <message>
        <source>Double-click: full screen (F11)</source>
        <translation>Double-clic&#xa0;: plein écran (F11)</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>&amp;Ouvrir</translation>
    </message>
    <message>
        <source>&amp;Split</source>
        <translation>&amp;Découper</translation>
    </message>
    <message>
        <source>Se&amp;ttings</source>
        <translation>Para&amp;mètres</translation>
    </message>
    <message>
        <source>A&amp;bout</source>
        <translation>À &amp;propos</translation>
    </message>
    <message>
        <source>Ho&amp;me</source>
        <translation>&amp;Accueil</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>Aid&amp;e</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>&amp;Source File:</source>
        <translation>&amp;Fichier source&#xa0;:</translation>
    </message>
    <message>
        <source>Source file</source>
        <translation>Fichier source</translation>
    </message>
    <message>
        <source>O&amp;utput Folder:</source>
        <translation>Dossier de so&amp;rtie&#xa0;:</translation>
    </message>
    <message>
        <source>Output folder</source>
        <translation>Dossier de sortie</translation>
    </message>
    <message>
        <source>Splitting Mode</source>
        <translation>Mode de découpage</translation>
    </message>
    <message>
        <source>Split the marked range into one block. </source>
        <translation>Découper la plage marquée d&apos;un seul bloc. </translation>
    </message>
    <message>
        <source>Split the marked range into </source>
        <translation>Découper la plage marquée en </translation>
    </message>
    <message>
        <source>Split the marked range every </source>
        <translation>Découper la plage marquée toutes les </translation>
    </message>
    <message>
        <source>clips.</source>
        <translation>extraits.</translation>
    </message>
    <message>
        <source>seconds.</source>
        <translation>secondes.</translation>
    </message>
    <message>
        <source>MB.</source>
        <translation>Mo.</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Progression</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Arrêter</translation>
    </message>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>Visit our homepage</source>
        <translation>Visiter notre site web</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aide</translation>
    </message>
    <message>
        <source>Open a video file...</source>
        <translation>Ouvrir un fichier vidéo...</translation>
    </message>
    <message>
        <source>Start Splitting</source>
        <translation>Lancer le découpage</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Settings...</source>
        <translation>Paramètres...</translation>
    </message>
    <message>
        <source>Open a video</source>
        <translation>Ouvrir une vidéo</translation>
    </message>
    <message>
        <source>Select output folder</source>
        <translation>Choisir le dossier de sortie</translation>
    </message>
    <message>
        <source>about %1 clip of up to %2 MB, %3 each</source>
        <translation>environ %1 clip de %2 Mo au plus, de %3</translation>
    </message>
    <message>
        <source>about %1 clips of up to %2 MB, %3 each</source>
        <translation>environ %1 clips de %2 Mo au plus, de %3 chacun</translation>
    </message>
    <message>
        <source>%1 clip of %2</source>
        <translation>%1 clip de %2</translation>
    </message>
    <message>
        <source>%1 clips of %2</source>
        <translation>%1 clips de %2</translation>
    </message>
    <message>
        <source> (the last %1)</source>
        <translation> (le dernier de %1)</translation>
    </message>
    <message>
        <source>, about %1 MB</source>
        <translation>, environ %1 Mo</translation>
    </message>
    <message>
        <source>, about %1 MB each</source>
        <translation>, environ %1 Mo chacun</translation>
    </message>
    <message>
        <source>The job ended before all its clips were made.</source>
        <translation>La tâche s’est terminée avant que tous ses clips soient faits.</translation>
    </message>
    <message>
        <source>1 clip made in %1</source>
        <translation>1 clip créé dans %1</translation>
    </message>
    <message>
        <source>%1 clips made in %2</source>
        <translation>%1 clips créés dans %2</translation>
    </message>
    <message>
        <source>Splitting finished</source>
        <translation>Découpage terminé</translation>
    </message>
    <message>
        <source>Splitting stopped</source>
        <translation>Découpage arrêté</translation>
    </message>
    <message>
        <source>Play or pause</source>
        <translation>Lecture ou pause</translation>
    </message>
    <message>
        <source>Mark start point</source>
        <translation>Marquer le début</translation>
    </message>
    <message>
        <source>Mark end point</source>
        <translation>Marquer la fin</translation>
    </message>
    <message>
        <source>One frame back</source>
        <translation>Une image en arrière</translation>
    </message>
    <message>
        <source>One frame on</source>
        <translation>Une image en avant</translation>
    </message>
    <message>
        <source>One second back</source>
        <translation>Une seconde en arrière</translation>
    </message>
    <message>
        <source>One second on</source>
        <translation>Une seconde en avant</translation>
    </message>
    <message>
        <source>Ten seconds back</source>
        <translation>Dix secondes en arrière</translation>
    </message>
    <message>
        <source>Ten seconds on</source>
        <translation>Dix secondes en avant</translation>
    </message>
    <message>
        <source>To the start</source>
        <translation>Au début</translation>
    </message>
    <message>
        <source>To the end</source>
        <translation>À la fin</translation>
    </message>
    <message>
        <source>Full screen</source>
        <translation>Plein écran</translation>
    </message>
    <message>
        <source>Leave full screen</source>
        <translation>Quitter le plein écran</translation>
    </message>
    <message>
        <source>This list of keys</source>
        <translation>Cette liste des touches</translation>
    </message>
    <message>
        <source>F1; Ctrl+/ lists the keys</source>
        <translation>F1 ; Ctrl+/ liste les touches</translation>
    </message>
    <message>
        <source>To the cut point before</source>
        <translation>Au point de coupe précédent</translation>
    </message>
    <message>
        <source>To the next cut point</source>
        <translation>Au point de coupe suivant</translation>
    </message>
    <message>
        <source>Remove the cut point stepped to</source>
        <translation>Retirer le point de coupe atteint</translation>
    </message>
    <message>
        <source>Add the marked range as a segment</source>
        <translation>Ajouter la plage marquée comme segment</translation>
    </message>
    <message>
        <source>The exact cut encodes every clip again whole: nothing in them can be copied. A cut at key frames copies them.</source>
        <translation>La coupe exacte réencode chaque clip en entier : rien n&apos;y peut être copié. Une coupe aux images clés les copie.</translation>
    </message>
    <message>
        <source>The exact cut encodes clip %1 again whole: nothing in it can be copied. A cut at key frames copies it.</source>
        <translation>La coupe exacte réencode le clip %1 en entier : rien n&apos;y peut être copié. Une coupe aux images clés le copie.</translation>
    </message>
    <message>
        <source>Add the open file to the queue</source>
        <translation>Ajouter le fichier ouvert à la file d&apos;attente</translation>
    </message>
    <message>
        <source>it holds neither pictures nor sound</source>
        <translation>il ne contient ni image ni son</translation>
    </message>
    <message>
        <source>File %1 of %2: reading %3</source>
        <translation>Fichier %1 sur %2 : lecture de %3</translation>
    </message>
    <message>
        <source>File %1 of %2: %3</source>
        <translation>Fichier %1 sur %2 : %3</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>arrêté</translation>
    </message>
    <message>
        <source>the job ended before all its clips were made</source>
        <translation>la tâche s&apos;est terminée avant que tous ses clips soient créés</translation>
    </message>
    <message>
        <source>1 file: %1 done, %2 failed</source>
        <translation>1 fichier : %1 terminé, %2 en échec</translation>
    </message>
    <message>
        <source>%1 files: %2 done, %3 failed</source>
        <translation>%1 fichiers : %2 terminés, %3 en échec</translation>
    </message>
    <message>
        <source>, %1 stopped</source>
        <translation>, %1 arrêté(s)</translation>
    </message>
    <message>
        <source>The queue was stopped; the files not reached wait in it.</source>
        <translation>La file d&apos;attente a été arrêtée ; les fichiers non atteints y attendent encore.</translation>
    </message>
    <message>
        <source>Queue finished</source>
        <translation>File d&apos;attente terminée</translation>
    </message>
    <message>
        <source>Stop the file being split, or the whole queue?</source>
        <translation>Arrêter le fichier en cours de découpe, ou toute la file d&apos;attente ?</translation>
    </message>
    <message>
        <source>The exact cut encodes clips %1 again whole: nothing in them can be copied. A cut at key frames copies them.</source>
        <translation>La coupe exacte réencode les clips %1 en entier : rien n&apos;y peut être copié. Une coupe aux images clés les copie.</translation>
    </message>
</context>
<context>
    <name>quillet::ui::OutputSettingsPanel</name>
    <message>
        <source>Hide Output Formats...</source>
        <translation>Masquer des formats de sortie...</translation>
    </message>
    <message>
        <source>More Output Formats...</source>
        <translation>Plus de formats de sortie...</translation>
    </message>
    <message>
        <source>Output Settings</source>
        <translation>Paramètres de sortie</translation>
    </message>
    <message>
        <source>Width/Height:</source>
        <translation>Largeur/hauteur&#xa0;:</translation>
    </message>
    <message>
        <source>FrameRate:</source>
        <translation>Fréquence d&apos;images&#xa0;:</translation>
    </message>
    <message>
        <source>Add letter box to keep aspect ratio</source>
        <translation>Ajouter des bandes noires pour conserver le format</translation>
    </message>
    <message>
        <source>Advanced...</source>
        <translation>Avancé...</translation>
    </message>
    <message>
        <source>Output Format:</source>
        <translation>Format de sortie&#xa0;:</translation>
    </message>
    <message>
        <source>Video Quality:</source>
        <translation>Qualité vidéo&#xa0;:</translation>
    </message>
    <message>
        <source>Aspect Ratio:</source>
        <translation>Format d&apos;image&#xa0;:</translation>
    </message>
    <message>
        <source>Audio Quality:</source>
        <translation>Qualité audio&#xa0;:</translation>
    </message>
    <message>
        <source>Disc Label:</source>
        <translation>Nom du disque&#xa0;:</translation>
    </message>
    <message>
        <source>TV Type:</source>
        <translation>Norme TV&#xa0;:</translation>
    </message>
    <message>
        <source>Frame Rate:</source>
        <translation>Fréquence d&apos;images&#xa0;:</translation>
    </message>
    <message>
        <source>Fail to get output format settings. </source>
        <translation>Impossible de lire les paramètres du format de sortie. </translation>
    </message>
    <message>
        <source>Type to filter</source>
        <translation>Tapez pour filtrer</translation>
    </message>
    <message>
        <source>Output format</source>
        <translation>Format de sortie</translation>
    </message>
    <message>
        <source>Recently used</source>
        <translation>Utilisés récemment</translation>
    </message>
    <message>
        <source>Other formats</source>
        <translation>Autres formats</translation>
    </message>
</context>
<context>
    <name>quillet::ui::QueueList</name>
    <message>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>Plage</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>State</source>
        <translation>État</translation>
    </message>
    <message>
        <source>Queue</source>
        <translation>File d&apos;attente</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Retirer</translation>
    </message>
    <message>
        <source>Remove the chosen file from the queue</source>
        <translation>Retirer le fichier choisi de la file d&apos;attente</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Monter</translation>
    </message>
    <message>
        <source>Move the chosen file up: files are split in their order</source>
        <translation>Monter le fichier choisi : les fichiers sont découpés dans leur ordre</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Descendre</translation>
    </message>
    <message>
        <source>Move the chosen file down</source>
        <translation>Descendre le fichier choisi</translation>
    </message>
    <message>
        <source>1 segment</source>
        <translation>1 segment</translation>
    </message>
    <message>
        <source>%1 segments</source>
        <translation>%1 segments</translation>
    </message>
    <message>
        <source>%1, joined</source>
        <translation>%1, réunis</translation>
    </message>
    <message>
        <source>Reading...</source>
        <translation>Lecture...</translation>
    </message>
    <message>
        <source>Waiting</source>
        <translation>En attente</translation>
    </message>
    <message>
        <source>Cannot be read: %1</source>
        <translation>Illisible : %1</translation>
    </message>
    <message>
        <source>Splitting</source>
        <translation>Découpe en cours</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Terminé</translation>
    </message>
    <message>
        <source>Failed: %1</source>
        <translation>Échec : %1</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Arrêté</translation>
    </message>
</context>
<context>
    <name>quillet::ui::SegmentList</name>
    <message>
        <source>Segment</source>
        <translation>Segment</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Début</translation>
    </message>
    <message>
        <source>End</source>
        <translation>Fin</translation>
    </message>
    <message>
        <source>Segments</source>
        <translation>Liste des segments</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Retirer</translation>
    </message>
    <message>
        <source>Remove the chosen segment</source>
        <translation>Retirer le segment choisi</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Monter</translation>
    </message>
    <message>
        <source>Move the chosen segment up: segments are cut in their order</source>
        <translation>Monter le segment choisi : les segments sont découpés dans leur ordre</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Descendre</translation>
    </message>
    <message>
        <source>Move the chosen segment down</source>
        <translation>Descendre le segment choisi</translation>
    </message>
    <message>
        <source>Import...</source>
        <translation>Importer...</translation>
    </message>
    <message>
        <source>Segments from a cut list: CSV, a label track or chapter lines</source>
        <translation>Segments d&apos;une liste de coupes : CSV, une piste de repères ou des lignes de chapitres</translation>
    </message>
    <message>
        <source>Export...</source>
        <translation>Exporter...</translation>
    </message>
    <message>
        <source>The segments as a cut list or a Matroska chapter file</source>
        <translation>Les segments en liste de coupes ou en fichier de chapitres Matroska</translation>
    </message>
    <message>
        <source>Join into one file</source>
        <translation>Assembler en un fichier</translation>
    </message>
    <message>
        <source>Split makes one file holding every segment in order, not a clip each</source>
        <translation>Découper crée un fichier contenant tous les segments dans l&apos;ordre, au lieu d&apos;un clip chacun</translation>
    </message>
</context>
<context>
    <name>quillet::ui::SettingsDialog</name>
    <message>
        <source>Settings</source>
        <translation>Paramètres</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Automatique</translation>
    </message>
    <message>
        <source>Build-in Decoder</source>
        <translation>Décodeur intégré</translation>
    </message>
    <message>
        <source>Windows Direct Show</source>
        <translation>Windows DirectShow</translation>
    </message>
    <message>
        <source>100% CPU Usage, 100% Conversion Speed</source>
        <translation>Utilisation du processeur 100&#xa0;%, vitesse de conversion 100&#xa0;%</translation>
    </message>
    <message>
        <source>About 85% CPU Usage,  85% Conversion Speed</source>
        <translation>Utilisation du processeur environ 85&#xa0;%, vitesse de conversion 85&#xa0;%</translation>
    </message>
    <message>
        <source>About 70% CPU Usage,  70% Conversion Speed</source>
        <translation>Utilisation du processeur environ 70&#xa0;%, vitesse de conversion 70&#xa0;%</translation>
    </message>
    <message>
        <source>As many as processor cores (%1)</source>
        <translation>Autant que de cœurs de processeur (%1)</translation>
    </message>
    <message>
        <source>Automatically shut down the computer when the job is finished.</source>
        <translation>Éteindre automatiquement l&apos;ordinateur à la fin de la tâche.</translation>
    </message>
    <message>
        <source>Video decode engine:</source>
        <translation>Moteur de décodage vidéo&#xa0;:</translation>
    </message>
    <message>
        <source>CPU Usage:</source>
        <translation>Utilisation du processeur&#xa0;:</translation>
    </message>
    <message>
        <source>Clips encoded at once:</source>
        <translation>Extraits encodés simultanément&#xa0;:</translation>
    </message>
    <message>
        <source>For example: paplay /usr/share/sounds/done.oga</source>
        <translation>Par exemple : paplay /usr/share/sounds/done.oga</translation>
    </message>
    <message>
        <source>Run when a job has made all its clips. Its words are split at blanks; no shell reads it.</source>
        <translation>Lancée quand une tâche a fait tous ses clips. Ses mots sont séparés aux espaces ; aucun shell ne la lit.</translation>
    </message>
    <message>
        <source>Command to run when the job is finished:</source>
        <translation>Commande à lancer à la fin de la tâche :</translation>
    </message>
    <message>
        <source>Command to run when the job is finished</source>
        <translation>Commande à lancer à la fin de la tâche</translation>
    </message>
</context>
<context>
    <name>quillet::ui::ShortcutSheet</name>
    <message>
        <source>Keyboard Shortcuts</source>
        <translation>Raccourcis clavier</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>Touche</translation>
    </message>
    <message>
        <source>What it does</source>
        <translation>Effet</translation>
    </message>
    <message>
        <source>Keyboard shortcuts</source>
        <translation>Raccourcis clavier</translation>
    </message>
</context>
<context>
    <name>quillet::ui::ShutdownCountdownDialog</name>
    <message>
        <source>Your computer will be shut down after %1 seconds.</source>
        <translation>Votre ordinateur sera éteint dans %1 secondes.</translation>
    </message>
    <message>
        <source>Shutdown</source>
        <translation>Arrêt</translation>
    </message>
    <message>
        <source>Waiting......</source>
        <translation>Attente......</translation>
    </message>
    <message>
        <source>Shut down</source>
        <translation>Éteindre</translation>
    </message>
</context>
<context>
    <name>quillet::ui::TimelinePanel</name>
    <message>
        <source>Start:</source>
        <translation>Début&#xa0;:</translation>
    </message>
    <message>
        <source>End:</source>
        <translation>Fin&#xa0;:</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Lecture</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Mettre en pause</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Arrêter</translation>
    </message>
    <message>
        <source>Mark Start Point</source>
        <translation>Marquer le début</translation>
    </message>
    <message>
        <source>Mark End Point</source>
        <translation>Marquer la fin</translation>
    </message>
    <message>
        <source>Clear Mark</source>
        <translation>Effacer la marque</translation>
    </message>
    <message>
        <source>Click to go there. Left/Right: one frame; Shift: one second; Ctrl: ten seconds; Home/End: start/end</source>
        <translation>Cliquez pour vous y rendre. Gauche/Droite&#xa0;: une image&#xa0;; Maj&#xa0;: une seconde&#xa0;; Ctrl&#xa0;: dix secondes&#xa0;; Début/Fin&#xa0;: début/fin</translation>
    </message>
    <message>
        <source> (hh:mm:ss.fff; Up/Down: one frame)</source>
        <translation> (hh:mm:ss.fff&#xa0;; Haut/Bas&#xa0;: une image)</translation>
    </message>
    <message>
        <source>Start of the marked range</source>
        <translation>Début de la plage marquée</translation>
    </message>
    <message>
        <source>End of the marked range</source>
        <translation>Fin de la plage marquée</translation>
    </message>
    <message>
        <source>Timeline</source>
        <translation>Ligne temporelle</translation>
    </message>
    <message>
        <source>Marks above the bar: the scale, a mark every tenth of the video.
Orange marks below it: key frames, where a copied clip can start.</source>
        <translation>Traits au-dessus de la barre : l&apos;échelle, un trait par dixième de la vidéo.
Traits orange en dessous : images clés, où un clip copié peut commencer.</translation>
    </message>
    <message>
        <source>%1: %2%</source>
        <translation>%1 : %2 %</translation>
    </message>
    <message>
        <source>, %1 left</source>
        <translation>, encore %1</translation>
    </message>
    <message>
        <source>No cut points: %1</source>
        <translation>Aucun point de coupe : %1</translation>
    </message>
    <message>
        <source>Finding scene changes</source>
        <translation>Recherche des changements de scène</translation>
    </message>
    <message>
        <source>Finding black stretches</source>
        <translation>Recherche des passages noirs</translation>
    </message>
    <message>
        <source>Finding silences</source>
        <translation>Recherche des silences</translation>
    </message>
    <message>
        <source>Find Scene Changes</source>
        <translation>Trouver les changements de scène</translation>
    </message>
    <message>
        <source>Find Black Stretches</source>
        <translation>Trouver les passages noirs</translation>
    </message>
    <message>
        <source>Find Silences</source>
        <translation>Trouver les silences</translation>
    </message>
    <message>
        <source>Stop Finding</source>
        <translation>Arrêter la recherche</translation>
    </message>
    <message>
        <source>Remove This Cut Point (Delete)</source>
        <translation>Retirer ce point de coupe (Suppr)</translation>
    </message>
    <message>
        <source>Remove All Cut Points</source>
        <translation>Retirer tous les points de coupe</translation>
    </message>
    <message>
        <source>Split at the Cut Points</source>
        <translation>Découper aux points de coupe</translation>
    </message>
    <message>
        <source>+ Segment</source>
        <translation>+ Extrait</translation>
    </message>
    <message>
        <source>Add the marked range as a segment (A)</source>
        <translation>Ajouter la plage marquée comme segment (A)</translation>
    </message>
    <message>
        <source>Segments</source>
        <translation>Liste des segments</translation>
    </message>
    <message>
        <source>Import a Cut List</source>
        <translation>Importer une liste de coupes</translation>
    </message>
    <message>
        <source>Cut lists (*.csv *.txt *.tsv *.chapters)</source>
        <translation>Listes de coupes (*.csv *.txt *.tsv *.chapters)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>%1 ne peut pas être lu : %2</translation>
    </message>
    <message>
        <source>%1 is not taken: %2</source>
        <translation>%1 n&apos;est pas repris : %2</translation>
    </message>
    <message>
        <source>Export the Segments</source>
        <translation>Exporter les segments</translation>
    </message>
    <message>
        <source>CSV (*.csv)</source>
        <translation>CSV (*.csv)</translation>
    </message>
    <message>
        <source>Label track (*.txt)</source>
        <translation>Piste de repères (*.txt)</translation>
    </message>
    <message>
        <source>Chapter lines (*.chapters)</source>
        <translation>Lignes de chapitres (*.chapters)</translation>
    </message>
    <message>
        <source>Matroska chapters (*.xml)</source>
        <translation>Chapitres Matroska (*.xml)</translation>
    </message>
    <message>
        <source>%1 cannot be written: %2</source>
        <translation>%1 ne peut pas être écrit : %2</translation>
    </message>
    <message>
        <source>Find Cut Points...</source>
        <translation>Trouver des points de coupe...</translation>
    </message>
    <message>
        <source>+ Queue</source>
        <translation>+ File</translation>
    </message>
    <message>
        <source>Add the open file to the queue with its range, segments and output choices (Q)</source>
        <translation>Ajouter le fichier ouvert à la file d&apos;attente avec sa plage, ses segments et ses choix de sortie (Q)</translation>
    </message>
    <message>
        <source>Make Segments of the Cut Points</source>
        <translation>Faire des segments des points de coupe</translation>
    </message>
    <message>
        <source>A copy cuts here: this point is a key frame</source>
        <translation>Une copie coupe ici : ce point est une image clé</translation>
    </message>
    <message>
        <source>A copy cuts at the key frame of %1, %2 s later</source>
        <translation>Une copie coupe à l'image clé de %1, %2 s plus tard</translation>
    </message>
    <message>
        <source>A copy cuts at the key frame of %1, %2 s earlier</source>
        <translation>Une copie coupe à l'image clé de %1, %2 s plus tôt</translation>
    </message>
</context>
<context>
    <name>quillet::ui::TimelineStripView</name>
    <message>
        <source>Pictures of the video along the timeline, and its sound&apos;s loudness under them. Coloured lines: cut points found in the video.</source>
        <translation>Images de la vidéo le long de la ligne de temps, et sous elles le volume du son. Lignes de couleur : points de coupe trouvés dans la vidéo.</translation>
    </message>
</context>
</TS>
