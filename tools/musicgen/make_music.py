#!/usr/bin/python3
"""The game's music: a small sequencer that renders the pieces written below
note by note through sox, mixes the voices, wraps the reverb tail round to
the start so that each piece loops without a seam, and encodes every piece
twice: as MP3 (lame) for the music folder and as OGG Vorbis (oggenc) for the
sound bank's music waves.

    make_music.py OUTPUT_FOLDER

writes
    OUTPUT_FOLDER/musik/<n>_<name>.mp3   the files the game plays in turn
                                         when it uses its music folder
    OUTPUT_FOLDER/sounds/music.swb       wave bank "Wavebank_Music": one OGG
                                         wave per piece ("menu", "auswahl",
                                         "ingame", "story"), the looping
                                         cues of "Soundbank_Music"

The rendering is deterministic: the same script makes the same notes.
Needs sox, lame and oggenc on the PATH.
"""

import concurrent.futures
import os
import shutil
import struct
import subprocess
import sys
import tempfile

RATE = 44100
NOTE_NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
REVERB_TAIL_SECONDS = 4


def frequency(note):
    """Frequency of a note name such as "A4", "F#3" or "Bb5"."""
    step = NOTE_NAMES[note[0]]
    rest = note[1:]
    while rest and rest[0] in "#b":
        step += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    midi = 12 * (int(rest) + 1) + step
    return 440.0 * 2.0 ** ((midi - 69) / 12.0)


def with_octave(note, octave):
    return note.rstrip("0123456789") + str(octave)


def transpose(note, octaves):
    head = note.rstrip("0123456789")
    return head + str(int(note[len(head):]) + octaves)


# Instruments: the sox synth arguments of one note of `frames` samples.
def pad(freq, frames):
    seconds = frames / RATE
    edge = min(0.35, seconds / 3)
    return ["synth", "%ds" % frames, "sine", "%.3f" % freq, "sine", "mix", "%.3f" % (freq * 1.003),
            "fade", "h", "%.3f" % edge, "-0", "%.3f" % edge]


def bass(freq, frames):
    return ["synth", "%ds" % frames, "triangle", "%.3f" % freq, "fade", "h", "0.02", "-0",
            "%.3f" % min(0.25, frames / RATE / 3)]


def pluck(freq, frames):
    return ["synth", "%ds" % frames, "pluck", "%.3f" % freq, "fade", "h", "0.002", "-0", "0.02"]


def lead(freq, frames):
    seconds = frames / RATE
    return ["synth", "%ds" % frames, "sine", "%.3f" % freq, "sine", "mix", "%.3f" % (freq * 2.0),
            "fade", "h", "%.3f" % min(0.04, seconds / 4), "-0", "%.3f" % min(0.15, seconds / 3),
            "tremolo", "5", "12"]


INSTRUMENTS = {"pad": pad, "bass": bass, "pluck": pluck, "lead": lead}


class Piece:
    """A piece: a tempo, bars of chords and voices of (note, beats) events."""

    def __init__(self, name, bpm, beats_per_bar, chords, progression, sections):
        self.name = name
        # Whole samples per eighth note, so that voices never drift apart.
        self.eighth = int(round(RATE * 30.0 / bpm))
        self.beats_per_bar = beats_per_bar
        self.chords = chords
        self.progression = progression
        self.sections = sections

    def frames(self, beats):
        return int(round(beats * 2)) * self.eighth

    def bars(self):
        return [chord for _ in self.sections for chord in self.progression]


def parse_line(text):
    """ "E5:2 G5:1 r:3" -> [("E5", 2.0), ("G5", 1.0), ("r", 3.0)]."""
    events = []
    for word in text.split():
        note, beats = word.split(":")
        events.append((note, float(beats)))
    return events


