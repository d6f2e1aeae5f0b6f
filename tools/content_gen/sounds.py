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
    "HeavyHit": thud(110, 35, 0.26, 1800, 9, 0.75),
    "ButtonClick": sfx([layer("square", 0.05, 0.35, note="E5", envelope=env(0.001, 0.02, 0.4, 0.02))], 0.4),
    "CoinBuy": sfx([layer("square", 0.07, 0.3, note="B5", envelope=env(0.001, 0.02, 0.6, 0.02)),
                    layer("square", 0.2, 0.3, note="E6", delay=0.07, envelope=env(0.001, 0.05, 0.5, 0.1))], 0.45),
    "Gunshot": sfx([layer("noise", 0.18, 1.0, lowpass=5000, seed=16, envelope=env(0.0005, 0.04, 0.15, 0.1)),
                    layer("sine", 0.1, 0.8, frequency=150, sweepTo=50, envelope=env(0.001, 0.03, 0.2, 0.05))], 0.55),
    "Laser": sfx([layer("square", 0.25, 0.4, frequency=1400, sweepTo=300, envelope=env(0.002, 0.05, 0.5, 0.1))],
                 0.4),
    # The weapons' blows: a wooden knock and a ringing clang.
    "BatHit": sfx([layer("noise", 0.12, 0.7, lowpass=2500, seed=23, envelope=env(0.001, 0.03, 0.2, 0.04)),
                   layer("sine", 0.18, 0.9, frequency=420, sweepTo=180, envelope=env(0.001, 0.04, 0.3, 0.06))], 0.7),
    "PipeHit": sfx([layer("noise", 0.1, 0.6, lowpass=6000, seed=29, envelope=env(0.0005, 0.02, 0.2, 0.03)),
                    layer("sine", 0.45, 0.6, frequency=1250, envelope=env(0.001, 0.08, 0.4, 0.3)),
                    layer("sine", 0.4, 0.4, frequency=1870, envelope=env(0.001, 0.06, 0.3, 0.25))], 0.6),
    "Throw": sfx([layer("noise", 0.2, 0.5, lowpass=1800, seed=17, envelope=env(0.05, 0.05, 0.4, 0.08))], 0.35),
    "Fire": sfx([layer("noise", 0.8, 0.6, lowpass=1500, seed=19, envelope=env(0.05, 0.2, 0.5, 0.4))], 0.45),
    "LevelComplete": sfx([layer("square", 0.15, 0.3, note="C5", envelope=env(0.002, 0.04, 0.6, 0.05)),
                          layer("square", 0.15, 0.3, note="E5", delay=0.15, envelope=env(0.002, 0.04, 0.6, 0.05)),
                          layer("square", 0.4, 0.3, note="G5", delay=0.3, envelope=env(0.002, 0.1, 0.6, 0.2))], 0.5),
}


# Vowels as their first three resonances (Hz), for a grown man's voice; higher voices shift them up.
VOWELS = {"ah": (760, 1220, 2600), "uh": (620, 1080, 2450), "eh": (560, 1800, 2550), "oh": (520, 880, 2450)}


def vowel(name, pitch):
    shift = 1 + 0.22 * min(1.0, max(0.0, (pitch - 110) / 110))
    f1, f2, f3 = VOWELS[name]
    return [[round(f1 * shift), 110, 1.6], [round(f2 * shift), 140, 1.0], [round(f3 * shift), 220, 0.55]]


def voiced(pitch, start, end, dur, vowel_name, seed, breath=0.35, vibrato=0.0, attack=0.012, vol=0.85):
    """A shouted syllable: a buzz with the pitch's contour through a vowel, breath on its onset
    and under it, an envelope that swells and falls off."""
    f = vowel(vowel_name, pitch)
    layers = [layer("saw", dur, 1.0, frequency=round(pitch * start, 1), sweepTo=round(pitch * end, 1), formants=f,
                    envelope=env(attack, dur * 0.35, 0.55, dur * 0.4))]
    if vibrato:
        layers[0]["vibrato"] = {"rate": 5.5, "depth": vibrato}
    layers.append(layer("noise", min(0.06, dur), breath, seed=seed, formants=f,
                        envelope=env(0.004, 0.03, 0.3, 0.03)))
    layers.append(layer("noise", dur, breath * 0.35, seed=seed + 1, formants=f, envelope=env(0.02, dur * 0.3, 0.5, dur * 0.4)))
    return sfx(layers, vol)


def voice(kind, pitch, seed):
    """A fighter's or enemy's voice, pitched to it: shouts, grunts and cries as vowels."""
    if kind == "Hit":  # "ugh!"
        return voiced(pitch, 1.35, 0.85, 0.24, "uh", seed, breath=0.45)
    if kind == "Knockdown":  # "aah!"
        return voiced(pitch, 1.55, 0.7, 0.42, "ah", seed, breath=0.4, vibrato=0.25)
    if kind == "Death":  # a long falling cry
        return voiced(pitch, 1.45, 0.5, 0.95, "ah", seed, breath=0.3, vibrato=0.45, attack=0.02)
    # Attack shout: "hah!", rising then snapped off
    return voiced(pitch, 1.1, 1.4, 0.2, "eh" if seed % 2 else "ah", seed, breath=0.55, attack=0.008)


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


