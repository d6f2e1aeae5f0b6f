"""Every sound effect and the music, as synthesis definitions for the engine's synthesizer."""


def env(a, d=0.05, s=0.3, r=0.05):
    return {"attack": a, "decay": d, "sustain": s, "release": r}


def layer(wave, duration, volume=1.0, **kw):
    l = {"wave": wave, "duration": duration, "volume": volume}
    l.update(kw)
    return l


def sfx(layers, volume=0.6):
    return {"kind": "sound", "sampleRate": 22050, "volume": volume, "layers": layers}


def thud(freq, to, dur, noise_cut, seed, vol=0.6):
    return sfx([layer("noise", dur * 0.6, 0.8, lowpass=noise_cut, seed=seed, envelope=env(0.001, 0.03, 0.2, 0.03)),
                layer("sine", dur, 0.9, frequency=freq, sweepTo=to, envelope=env(0.002, 0.05, 0.35, 0.05))], vol)


# Effects that code and content play by name.
EFFECTS = {
    "EnemyPunchHit": thud(140, 50, 0.14, 2400, 7),
    "EnemyGroundPunchHit": thud(90, 40, 0.2, 1400, 8, 0.7),
    "HeavyHit": thud(110, 35, 0.26, 1800, 9, 0.75),
    "KickHit": thud(180, 60, 0.13, 3400, 10),
    "DefendHit": sfx([layer("square", 0.08, 0.4, frequency=900, sweepTo=600, envelope=env(0.001, 0.02, 0.2, 0.03)),
                      layer("noise", 0.05, 0.5, lowpass=6000, seed=3, envelope=env(0.0005, 0.02, 0.1, 0.02))], 0.5),
    "Drop": sfx([layer("sine", 0.18, 1.0, frequency=120, sweepTo=45, envelope=env(0.002, 0.06, 0.3, 0.08)),
                 layer("noise", 0.12, 0.4, lowpass=900, seed=12, envelope=env(0.001, 0.04, 0.2, 0.05))], 0.6),
    "EnemyDeath": sfx([layer("saw", 0.45, 0.35, frequency=220, sweepTo=70, lowpass=1500,
                             envelope=env(0.01, 0.1, 0.5, 0.2)),
                       layer("noise", 0.3, 0.3, lowpass=1200, seed=13, envelope=env(0.005, 0.1, 0.2, 0.1))], 0.5),
    "FootStep": sfx([layer("noise", 0.05, 0.6, lowpass=700, seed=14, envelope=env(0.001, 0.02, 0.1, 0.02))], 0.25),
    "ButtonStart": sfx([layer("square", 0.08, 0.35, note="C5", envelope=env(0.002, 0.03, 0.5, 0.02)),
                        layer("square", 0.12, 0.35, note="G5", delay=0.07, envelope=env(0.002, 0.03, 0.5, 0.05))],
                       0.45),
    "ButtonClick": sfx([layer("square", 0.05, 0.35, note="E5", envelope=env(0.001, 0.02, 0.4, 0.02))], 0.4),
    "CoinBuy": sfx([layer("square", 0.07, 0.3, note="B5", envelope=env(0.001, 0.02, 0.6, 0.02)),
                    layer("square", 0.2, 0.3, note="E6", delay=0.07, envelope=env(0.001, 0.05, 0.5, 0.1))], 0.45),
    "CrateBreak": sfx([layer("noise", 0.3, 0.9, lowpass=2500, seed=15, envelope=env(0.001, 0.08, 0.25, 0.12)),
                       layer("triangle", 0.2, 0.5, frequency=200, sweepTo=90, envelope=env(0.001, 0.05, 0.3, 0.08))],
                      0.6),
    "Gunshot": sfx([layer("noise", 0.18, 1.0, lowpass=5000, seed=16, envelope=env(0.0005, 0.04, 0.15, 0.1)),
                    layer("sine", 0.1, 0.8, frequency=150, sweepTo=50, envelope=env(0.001, 0.03, 0.2, 0.05))], 0.55),
    "Laser": sfx([layer("square", 0.25, 0.4, frequency=1400, sweepTo=300, envelope=env(0.002, 0.05, 0.5, 0.1))],
                 0.4),
    "Throw": sfx([layer("noise", 0.2, 0.5, lowpass=1800, seed=17, envelope=env(0.05, 0.05, 0.4, 0.08))], 0.35),
    "Explosion": sfx([layer("noise", 0.9, 1.0, lowpass=900, seed=18, envelope=env(0.002, 0.2, 0.4, 0.5)),
                      layer("sine", 0.7, 0.9, frequency=70, sweepTo=25, envelope=env(0.002, 0.2, 0.4, 0.3))], 0.75),
    "Fire": sfx([layer("noise", 0.8, 0.6, lowpass=1500, seed=19, envelope=env(0.05, 0.2, 0.5, 0.4))], 0.45),
    "Pickup": sfx([layer("triangle", 0.1, 0.5, note="A5", envelope=env(0.001, 0.03, 0.6, 0.03)),
                   layer("triangle", 0.16, 0.5, note="E6", delay=0.08, envelope=env(0.001, 0.04, 0.6, 0.08))], 0.5),
    "WeaponBreak": sfx([layer("noise", 0.25, 0.8, lowpass=4000, seed=20, envelope=env(0.001, 0.05, 0.2, 0.1)),
                        layer("square", 0.15, 0.3, frequency=600, sweepTo=200, envelope=env(0.001, 0.04, 0.3, 0.06))],
                       0.55),
    "WeaponSwing": sfx([layer("noise", 0.16, 0.5, lowpass=2200, seed=21, envelope=env(0.03, 0.04, 0.4, 0.06))], 0.35),
    "LevelComplete": sfx([layer("square", 0.15, 0.3, note="C5", envelope=env(0.002, 0.04, 0.6, 0.05)),
                          layer("square", 0.15, 0.3, note="E5", delay=0.15, envelope=env(0.002, 0.04, 0.6, 0.05)),
                          layer("square", 0.4, 0.3, note="G5", delay=0.3, envelope=env(0.002, 0.1, 0.6, 0.2))], 0.5),
}