def voices_of(piece, arp_pattern, arp_octave=0):
    """The voices of a piece: pad (three chord tones held per bar), bass
    (root on the bar's first beat), arpeggio (eighths through the chord) and
    the melodies of the sections."""
    bars = piece.bars()
    beats = piece.beats_per_bar
    voices = {"pad0": [], "pad1": [], "pad2": [], "bass": [], "arp": [], "lead": []}
    for chord in bars:
        root, tones = piece.chords[chord]
        for i in range(3):
            voices["pad%d" % i].append(("pad", tones[i], beats))
        voices["bass"].append(("bass", root, beats * 0.75))
        # The last beat: the root an octave up in three-four, else the fifth.
        voices["bass"].append(("bass", transpose(root, 1) if beats == 3 else with_octave(tones[2], 2), beats * 0.25))
        arp_tones = [transpose(t, 1 + arp_octave) for t in tones] + [transpose(tones[0], 2 + arp_octave)]
        for index in arp_pattern:
            voices["arp"].append(("pluck", arp_tones[index], 0.5))
    if len(arp_pattern) != beats * 2:
        raise SystemExit("%s: an arpeggio of %d eighths in a bar of %d" % (piece.name, len(arp_pattern), beats * 2))
    for melody in piece.sections:
        events = parse_line(melody) if melody else [("r", beats * len(piece.progression))]
        total = sum(b for _, b in events)
        if abs(total - beats * len(piece.progression)) > 1e-6:
            raise SystemExit("%s: a section of %g beats, not %d" % (piece.name, total,
                                                                     beats * len(piece.progression)))
        voices["lead"].extend(("lead", note, b) for note, b in events)
    return voices


def run(command):
    if command[0] == "sox":
        # Repeatable: the plucks' noise and the dither are seeded alike on
        # every run, so that the same script makes the same bytes.
        command = ["sox", "-R"] + command[1:]
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class Renderer:
    """The distinct notes of one piece, each rendered once. One sox process
    renders them all: its effect chains, parted by "newfile", write one file
    per note (sox starts slowly; hundreds of processes would take long)."""

    def __init__(self, work, prefix):
        self.work = work
        self.prefix = prefix
        self.notes = {}

    def note_file(self, instrument, note, frames):
        key = (instrument, note, frames)
        if key not in self.notes:
            # The names sox gives the files of the output "<prefix>_.wav".
            self.notes[key] = os.path.join(self.work, "%s_%03d.wav" % (self.prefix, len(self.notes) + 1))
        return self.notes[key]

    def render(self):
        if len(self.notes) > 999:
            raise SystemExit("%s: more than 999 distinct notes" % self.prefix)
        chains = []
        for instrument, note, frames in self.notes:
            if note == "r":
                chains.append(["trim", "0", "%ds" % frames])
            else:
                # Headroom: the plucks reach full scale; the mix is
                # normalised at the end.
                chains.append(INSTRUMENTS[instrument](frequency(note), frames) + ["gain", "-3"])
        command = ["sox", "-r", str(RATE), "-n", "-c", "1", "-b", "16", os.path.join(self.work, self.prefix + "_.wav")]
        for index, chain in enumerate(chains):
            command += ([":", "newfile", ":"] if index else []) + chain
        run(command)
        for path in self.notes.values():
            if not os.path.exists(path):
                raise SystemExit("sox did not write " + path)


PIECE_VOLUMES = {"pad0": 0.22, "pad1": 0.18, "pad2": 0.18, "bass": 0.35, "arp": 0.4, "lead": 0.3}


def render_piece(work, piece, voices, out_wav):
    renderer = Renderer(work, piece.name)
    voice_files = {}
    for voice, events in voices.items():
        voice_files[voice] = [renderer.note_file(instrument, note, piece.frames(beats))
                              for instrument, note, beats in events]
    renderer.render()
    mix = []
    for voice, paths in voice_files.items():
        joined = os.path.join(work, "%s_%s.wav" % (piece.name, voice))
        run(["sox"] + paths + [joined])
        mix += ["-v", str(PIECE_VOLUMES[voice]), joined]
    dry = os.path.join(work, piece.name + "_dry.wav")
    wet = os.path.join(work, piece.name + "_wet.wav")
    body = os.path.join(work, piece.name + "_body.wav")
    tail = os.path.join(work, piece.name + "_tail.wav")
    # The plucks' bright attack is softened: the music stays in the background.
    run(["sox", "-m"] + mix + [dry, "lowpass", "5000"])
    length = piece.frames(piece.beats_per_bar * len(piece.bars()))
    run(["sox", dry, wet, "pad", "0", str(REVERB_TAIL_SECONDS), "reverb", "45", "50", "80"])
    # The tail that rings past the end is laid over the start: the piece
    # loops without a gap or a cut-off echo.
    run(["sox", wet, body, "trim", "0", "%ds" % length])
    run(["sox", wet, tail, "trim", "%ds" % length])
    run(["sox", "-m", "-v", "1", body, "-v", "1", tail, out_wav, "trim", "0", "%ds" % length, "gain", "-n", "-4"])


