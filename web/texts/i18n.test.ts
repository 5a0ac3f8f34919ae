import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { KEYS } from '../storage/stored';
import { MemoryStorage } from '../../tests/support/memory-storage';
import { useStorage } from '../storage/store';
import {
  ballCount,
  environmentLanguages,
  getLanguage,
  languageFromLocale,
  loadLanguage,
  materialName,
  noteName,
  setLanguage,
  text,
  textWith,
  voicingName,
  type TextKey,
} from './i18n';
import { EN } from './texts-en';
import { ES } from './texts-es';

let storage: MemoryStorage;
beforeEach(() => {
  storage = new MemoryStorage();
  useStorage(storage);
});
afterEach(() => {
  useStorage(new MemoryStorage());
  setLanguage('en');
});

// The texts the page must show, by key: English, then Spanish.
const TEXTS: readonly (readonly [TextKey, string, string])[] = [
  [
    'hint',
    'touch a ball and pull to set the tempo; drag down to delete',
    'toca una bola y arrastra para fijar el tempo; arrastra hacia abajo para borrar',
  ],
  ['mute', 'Mute', 'Silencio'],
  ['pause', 'Pause', 'Pausa'],
  ['resume', 'Resume', 'Reanudar'],
  ['chordButton', 'New balls: {chord}', 'Bolas nuevas: {chord}'],
  ['menuTitle', 'Tempos', 'Tempos'],
  ['addTempo', '+ Add tempo', '+ Añadir tempo'],
  ['reset', 'Reset', 'Restablecer'],
  ['showTempo', 'Always show tempo and tone', 'Mostrar siempre tempo y tono'],
  ['musicalMode', 'Musical metronome', 'Metrónomo musical'],
  ['beatsPerBar', 'Beats per bar', 'Pulsos por compás'],
  ['accent', 'Accent', 'Acento'],
  ['accentRing', 'Bell', 'Campana'],
  ['accentSoft', 'Louder', 'Más fuerte'],
  ['accentOff', 'Off', 'Sin acento'],
  ['tapTempo', 'Tap tempo', 'Pulsar tempo'],
  [
    'scaleHint',
    'Musical mode: the classic scale replaces favorite tempos',
    'Modo musical: la escala clásica sustituye a los tempos favoritos',
  ],
  ['language', 'Language', 'Idioma'],
  ['pictureDelay', 'Picture delay', 'Retraso de la imagen'],
  ['haptics', 'Vibrate on accent', 'Vibrar en el acento'],
  ['trash', 'Delete', 'Borrar'],
  ['lock', 'Lock', 'Bloquear'],
  ['unlock', 'Unlock', 'Desbloquear'],
  ['setsHeading', 'Starter sets', 'Conjuntos'],
  ['setMetro60', 'Metronome 60', 'Metrónomo 60'],
  ['setMetro90', 'Metronome 90', 'Metrónomo 90'],
  ['setMetro120', 'Metronome 120', 'Metrónomo 120'],
  ['setMetro160', 'Metronome 160', 'Metrónomo 160'],
  ['setBlagovest', 'Blagovest (single bell)', 'Blagovest (campana grave)'],
  ['setWave8', 'Pendulum wave (8)', 'Onda de péndulo (8)'],
  ['setDvuzvon', 'Dvuzvon (two bells)', 'Dvuzvon (dos campanas)'],
  ['setTrezvon', 'Trezvon (all bells)', 'Trezvon (todas las campanas)'],
  ['setPerezvon', 'Perezvon (festive chime)', 'Perezvon (repique festivo)'],
  ['setGreek', 'Greek rhythm (semantron)', 'Ritmo griego (semantrón)'],
  ['setOrgan', 'Organ chord (major)', 'Órgano (acorde mayor)'],
  ['setStrings', 'Strings (minor)', 'Cuerdas (menor)'],
  ['setTwinkle', 'Twinkle Twinkle', 'Estrellita'],
  ['schemeDefault', 'Scheme', 'Esquema'],
  ['schemesHeadingShort', 'Schemes', 'Esquemas'],
  ['settingsHeading', 'Settings', 'Ajustes'],
  ['tabScene', 'Scene', 'Escena'],
  ['sceneHint', 'Scene metronomes', 'Metrónomos de la escena'],
  ['fieldTempo', 'Tempo', 'Tempo'],
  ['fieldTone', 'Tone', 'Tono'],
  ['fieldInstrument', 'Instrument', 'Instrumento'],
  ['fieldChord', 'Chord', 'Acorde'],
  ['fieldEntry', 'Entry', 'Entrada'],
  ['toneAuto', 'Auto', 'Auto'],
  ['ballLabel', 'Ball', 'Bola'],
  ['clearScene', 'Clear scene', 'Limpiar escena'],
  ['schemeName', 'scheme name', 'nombre del esquema'],
  ['save', 'Save', 'Guardar'],
  ['open', 'Open', 'Abrir'],
  ['noSchemes', 'Nothing saved yet.', 'Nada guardado todavía.'],
  [
    'schemeExists',
    '“{name}” is already saved. Replace it?',
    '«{name}» ya está guardado. ¿Reemplazarlo?',
  ],
  ['schemeReplace', 'Replace', 'Reemplazar'],
  ['schemeKeepBoth', 'Keep both', 'Conservar ambos'],
  ['rename', 'Rename', 'Renombrar'],
  ['schemeNameLimit', '{count} of {max} characters', '{count} de {max} caracteres'],
  ['schemeNameFull', 'At most {max} characters', 'Como máximo {max} caracteres'],
  ['saySchemeSaved', 'Scheme “{name}” saved', 'Esquema «{name}» guardado'],
  ['saySchemeRenamed', 'Scheme renamed “{name}”', 'Esquema renombrado «{name}»'],
  [
    'schemeNameTaken',
    '“{name}” is the name of another scheme',
    '«{name}» es el nombre de otro esquema',
  ],
  ['noTempos', 'No tempos. Add one.', 'Sin tempos. Añade uno.'],
  ['ball', 'ball', 'bola'],
  ['balls', 'balls', 'bolas'],
  ['creditsHeading', 'Credits', 'Créditos'],
  ['tempoUnit', 'BPM', 'BPM'],
  ['nameStage', 'Pendulum stage', 'Escenario de péndulos'],
  ['nameInstruments', 'Instruments', 'Instrumentos'],
  ['nameSets', 'Sets', 'Conjuntos'],
  ['nameMenu', 'Menu', 'Menú'],
  ['nameClose', 'Close', 'Cerrar'],
  ['nameTabs', 'Menu sections', 'Secciones del menú'],
  ['nameChord', 'Chord for new balls: {chord}', 'Acorde para bolas nuevas: {chord}'],
  ['nameFavouriteTempo', 'Favourite tempo {number}', 'Tempo favorito {number}'],
  ['nameRemoveTempo', 'Remove tempo', 'Quitar tempo'],
  ['nameRemoveScheme', 'Remove scheme', 'Quitar esquema'],
  ['keysHeading', 'Keys', 'Teclas'],
  [
    'keysNote',
    'Keys do nothing while a text or number field has focus, or with Ctrl, Alt or Super held (but Ctrl+Z).',
    'Las teclas no actúan mientras un campo de texto o de número tiene el foco, ni con Ctrl, Alt o Super pulsadas (salvo Ctrl+Z).',
  ],
  ['keysSpace', 'Space', 'Espacio'],
  ['keysPause', 'Pause or resume', 'Pausa o reanudar'],
  ['keysM', 'M', 'M'],
  ['keysMute', 'Mute or unmute', 'Silenciar o devolver el sonido'],
  ['keysL', 'L', 'L'],
  ['keysLock', 'Lock or unlock the stage', 'Bloquear o desbloquear el escenario'],
  ['keysT', 'T', 'T'],
  [
    'keysTap',
    'Tap tempo: the lead ball, the others in proportion',
    'Pulsar tempo: la bola guía, las demás en proporción',
  ],
  ['keysUpDown', 'Up / Down', 'Arriba / Abajo'],
  [
    'keysTempo',
    'Tempo of the selected ball +1 / −1 BPM, with Shift +10 / −10; in musical mode the next / previous classic tempo',
    'Tempo de la bola elegida +1 / −1 BPM, con Mayús +10 / −10; en modo musical, el tempo clásico siguiente / anterior',
  ],
  ['keysLeftRight', 'Left / Right', 'Izquierda / Derecha'],
  ['keysSelect', 'Select the previous / next ball', 'Elegir la bola anterior / siguiente'],
  ['keysPages', 'Page Up / Page Down', 'Re Pág / Av Pág'],
  [
    'keysTone',
    'Tone of the selected ball one step up / down',
    'Tono de la bola elegida un paso arriba / abajo',
  ],
  ['keysDelete', 'Delete', 'Supr'],
  ['keysRemove', 'Remove the selected ball', 'Quitar la bola elegida'],
  ['keysN', 'N', 'N'],
  [
    'keysNew',
    'A new ball in the middle of the widest free space, swinging at the last tempo used',
    'Una bola nueva en medio del mayor espacio libre, oscilando al último tempo usado',
  ],
  ['keysDigits', '1 … 9, 0, -, =', '1 … 9, 0, -, ='],
  [
    'keysInstrument',
    'Instrument 1 to 12 for new balls, in the order of the instrument menu',
    'Instrumento 1 a 12 para bolas nuevas, en el orden del menú de instrumentos',
  ],
  ['keysEscape', 'Escape', 'Esc'],
  [
    'keysClose',
    'Close the menu or the instrument menu; once more: clear the selection',
    'Cerrar el menú o el menú de instrumentos; otra vez: quitar la selección',
  ],
  ['keysUndo', 'Ctrl+Z', 'Ctrl+Z'],
  [
    'keysBringBack',
    'Bring back the ball, scene or scheme just deleted, for a few seconds',
    'Recuperar la bola, la escena o el esquema recién borrados, durante unos segundos',
  ],
  ['keysHelp', 'F1 or ?', 'F1 o ?'],
  ['keysList', 'This list of keys', 'Esta lista de teclas'],
  ['undo', 'Undo', 'Deshacer'],
  ['noticeBallDeleted', 'Ball deleted', 'Bola borrada'],
  ['noticeSchemeDeleted', 'Scheme “{name}” deleted', 'Esquema «{name}» borrado'],
  [
    'sayBallBack',
    'Ball {number} back: {tempo}, {note}, {instrument}',
    'Bola {number} recuperada: {tempo}, {note}, {instrument}',
  ],
  ['saySchemeBack', 'Scheme “{name}” back', 'Esquema «{name}» recuperado'],
  ['sayNothingToUndo', 'Nothing to undo', 'Nada que deshacer'],
  ['noticeSceneCleared', 'Scene cleared', 'Escena vaciada'],
  [
    'saySceneBack',
    'Scene back: {count} on the stage',
    'Escena recuperada: {count} en el escenario',
  ],
  ['noTempo', 'no tempo', 'sin tempo'],
  [
    'sayAdded',
    'Ball {number} added: {tempo}, {note}, {instrument}',
    'Bola {number} añadida: {tempo}, {note}, {instrument}',
  ],
  ['sayRemoved', 'Ball removed; {count} on the stage', 'Bola quitada; {count} en el escenario'],
  [
    'sayBall',
    'Ball {number}: {tempo}, {note}, {instrument}',
    'Bola {number}: {tempo}, {note}, {instrument}',
  ],
  ['sayNoSelection', 'No ball selected', 'Ninguna bola elegida'],
  ['sayNoBall', 'No ball on the stage', 'No hay bolas en el escenario'],
  ['sayFull', 'The stage is full', 'El escenario está lleno'],
  ['sayPaused', 'Paused', 'En pausa'],
  ['sayResumed', 'Playing', 'En marcha'],
  ['sayMuted', 'Sound off', 'Sonido apagado'],
  ['sayUnmuted', 'Sound on', 'Sonido encendido'],
  ['sayLocked', 'Stage locked', 'Escenario bloqueado'],
  ['idleReason', 'A metronome is playing', 'Un metrónomo está sonando'],
  ['sayUnlocked', 'Stage unlocked', 'Escenario desbloqueado'],
  [
    'sayInstrument',
    'Instrument for new balls: {instrument}',
    'Instrumento para bolas nuevas: {instrument}',
  ],
  ['sayEveryTempo', 'Every ball: {tempo}', 'Todas las bolas: {tempo}'],
  [
    'sayTapTempo',
    'Lead ball: {tempo}, the others in proportion',
    'Bola guía: {tempo}, las demás en proporción',
  ],
  ['tabPractice', 'Practice', 'Práctica'],
  [
    'practiceHint',
    'The whole scene speeds up and falls silent together, every ratio kept',
    'Toda la escena acelera y calla a la vez, sin perder ninguna proporción',
  ],
  ['trainerOn', 'Tempo trainer', 'Entrenador de tempo'],
  ['trainerFrom', 'From (BPM)', 'Desde (BPM)'],
  ['trainerTo', 'To (BPM)', 'Hasta (BPM)'],
  ['trainerStep', 'Step (BPM)', 'Paso (BPM)'],
  ['trainerBars', 'Every (bars)', 'Cada (compases)'],
  ['trainerMode', 'Change', 'Cambio'],
  ['trainerModeStep', 'In steps', 'Por pasos'],
  ['trainerModeSmooth', 'Smooth', 'Continuo'],
  ['silenceOn', 'Silent bars', 'Compases en silencio'],
  ['silencePlay', 'Play (bars)', 'Sonar (compases)'],
  ['silenceRest', 'Silent (bars)', 'Callar (compases)'],
  ['routines', 'Routines', 'Rutinas'],
  ['newRoutine', 'New routine', 'Nueva rutina'],
  ['routineDefaultName', 'Routine', 'Rutina'],
  [
    'noRoutines',
    'No routines yet: a routine plays saved schemes one after another.',
    'Aún no hay rutinas: una rutina toca esquemas guardados uno tras otro.',
  ],
  ['routineScheme', 'Scheme', 'Esquema'],
  ['routineUnit', 'Length in', 'Duración en'],
  ['routineBars', 'bars', 'compases'],
  ['routineMinutes', 'minutes', 'minutos'],
  ['routineMissing', '{name} (missing)', '{name} (no está)'],
  ['routineAddItem', 'Add a scheme', 'Añadir un esquema'],
  ['routineRemoveItem', 'Take out of the routine', 'Quitar de la rutina'],
  ['routineRemove', 'Remove routine', 'Quitar rutina'],
  ['routineLoop', 'Around again at the end', 'Volver a empezar al acabar'],
  ['routinePlay', 'Play', 'Tocar'],
  ['routineStop', 'Stop', 'Parar'],
  ['moveUp', 'Move up', 'Subir'],
  ['moveDown', 'Move down', 'Bajar'],
  [
    'routineNameTaken',
    'A routine is already called “{name}”',
    'Ya hay una rutina llamada «{name}»',
  ],
  ['sayRoutineRenamed', 'Routine renamed “{name}”', 'Rutina renombrada «{name}»'],
  ['noticeRoutineDeleted', 'Routine “{name}” deleted', 'Rutina «{name}» borrada'],
  ['sayRoutineBack', 'Routine “{name}” back', 'Rutina «{name}» recuperada'],
  [
    'routineNow',
    '{routine} {index}/{count}: {scheme}, {left}',
    '{routine} {index}/{count}: {scheme}, {left}',
  ],
  ['routineBarsLeft', '{bars} bars left', 'quedan {bars} compases'],
  ['routineTimeLeft', '{time} left', 'quedan {time}'],
  ['routineNext', 'next {scheme}', 'después {scheme}'],
  ['routineLast', 'the last', 'la última'],
  ['sayRoutineItem', '{scheme}, {index} of {count}', '{scheme}, {index} de {count}'],
  ['sayRoutineEnd', 'Routine “{name}” finished', 'Rutina «{name}» terminada'],
  ['keysEndHome', 'End / Home', 'Fin / Inicio'],
  [
    'keysItem',
    'a running routine’s next / previous scheme (a foot pedal set to send End drives it)',
    'el esquema siguiente / anterior de la rutina en marcha (un pedal que envíe Fin la lleva)',
  ],
  ['muteOn', 'Random silence', 'Silencio al azar'],
  ['muteChance', 'Chance (%)', 'Probabilidad (%)'],
  ['muteTo', 'Moving to (%)', 'Hacia (%)'],
  ['muteMinutes', 'Over (minutes of sound, 0 = fixed)', 'En (minutos de sonido, 0 = fija)'],
  ['muteUnit', 'Silent by', 'Callar por'],
  ['muteUnitBar', 'Bar', 'Compás'],
  ['muteUnitBeat', 'Beat', 'Pulso'],
  ['muteEach', 'Each ball draws for itself', 'Cada bola sortea por su cuenta'],
  ['muteHide', 'Dim the balls while silent', 'Atenuar las bolas en silencio'],
  ['timerMinutes', 'Pause after (minutes, 0 = off)', 'Pausar tras (minutos, 0 = no)'],
  ['countIn', 'Count-in', 'Entrada'],
  ['showCount', 'Show the count', 'Mostrar la cuenta'],
  ['listenOn', 'Listen to my playing', 'Escuchar cómo toco'],
  ['listenMark', 'Microphone on', 'Micrófono abierto'],
  ['listenOpening', 'Opening the microphone…', 'Abriendo el micrófono…'],
  [
    'listenListening',
    'Listening. Only timings are kept; the sound is never stored or sent.',
    'Escuchando. Solo se guardan los tiempos; el sonido nunca se guarda ni se envía.',
  ],
  ['listenCalibrate', 'Calibrate', 'Calibrar'],
  [
    'listenCalibrating',
    'Measuring the round trip: a few clicks…',
    'Midiendo la ida y vuelta: unos clics…',
  ],
  [
    'listenMeasured',
    'Listening. Round trip {ms} ms, measured from the clicks heard back.',
    'Escuchando. Ida y vuelta de {ms} ms, medida con los clics oídos.',
  ],
  [
    'listenHeadphones',
    'Listening. No click came back (headphones?), so the sound server’s {ms} ms are used.',
    'Escuchando. No volvió ningún clic (¿auriculares?), así que se usan los {ms} ms del servidor de sonido.',
  ],
  [
    'listenHeadphonesEngine',
    'Listening. No click came back (headphones?), so {ms} ms are used: the sound server’s figures and what the web engine held at the last calibration.',
    'Escuchando. No volvió ningún clic (¿auriculares?), así que se usan {ms} ms: las cifras del servidor de sonido y lo que el motor web retuvo en la última calibración.',
  ],
  [
    'listenNoMicrophone',
    'No microphone was found, so listening stopped.',
    'No se encontró ningún micrófono, así que se dejó de escuchar.',
  ],
  [
    'listenRefused',
    'The microphone was refused, so listening stopped.',
    'Se denegó el micrófono, así que se dejó de escuchar.',
  ],
  [
    'listenRemoved',
    'The microphone went away, so listening stopped.',
    'El micrófono desapareció, así que se dejó de escuchar.',
  ],
  [
    'listenStalled',
    'The microphone stopped giving sound, so listening stopped.',
    'El micrófono dejó de dar sonido, así que se dejó de escuchar.',
  ],
  [
    'listenFailed',
    'The microphone could not be opened, so listening stopped.',
    'No se pudo abrir el micrófono, así que se dejó de escuchar.',
  ],
  ['listenMatch', 'Match my strikes to', 'Comparar mis golpes con'],
  ['listenMatchEvery', 'Every ball', 'Todas las bolas'],
  ['listenMatchLead', 'The lead ball', 'La bola guía'],
  ['listenMatchBall', 'Ball {number}', 'Bola {number}'],
  ['countInNone', 'None', 'Ninguna'],
  ['countIn1', '1 bar', '1 compás'],
  ['countIn2', '2 bars', '2 compases'],
  ['countIn3', '3 bars', '3 compases'],
  ['countIn4', '4 bars', '4 compases'],
  ['timeLeft', 'Time left {time}', 'Quedan {time}'],
  ['sayTrainerStep', 'Trainer: {tempo}', 'Entrenador: {tempo}'],
  ['sayTrainerTarget', 'Target reached: {tempo}', 'Objetivo alcanzado: {tempo}'],
  ['sayPracticeOn', 'Practice on: {what}', 'Práctica activada: {what}'],
  ['sayPracticeOff', 'Practice off: {what}', 'Práctica desactivada: {what}'],
  ['practiceWhatTrainer', 'tempo trainer', 'entrenador de tempo'],
  ['practiceWhatSilence', 'silent bars', 'compases en silencio'],
  [
    'practiceWhatBoth',
    'tempo trainer and silent bars',
    'entrenador de tempo y compases en silencio',
  ],
  [
    'statusStep',
    'Step {step} of {steps} · target {tempo}',
    'Paso {step} de {steps} · objetivo {tempo}',
  ],
  ['statusSmooth', 'Smooth · target {tempo}', 'Continuo · objetivo {tempo}'],
  ['statusSilent', 'Silent bar', 'Compás en silencio'],
  ['statusPlaying', 'Playing bar', 'Compás que suena'],
  ['sayTimeUp', 'Practice time is up; paused', 'Se acabó el tiempo de práctica; en pausa'],
  ['keysP', 'P', 'P'],
  [
    'keysPractice',
    'Practice on or off: the tempo trainer and the silent bars',
    'Práctica sí o no: el entrenador de tempo y los compases en silencio',
  ],
  // Schemes to and from a file.
  ['exportSchemes', 'Export schemes…', 'Exportar esquemas…'],
  ['importSchemes', 'Import…', 'Importar…'],
  ['nameExportScheme', 'Export “{name}”', 'Exportar «{name}»'],
  [
    'schemeFileNone',
    'Choose at least one scheme to export.',
    'Elige al menos un esquema para exportar.',
  ],
  [
    'schemeFileSaved',
    'Schemes exported: {count}, to {path}',
    'Esquemas exportados: {count}, en {path}',
  ],
  ['schemeFileImported', 'Schemes imported: {count}', 'Esquemas importados: {count}'],
  // A click track to a sound file.
  ['exportTrack', 'Export…', 'Exportar…'],
  ['exportWhat', 'What', 'Qué'],
  ['exportCurrent', 'The current scene', 'La escena actual'],
  ['exportSchemeOption', 'Scheme “{name}”', 'Esquema «{name}»'],
  ['exportLength', 'Length', 'Duración'],
  ['exportBars', 'bars of the lead ball', 'compases de la bola guía'],
  ['exportMinutes', 'minutes', 'minutos'],
  ['exportCountIn', 'Count-in', 'Entrada'],
  [
    'exportPractice',
    'With practice: the tempo trainer, silent bars and random silence as set',
    'Con la práctica: el entrenador de tempo, los compases en silencio y el silencio aleatorio como están',
  ],
  ['exportBits', 'WAVE samples', 'Muestras WAVE'],
  [
    'exportFormats',
    'The file name’s ending chooses the format: .wav, .flac, .ogg (Vorbis) or .opus, 48 kHz stereo, or .mid for a MIDI file; at most 60 minutes, a routine once through.',
    'La terminación del nombre del archivo elige el formato: .wav, .flac, .ogg (Vorbis) u .opus, 48 kHz estéreo, o .mid para un archivo MIDI; 60 minutos como mucho, una rutina una vez de principio a fin.',
  ],
  ['exportStart', 'Choose the file and export…', 'Elegir el archivo y exportar…'],
  ['exportCancel', 'Cancel', 'Cancelar'],
  ['exportDialogTitle', 'Export a click track', 'Exportar una pista de clic'],
  ['exportProgress', 'Exporting… {percent} %', 'Exportando… {percent} %'],
  ['exportSaved', 'Exported {seconds} s to {path}', 'Exportados {seconds} s en {path}'],
  ['exportRoutineOption', 'Routine “{name}”', 'Rutina «{name}»'],
  ['exportWhole', 'the routine’s whole length', 'la rutina entera'],
  ['exportSeed', 'Random silence seed', 'Semilla del silencio aleatorio'],
  [
    'exportSavedSeed',
    'Exported {seconds} s to {path}, random silence from seed {seed}',
    'Exportados {seconds} s en {path}, silencio aleatorio de la semilla {seed}',
  ],
  [
    'exportBadSeed',
    'Give a seed: a whole number from 0 to 4294967295.',
    'Indica una semilla: un número entero de 0 a 4294967295.',
  ],
  [
    'exportRoutineMidi',
    'A routine is exported as a sound file only: choose .wav, .flac, .ogg or .opus.',
    'Una rutina se exporta solo como archivo de sonido: elige .wav, .flac, .ogg u .opus.',
  ],
  [
    'exportCancelled',
    'Export cancelled: no file was left.',
    'Exportación cancelada: no ha quedado ningún archivo.',
  ],
  [
    'exportFailed',
    'The export failed, and no file was left: {reason}',
    'La exportación ha fallado y no ha quedado ningún archivo: {reason}',
  ],
  [
    'exportUnknownFormat',
    'That file name has no ending Zendula can write: use .wav, .flac, .ogg, .opus or .mid.',
    'Ese nombre de archivo no tiene una terminación que Zendula sepa escribir: usa .wav, .flac, .ogg, .opus o .mid.',
  ],
  [
    'exportBadLength',
    'Give a length: whole bars from 1, or minutes above 0 and up to 60.',
    'Indica una duración: compases enteros desde 1, o minutos por encima de 0 y hasta 60.',
  ],
  ['exportNoBalls', 'There is no ball to export.', 'No hay ninguna bola que exportar.'],
  [
    'schemeFileTooLarge',
    'That file is larger than 50 MB: it is not a file of schemes. Nothing was imported.',
    'Ese archivo pasa de 50 MB: no es un archivo de esquemas. No se ha importado nada.',
  ],
  [
    'schemeFileNotSchemes',
    'That file is not a file of Zendula schemes. Nothing was imported.',
    'Ese archivo no es un archivo de esquemas de Zendula. No se ha importado nada.',
  ],
  [
    'schemeFileUnknownVersion',
    'That file of schemes was written by a newer Zendula, whose form this one cannot read. Nothing was imported.',
    'Ese archivo de esquemas es de un Zendula más nuevo, cuya forma este no sabe leer. No se ha importado nada.',
  ],
  [
    'schemeFileDamaged',
    'That file of schemes is damaged. Nothing was imported.',
    'Ese archivo de esquemas está dañado. No se ha importado nada.',
  ],
  [
    'schemeFileRoutines',
    'That file holds routines, which this Zendula cannot keep. Nothing was imported.',
    'Ese archivo trae rutinas, que este Zendula no puede guardar. No se ha importado nada.',
  ],
  [
    'schemeFileUnreadable',
    'That file could not be read. Nothing was imported.',
    'No se ha podido leer ese archivo. No se ha importado nada.',
  ],
  [
    'schemeFileUnwritable',
    'The file could not be written: {reason}',
    'No se ha podido escribir el archivo: {reason}',
  ],
  [
    'schemeClash',
    'A scheme called “{name}” is kept already.',
    'Ya hay un esquema llamado «{name}».',
  ],
  ['clashReplace', 'Replace', 'Sustituir'],
  ['clashKeepBoth', 'Keep both', 'Conservar ambos'],
  ['clashSkip', 'Skip', 'Omitir'],
  // How the player keeps time, beside the stage while listening.
  ['timingLate', '{ms} ms late', '{ms} ms tarde'],
  ['timingEarly', '{ms} ms early', '{ms} ms antes'],
  ['timingOnBeat', 'on the beat', 'a tiempo'],
  ['timingLast', 'Last strike: {off}', 'Último golpe: {off}'],
  [
    'timingRecent',
    'Last {count}: mean {mean}, spread {spread} ms',
    'Últimos {count}: media {mean}, dispersión {spread} ms',
  ],
  ['timingTrend', 'Last minute: {trend}', 'Último minuto: {trend}'],
  ['timingRushing', 'rushing', 'corriendo'],
  ['timingDragging', 'dragging', 'arrastrando'],
  ['timingSteady', 'steady', 'estable'],
  ['timingAfterSilence', 'After the silence: {off}', 'Tras el silencio: {off}'],
  ['timingNone', 'No strikes heard yet.', 'Aún no se ha oído ningún golpe.'],
  ['timingRead', 'Read my timing', 'Leer mi tiempo'],
  ['exportMidi', 'Export MIDI…', 'Exportar MIDI…'],
  ['midiBars', 'Bars', 'Compases'],
  [
    'midiFileSaved',
    'MIDI file of {bars} bars saved to {path}',
    'Archivo MIDI de {bars} compases guardado en {path}',
  ],
  [
    'midiFileEmpty',
    'There is no ball on the stage to export.',
    'No hay ninguna bola en el escenario que exportar.',
  ],
  [
    'midiFileTooLong',
    'A MIDI file holds at most 60 minutes: choose fewer bars.',
    'Un archivo MIDI dura como mucho 60 minutos: elige menos compases.',
  ],
  // The Log tab: what was practised.
  ['tabLog', 'Log', 'Registro'],
  [
    'logHint',
    'What you practised, drawn; the figures are below on request',
    'Lo que has practicado, dibujado; las cifras, abajo si las quieres',
  ],
  [
    'logMinutesTitle',
    'Minutes practised per day, last eight weeks',
    'Minutos de práctica por día, últimas ocho semanas',
  ],
  [
    'logTempoTitle',
    'Top tempo the trainer reached, per scheme',
    'Tempo más alto que alcanzó el entrenador, por esquema',
  ],
  [
    'logTimingTitle',
    'Timing per session while listening: mean and spread',
    'Tiempo por sesión con escucha: media y dispersión',
  ],
  ['logLate', 'late', 'tarde'],
  ['logEarly', 'early', 'antes'],
  ['logEmpty', 'Nothing practised yet.', 'Aún no hay práctica registrada.'],
  ['logNoTempo', 'No session with the trainer yet.', 'Aún ninguna sesión con el entrenador.'],
  ['logNoTiming', 'No session with listening yet.', 'Aún ninguna sesión con escucha.'],
  ['logNoScheme', 'No scheme', 'Sin esquema'],
  ['logFigures', 'Show the figures', 'Mostrar las cifras'],
  ['logDay', 'Day', 'Día'],
  ['logMinutes', 'Minutes', 'Minutos'],
  ['logScheme', 'Scheme', 'Esquema'],
  ['logTopBpm', 'Top BPM', 'BPM máximo'],
  ['logSession', 'Session', 'Sesión'],
  ['logMeanMs', 'Mean (ms, + late)', 'Media (ms, + tarde)'],
  ['logSpreadMs', 'Spread (ms)', 'Dispersión (ms)'],
  ['logClear', 'Clear the log…', 'Borrar el registro…'],
  [
    'logClearAsk',
    'Clear the whole practice log? It cannot be brought back.',
    '¿Borrar todo el registro de práctica? No se podrá recuperar.',
  ],
  ['logClearYes', 'Clear', 'Borrar'],
  ['logClearNo', 'Keep', 'Conservar'],
  ['logCleared', 'Practice log cleared', 'Registro de práctica borrado'],
  ['logKept', 'Practice log kept', 'Registro de práctica conservado'],
  ['logExport', 'Export as CSV…', 'Exportar como CSV…'],
  [
    'logExportNone',
    'Nothing is in the practice log to export.',
    'No hay nada en el registro de práctica que exportar.',
  ],
  [
    'logExported',
    'Practice log exported: {count} sessions, to {path}',
    'Registro de práctica exportado: {count} sesiones, en {path}',
  ],
  // Our own wording; it must name the sources of the recordings in
  // web/samples, so a change of recordings changes it.
  [
    'credits',
    'Zendula is a metronome instrument with a ball on a string.\n' +
      'The sampled instruments (woodblock, bell, triangle, deep bell, marimba, cowbell, timpani and gong) are rendered with FluidSynth from the Fluid (R3) General MIDI SoundFont by Frank Wen (MIT licence); the gong combines a synthesised gong body with a Fluid (R3) cymbal.',
    'Zendula es un instrumento metrónomo con una bola colgada de un hilo.\n' +
      'Los instrumentos muestreados (caja china, campana, triángulo, campana grave, marimba, cencerro, timbal y gong) están generados con FluidSynth a partir de la SoundFont Fluid (R3) General MIDI de Frank Wen (licencia MIT); el gong combina un cuerpo de gong sintetizado con un platillo de Fluid (R3).',
  ],
];