def voice(kind, pitch, seed):
    """A short vocal-ish grunt: a swept buzz through a low-pass, pitched per fighter."""
    if kind == "Hit":
        return sfx([layer("saw", 0.16, 0.5, frequency=pitch * 1.2, sweepTo=pitch * 0.8, lowpass=pitch * 6,
                          envelope=env(0.005, 0.05, 0.5, 0.06)),
                    layer("noise", 0.1, 0.2, lowpass=2000, seed=seed, envelope=env(0.002, 0.03, 0.3, 0.04))], 0.45)
    if kind == "Knockdown":
        return sfx([layer("saw", 0.3, 0.5, frequency=pitch * 1.4, sweepTo=pitch * 0.7, lowpass=pitch * 5,
                          envelope=env(0.005, 0.08, 0.6, 0.1))], 0.5)
    if kind == "Death":
        return sfx([layer("saw", 0.7, 0.5, frequency=pitch * 1.3, sweepTo=pitch * 0.45, lowpass=pitch * 5,
                          envelope=env(0.01, 0.2, 0.6, 0.3)),
                    layer("noise", 0.4, 0.15, lowpass=1500, seed=seed, envelope=env(0.01, 0.1, 0.4, 0.2))], 0.5)
    # Attack shout
    return sfx([layer("saw", 0.14, 0.45, frequency=pitch, sweepTo=pitch * 1.25, lowpass=pitch * 7,
                      envelope=env(0.004, 0.04, 0.6, 0.05))], 0.4)


# Seven level themes and the boss theme: (tempo, key offset in semitones, lead pattern, bass pattern).
LEAD_PATTERNS = [
    ["E4", "G4", "A4", "G4", "E4", "D4", "E4", "rest"],
    ["A4", "C5", "D5", "E5", "D5", "C5", "A4", "G4"],
    ["D4", "F4", "A4", "F4", "G4", "E4", "D4", "rest"],
    ["B4", "A4", "G4", "E4", "G4", "A4", "B4", "D5"],
    ["C5", "rest", "C5", "D5", "E5", "rest", "G4", "A4"],
    ["E4", "E4", "G4", "E4", "A4", "G4", "E4", "D4"],
    ["G4", "B4", "D5", "B4", "A4", "F#4", "G4", "rest"],
]
BASS_PATTERNS = [["E2", "E2", "C2", "D2"], ["A1", "A1", "F2", "G2"], ["D2", "D2", "A1", "C2"],
                 ["E2", "G2", "A2", "B1"], ["C2", "C2", "G1", "A1"], ["E2", "D2", "C2", "B1"],
                 ["G1", "G1", "D2", "C2"]]