# ---------------------------------------------------------------------------
# The pieces. Chords: name -> (bass note, three tones for pad and arpeggio).
# Sections: one melody line per pass through the progression ("" = the
# accompaniment alone). Notes as "NAME:BEATS", "r" a rest.

MENU = Piece(
    "menu", 90, 3,
    {"C": ("C2", ["C4", "E4", "G4"]), "Am": ("A1", ["A3", "C4", "E4"]), "F": ("F2", ["F3", "A3", "C4"]),
     "G": ("G1", ["G3", "B3", "D4"]), "Em": ("E2", ["E3", "G3", "B3"])},
    ["C", "Am", "F", "G", "C", "Em", "F", "G", "Am", "F", "C", "G", "F", "G", "C", "C"],
    [
        "E5:2 G5:1 A5:1.5 G5:0.5 E5:1 F5:2 A5:1 G5:3 "
        "E5:1 D5:1 C5:1 B4:1.5 C5:0.5 D5:1 C5:1 A4:1 C5:1 D5:3 "
        "C5:1 E5:1 A5:1 A5:1.5 G5:0.5 F5:1 E5:1 G5:1 C6:1 B5:2 G5:1 "
        "A5:1 G5:1 F5:1 D5:1.5 E5:0.5 F5:1 E5:3 r:3",
        "G4:1 C5:1 E5:1 E5:2 C5:1 A4:1 C5:1 F5:1 D5:3 "
        "C5:1 E5:1 G5:1 G5:2 B4:1 C5:1.5 D5:0.5 C5:1 B4:3 "
        "A4:1 C5:1 E5:1 F5:2 E5:1 E5:1 D5:1 C5:1 D5:3 "
        "C5:1 A4:1 F4:1 B4:1.5 C5:0.5 D5:1 C5:3 r:3",
        "",
    ])

AUSWAHL = Piece(
    "auswahl", 100, 4,
    {"Dm": ("D2", ["D4", "F4", "A4"]), "G": ("G1", ["G3", "B3", "D4"]), "Bb": ("Bb1", ["Bb3", "D4", "F4"]),
     "F": ("F2", ["F3", "A3", "C4"]), "C": ("C2", ["C4", "E4", "G4"]), "A": ("A1", ["A3", "C#4", "E4"])},
    ["Dm", "G", "Dm", "G", "Bb", "F", "C", "A"],
    [
        "",
        "D5:1 F5:1 A5:1.5 G5:0.5 B5:2 A5:1 G5:1 F5:1 E5:1 D5:1 F5:1 G5:4 "
        "F5:1 D5:1 Bb4:1 D5:1 C5:1.5 D5:0.5 F5:2 E5:1 G5:1 E5:1 C5:1 C#5:2 E5:2",
        "A5:2 F5:1 D5:1 D5:1 G5:1 B5:2 A5:1.5 G5:0.5 F5:1 E5:1 D5:4 "
        "D5:1 F5:1 Bb5:2 A5:1 G5:1 F5:2 G5:1.5 F5:0.5 E5:1 G5:1 E5:4",
        "",
        "D5:1 F5:1 A5:1.5 G5:0.5 B5:2 A5:1 G5:1 F5:1 E5:1 D5:1 F5:1 G5:4 "
        "F5:1 D5:1 Bb4:1 D5:1 C5:1.5 D5:0.5 F5:2 E5:1 G5:1 E5:1 C5:1 C#5:2 E5:2",
    ])