// The names of instruments (by material index), chords (by voicing index)
// and notes (by tone index), English, then Spanish.
const INSTRUMENTS: readonly (readonly [string, string])[] = [
  ['Wood', 'Madera'],
  ['Bell', 'Campana'],
  ['Glass', 'Vidrio'],
  ['Triangle', 'Triángulo'],
  ['Deep Bell', 'Campana grave'],
  ['Organ', 'Órgano'],
  ['Reed', 'Lengüeta'],
  ['Strings', 'Cuerdas'],
  ['Marimba', 'Marimba'],
  ['Cowbell', 'Cencerro'],
  ['Timpani', 'Timbal'],
  ['Gong', 'Gong'],
];

const CHORDS: readonly (readonly [string, string])[] = [
  ['Single', 'Nota'],
  ['Octave', 'Octava'],
  ['Power', 'Quinta'],
  ['Major', 'Mayor'],
  ['Minor', 'Menor'],
  ['Sus4', 'Sus4'],
];

const NOTES: readonly (readonly [string, string])[] = [
  ['C2', 'Do2'],
  ['D2', 'Re2'],
  ['E2', 'Mi2'],
  ['G2', 'Sol2'],
  ['A2', 'La2'],
  ['C3', 'Do3'],
  ['D3', 'Re3'],
  ['E3', 'Mi3'],
  ['G3', 'Sol3'],
  ['A3', 'La3'],
  ['C4', 'Do4'],
  ['D4', 'Re4'],
  ['E4', 'Mi4'],
  ['G4', 'Sol4'],
  ['A4', 'La4'],
  ['C5', 'Do5'],
  ['D5', 'Re5'],
  ['E5', 'Mi5'],
  ['G5', 'Sol5'],
  ['A5', 'La5'],
  ['C6', 'Do6'],
  ['D6', 'Re6'],
  ['E6', 'Mi6'],
  ['G6', 'Sol6'],
  ['A6', 'La6'],
  ['C7', 'Do7'],
];