TEMPI = [132, 140, 126, 150, 118, 144, 136]


def track_song(tempo, transpose, lead, bass, boss=False):
    drums = []
    for bar in range(4):
        for beat in range(8):
            drums.append(["C4", 0.5] if beat % 2 == 0 or (boss and beat % 4 == 3) else ["rest", 0.5])
    lead_notes = [[n, 0.5] for _ in range(2) for n in lead] + [[n, 0.5] for n in reversed(lead)] + \
        [[n, 0.5] for n in lead]
    bass_notes = [[n, 1] for _ in range(4) for n in bass]
    return {"kind": "sound", "sampleRate": 16000, "tempo": tempo, "volume": 0.8, "tracks": [
        {"wave": "square", "volume": 0.15, "gate": 0.6, "transpose": transpose,
         "envelope": env(0.005, 0.08, 0.5, 0.04), "notes": lead_notes},
        {"wave": "triangle" if not boss else "saw", "volume": 0.3 if not boss else 0.2, "gate": 0.8,
         "transpose": transpose, "lowpass": 0 if not boss else 900, "notes": bass_notes},
        {"wave": "noise", "volume": 0.1, "gate": 0.25, "lowpass": 6000,
         "envelope": env(0.001, 0.05, 0, 0.01), "notes": drums}]}


def generate(out, voices):
    for name, d in EFFECTS.items():
        out.put("Sounds/" + name, d)
    for i in range(7):
        out.put("Music/Level%d" % (i + 1), track_song(TEMPI[i], (i * 5) % 7 - 3, LEAD_PATTERNS[i], BASS_PATTERNS[i]))
    out.put("Music/Boss", track_song(160, -2, ["E4", "F4", "E4", "D#4", "E4", "B4", "A4", "F4"],
                                     ["E1", "E1", "F1", "E1"], boss=True))
    out.put("Music/Menu", track_song(104, 0, ["C5", "E5", "G5", "E5", "F5", "D5", "B4", "G4"],
                                     ["C2", "A1", "F1", "G1"]))
    for name, (kind, pitch, seed) in voices.items():
        out.put("Sounds/Voices/" + name, voice(kind, pitch, seed))

    # The audio player's list. "Music" holds the seven level themes (the random pick draws an index
    # below 7) and the boss music sits at position 7, where the boss hand-over looks for it.
    items = [{"name": "Music", "volume": 0.8, "loop": True,
              "clip": [{"asset": "Music/Level%d" % (i + 1)} for i in range(7)]}]
    items += [{"name": "PunchHit", "volume": 0.9, "clip": [{"asset": "Sounds/PunchHit"}, {"asset": "Sounds/KickHit"}]},
              {"name": "EnemyPunchHit", "volume": 0.9, "clip": [{"asset": "Sounds/EnemyPunchHit"}]},
              {"name": "EnemyGroundPunchHit", "clip": [{"asset": "Sounds/EnemyGroundPunchHit"}]},
              {"name": "DefendHit", "volume": 0.8, "clip": [{"asset": "Sounds/DefendHit"}]},
              {"name": "Drop", "volume": 0.8, "MinTimeBetweenCall": 0.1, "clip": [{"asset": "Sounds/Drop"}]},
              {"name": "EnemyDeath", "clip": [{"asset": "Sounds/EnemyDeath"}]}]
    items.append({"name": "BossMusic", "volume": 0.85, "loop": True, "clip": [{"asset": "Music/Boss"}]})
    assert len(items) == 8 and items[7]["name"] == "BossMusic"
    items += [{"name": "MenuMusic", "volume": 0.7, "loop": True, "clip": [{"asset": "Music/Menu"}] * 7},
              {"name": "FootStep", "volume": 0.5, "MinTimeBetweenCall": 0.15, "clip": [{"asset": "Sounds/FootStep"}]}]
    for name in ["HeavyHit", "KickHit", "ButtonStart", "ButtonClick", "CoinBuy", "CrateBreak", "Gunshot", "Laser",
                 "Throw", "Explosion", "Fire", "Pickup", "WeaponBreak", "WeaponSwing", "LevelComplete"]:
        items.append({"name": name, "clip": [{"asset": "Sounds/" + name}]})
    for name in voices:
        items.append({"name": name, "volume": 0.8, "MinTimeBetweenCall": 0.2,
                      "clip": [{"asset": "Sounds/Voices/" + name}]})
    return items