# The mix: music items at half volume (and the settings' music volume at half) keep the fight's
# themes some 7 dB under where they were, so that blows, at full volume, are heard over them.
# The audio player's list as the fight scene's start-up ships it: "Music" holds the seven fight
# themes (the random pick draws an index below 7) and the boss music sits at position 7, where
# the boss hand-over looks for it. The generated sounds follow these.
BASE_ITEMS = [
    {"name": "Music", "volume": 0.5, "clip": [{"asset": "Music/Fight%d" % i} for i in range(1, 8)], "loop": True},
    {"name": "PunchHit", "volume": 1.0, "clip": [{"asset": "Sounds/PunchHit"}]},
    {"name": "KickHit", "volume": 1.0, "clip": [{"asset": "Sounds/KickHit"}]},
    {"name": "EnemyPunchHit", "volume": 1.0, "clip": [{"asset": "Sounds/EnemyPunchHit"}]},
    {"name": "DefendHit", "volume": 0.8, "clip": [{"asset": "Sounds/DefendHit"}]},
    {"name": "Drop", "volume": 0.9, "clip": [{"asset": "Sounds/Drop"}], "MinTimeBetweenCall": 0.1},
    {"name": "FootStep", "volume": 0.5, "clip": [{"asset": "Sounds/FootStep"}]},
    {"name": "BossMusic", "volume": 0.5, "clip": [{"asset": "Music/Boss"}], "loop": True},
    {"name": "EnemyDeath", "volume": 0.9, "clip": [{"asset": "Sounds/EnemyDeath"}]},
    {"name": "EnemyGroundPunchHit", "volume": 1.0, "clip": [{"asset": "Sounds/EnemyGroundPunchHit"}]},
    {"name": "JumpVoice", "volume": 0.7, "clip": [{"asset": "Sounds/JumpVoice"}], "MinTimeBetweenCall": 0.2},
    {"name": "LandVoice", "volume": 0.7, "clip": [{"asset": "Sounds/LandVoice"}], "MinTimeBetweenCall": 0.2},
    {"name": "PlayerHurt", "volume": 0.8, "clip": [{"asset": "Sounds/PlayerHurt"}], "MinTimeBetweenCall": 0.3},
    {"name": "Pickup", "volume": 0.8, "clip": [{"asset": "Sounds/Pickup"}]},
    {"name": "Break", "volume": 0.9, "clip": [{"asset": "Sounds/Break"}]},
    {"name": "Swing", "volume": 0.6, "clip": [{"asset": "Sounds/Swing"}]},
    {"name": "ButtonStart", "volume": 0.8, "clip": [{"asset": "Sounds/ButtonStart"}]},
    {"name": "Explosion", "volume": 1.0, "clip": [{"asset": "Sounds/Explosion"}], "MinTimeBetweenCall": 0.1},
    # The weapons' blows (Pickups/Bat and Pipe name them): the heavier and the lighter hit.
    {"name": "BatHit", "volume": 1.0, "clip": [{"asset": "Sounds/KickHit"}]},
    {"name": "PipeHit", "volume": 1.0, "clip": [{"asset": "Sounds/PunchHit"}]},
]


# How the effects above play: a molotov's fire crackles for as long as it burns.
EFFECT_ITEMS = {"Fire": {"loop": True}}


def generate(out, voices):
    for name, d in EFFECTS.items():
        out.put("Sounds/" + name, d)
    out.put("Music/Menu", track_song(104, 0, ["C5", "E5", "G5", "E5", "F5", "D5", "B4", "G4"],
                                     ["C2", "A1", "F1", "G1"]))
    for name, (kind, pitch, seed) in voices.items():
        out.put("Sounds/Voices/" + name, voice(kind, pitch, seed))
    items = [dict(i) for i in BASE_ITEMS]
    assert items[7]["name"] == "BossMusic"
    items.append({"name": "MenuMusic", "volume": 0.5, "loop": True, "clip": [{"asset": "Music/Menu"}] * 7})
    for name in EFFECTS:
        item = {"name": name, "clip": [{"asset": "Sounds/" + name}]}
        item.update(EFFECT_ITEMS.get(name, {}))
        items.append(item)
    for name in voices:
        # A shout at every blow of a combo would drown it: at most one a second.
        items.append({"name": name, "volume": 0.8, "MinTimeBetweenCall": 1.0 if name.endswith("Attack") else 0.2,
                      "clip": [{"asset": "Sounds/Voices/" + name}]})
    return items