describe('texts the page shows', () => {
  test('both languages have exactly the keys of the table', () => {
    const keys = TEXTS.map(([key]) => key).sort();
    expect(Object.keys(EN).sort()).toEqual(keys);
    expect(Object.keys(ES).sort()).toEqual(keys);
  });

  test.each(TEXTS)('%s', (key, en, es) => {
    setLanguage('en');
    expect(text(key)).toBe(en);
    setLanguage('es');
    expect(text(key)).toBe(es);
  });

  test.each([
    ['instrument', materialName, INSTRUMENTS],
    ['chord', voicingName, CHORDS],
    ['note', noteName, NOTES],
  ] as const)('every %s name in both languages', (_, name, table) => {
    for (const [column, code] of [
      [0, 'en'],
      [1, 'es'],
    ] as const) {
      setLanguage(code);
      expect(table.map((_, index) => name(index))).toEqual(table.map((row) => row[column]));
      // No name beyond the table: the next index falls back to the first.
      expect(name(table.length)).toBe(table[0]![column]);
    }
  });
});

describe('choosing a language', () => {
  test('Spanish changes the dock texts at once and is stored', () => {
    expect(setLanguage('es')).toBe('es');
    expect(getLanguage()).toBe('es');
    expect([text('mute'), text('pause'), text('lock'), text('unlock')]).toEqual([
      'Silencio',
      'Pausa',
      'Bloquear',
      'Desbloquear',
    ]);
    expect(storage.items.get(KEYS.language)).toBe('es');
    setLanguage('en');
    expect(text('mute')).toBe('Mute');
    expect(storage.items.get(KEYS.language)).toBe('en');
  });

  test.each(['fr', 'ES', '', 'english'])('a selector value %j gives English', (code) => {
    setLanguage('es');
    expect(setLanguage(code)).toBe('en');
    expect(text('pause')).toBe('Pause');
  });

  test('with storage that fails, the choice still holds for this run', () => {
    useStorage(new MemoryStorage({}, { reads: true, writes: true }));
    expect(() => setLanguage('es')).not.toThrow();
    expect(text('trash')).toBe('Borrar');
    expect(loadLanguage(['en-US'])).toBe('en');
  });
});