INGAME = Piece(
    "ingame", 70, 4,
    {"F": ("F1", ["F3", "A3", "C4"]), "Dm": ("D2", ["D3", "F3", "A3"]), "Bb": ("Bb1", ["Bb3", "D4", "F4"]),
     "C": ("C2", ["C4", "E4", "G4"]), "Am": ("A1", ["A3", "C4", "E4"])},
    ["F", "Dm", "Bb", "C", "F", "Am", "Bb", "C"],
    [
        "A4:3 C5:1 D5:2 F5:2 E5:4 D5:2 C5:2 A4:3 G4:1 E5:2 C5:2 D5:3 C5:1 C5:4",
        "",
        "C5:2 F5:2 E5:2 D5:2 F5:3 D5:1 E5:4 A5:2 G5:1 F5:1 E5:2 C5:2 D5:2 F5:2 E5:2 G4:2",
        "",
    ])

STORY = Piece(
    "story", 66, 4,
    {"Am": ("A1", ["A3", "C4", "E4"]), "F": ("F1", ["F3", "A3", "C4"]), "C": ("C2", ["C4", "E4", "G4"]),
     "G": ("G1", ["G3", "B3", "D4"]), "E": ("E2", ["E3", "G#3", "B3"])},
    ["Am", "F", "C", "G", "Am", "F", "E", "E"],
    [
        "E5:3 A4:1 C5:2 F5:2 E5:3 G5:1 D5:4 C5:2 E5:2 A5:2 F5:2 G#5:3 B5:1 A5:4",
        "",
    ])

# Menu, level selection, in game: the order in which the music folder's
# files are played in turn.
PIECES = [(MENU, [0, 1, 2, 3, 2, 1]), (AUSWAHL, [0, 2, 1, 2, 3, 2, 1, 2]),
          (INGAME, [0, 1, 2, 3, 2, 1, 0, 1]), (STORY, [0, 1, 2, 3, 2, 1, 0, 1])]
FOLDER_PIECES = ["menu", "auswahl", "ingame"]
BANK_NAME = "Wavebank_Music"


def wave_bank(name, waves):
    """Our wave bank layout (docs/sound-formats.md)."""
    out = bytearray(b"ORVOWAVB")
    out += struct.pack("<I", 1)
    out += struct.pack("<I", len(name)) + name.encode()
    out += struct.pack("<I", len(waves))
    for wave_name, data in waves:
        out += struct.pack("<I", len(wave_name)) + wave_name.encode()
        out += struct.pack("<I", len(data)) + data
    return bytes(out)


def make_piece(work, out, piece, pattern):
    """Renders one piece and encodes it; the OGG file's bytes."""
    wav = os.path.join(work, piece.name + ".wav")
    ogg = os.path.join(work, piece.name + ".ogg")
    render_piece(work, piece, voices_of(piece, pattern), wav)
    encoders = [["oggenc", "-Q", "-q", "3", "-s", "1", "-o", ogg, wav]]
    if piece.name in FOLDER_PIECES:
        mp3 = os.path.join(out, "musik", "%d_%s.mp3" % (FOLDER_PIECES.index(piece.name) + 1, piece.name))
        encoders.append(["lame", "--quiet", "-V", "5", "--tt", piece.name, wav, mp3])
    running = [subprocess.Popen(command, stdout=subprocess.DEVNULL) for command in encoders]
    for process, command in zip(running, encoders):
        if process.wait() != 0:
            raise SystemExit("make_music.py: %s failed" % command[0])
    with open(ogg, "rb") as data:
        return data.read()


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    out = sys.argv[1]
    for tool in ("sox", "lame", "oggenc"):
        if shutil.which(tool) is None:
            raise SystemExit("make_music.py: %s is missing (scripts/setup.sh installs it)" % tool)
    os.makedirs(os.path.join(out, "musik"), exist_ok=True)
    os.makedirs(os.path.join(out, "sounds"), exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="musicgen") as work:
        # The pieces are made side by side, each in its own processes.
        with concurrent.futures.ThreadPoolExecutor(max_workers=len(PIECES)) as pool:
            made = [(piece.name, pool.submit(make_piece, work, out, piece, pattern)) for piece, pattern in PIECES]
            waves = [(name, future.result()) for name, future in made]
    with open(os.path.join(out, "sounds", "music.swb"), "wb") as bank:
        bank.write(wave_bank(BANK_NAME, waves))


if __name__ == "__main__":
    main()