describe('loading the language at start', () => {
  // What the web view reports for LANG=es_ES.UTF-8, for an English locale,
  // and for none at all.
  const SPANISH = ['es-ES'];
  const ENGLISH = ['en-GB'];
  test.each([
    // A stored choice always wins over the locale.
    ['es', ENGLISH, 'es', 'Silencio'],
    ['en', SPANISH, 'en', 'Mute'],
    ['en', ENGLISH, 'en', 'Mute'],
    // A first start, or a value that is no language of the page: the locale's.
    [null, SPANISH, 'es', 'Silencio'],
    [null, ENGLISH, 'en', 'Mute'],
    [null, [], 'en', 'Mute'],
    ['de', SPANISH, 'es', 'Silencio'],
    ['"es"', ENGLISH, 'en', 'Mute'],
  ])('stored %j under the locale %j starts in %s', (stored, locale, code, mute) => {
    if (stored !== null) storage.items.set(KEYS.language, stored);
    expect(loadLanguage(locale)).toBe(code);
    expect(getLanguage()).toBe(code);
    expect(text('mute')).toBe(mute);
  });

  test.each([
    [['es'], 'es'],
    [['es-MX', 'en-US'], 'es'],
    [['ES-es'], 'es'],
    [['es_AR'], 'es'],
    // Only the most preferred language counts.
    [['en-US', 'es-ES'], 'en'],
    [['fr-FR', 'es-ES'], 'en'],
    // Not Spanish, though it starts with the same letters.
    [['eo'], 'en'],
    [['est'], 'en'],
    [['C'], 'en'],
    [[''], 'en'],
  ])('the preferred languages %j give %s', (tags, code) => {
    expect(languageFromLocale(tags)).toBe(code);
  });

  test('the preferred languages come from the navigator, whichever list it offers', () => {
    expect(environmentLanguages({ languages: ['es-ES', 'en'], language: 'es-ES' })).toEqual([
      'es-ES',
      'en',
    ]);
    expect(environmentLanguages({ languages: [], language: 'es-CL' })).toEqual(['es-CL']);
    expect(environmentLanguages({})).toEqual([]);
    expect(environmentLanguages(undefined)).toEqual([]);
  });
});

describe('names', () => {
  test.each([
    ['en', 4, 3, 14, 'Deep Bell', 'Major', 'A4'],
    ['es', 4, 3, 14, 'Campana grave', 'Mayor', 'La4'],
    ['en', 11, 5, 25, 'Gong', 'Sus4', 'C7'],
    // Indices without a name give the first name.
    ['en', 12, 6, 26, 'Wood', 'Single', 'C2'],
    ['es', 12, 6, 26, 'Madera', 'Nota', 'Do2'],
    ['en', -1, -1, -1, 'Wood', 'Single', 'C2'],
    ['en', 2.5, 1.5, 3.5, 'Wood', 'Single', 'C2'],
    ['es', NaN, NaN, NaN, 'Madera', 'Nota', 'Do2'],
  ])('%s: material %s, chord %s, tone %s', (code, m, v, n, material, chord, note) => {
    setLanguage(code);
    expect([materialName(m), voicingName(v), noteName(n)]).toEqual([material, chord, note]);
  });
});

describe('texts with values', () => {
  test.each([
    ['en', 'nameChord', { chord: 'Major' }, 'Chord for new balls: Major'],
    ['es', 'nameChord', { chord: 'Mayor' }, 'Acorde para bolas nuevas: Mayor'],
    [
      'es',
      'sayAdded',
      { number: 3, tempo: '120 BPM', note: 'Sol4', instrument: 'Órgano' },
      'Bola 3 añadida: 120 BPM, Sol4, Órgano',
    ],
    // A value that is not given leaves its place marked, so it shows up.
    ['en', 'sayRemoved', {}, 'Ball removed; {count} on the stage'],
  ] as const)('%s %s', (code, key, values, expected) => {
    setLanguage(code);
    expect(textWith(key, values)).toBe(expected);
  });
});

describe('counts of balls', () => {
  test.each([
    ['en', 0, '0 balls'],
    ['en', 1, '1 ball'],
    ['en', 2, '2 balls'],
    ['en', 12, '12 balls'],
    ['es', 1, '1 bola'],
    ['es', 5, '5 bolas'],
  ] as const)('%s: %i', (code, count, expected) => {
    setLanguage(code);
    expect(ballCount(count)).toBe(expected);
  });
});
