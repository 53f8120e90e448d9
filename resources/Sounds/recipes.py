"""Every sound the program plays, synthesised with sox so that the set is
always complete. Recordings listed in recordings.tsv replace some of them.

recipes() maps each sound name (folder/name, no extension) to a Recipe. Random
choices come from generators seeded with the sound's name, so every build
makes the same sounds.
"""

import random
from dataclasses import dataclass

from soxsynth import Cat, Fx, Loop, Mix, Scatter, Silence, Synth


@dataclass
class Recipe:
    node: object
    loop: bool = False  # normalised by mean level; must loop without a click


def r3(x):
    return round(x, 3)


# ---------------------------------------------------------------- building blocks

def noise(length, effects="", kind="whitenoise", seed=0.0):
    """Noise of the given length; seed picks another stretch of sox's fixed
    noise sequence so that two noises differ."""
    off = r3(seed)
    return Synth(r3(length + off), kind, f"trim {off} {r3(length)} {effects}")


def at(node, delay):
    return Fx(node, f"pad {r3(delay)}") if delay > 0 else node


def decay(length, attack=0.002):
    """A hit: quick attack, then a fall to silence over the rest."""
    return f"fade l {r3(attack)} {r3(length)} {r3(length - attack)}"


def swell(length, attack, release):
    return f"fade q {r3(attack)} {r3(length)} {r3(release)}"


def ping(freq, length, partials=((1, 1.0),), effects=""):
    """A struck, ringing tone made of partials (ratio, level)."""
    tones = " ".join(f"sine {r3(freq * ratio)}" for ratio, _ in partials)
    down = ",".join(f"{i + 1}v{level}" for i, (_, level) in enumerate(partials))
    return Synth(length, tones, f"remix {down} {decay(length)} {effects}", voices=len(partials))


BELL = ((1, 1.0), (2.76, 0.5), (5.4, 0.25), (8.93, 0.12))
CHIME = ((1, 1.0), (2.0, 0.4), (3.0, 0.15))


def click(length=0.006, low=1500, high=6000, seed=0.0):
    return noise(length, f"highpass {low} lowpass {high} {decay(length, 0.0005)}", seed=seed)


def thud(freq=90, length=0.18, seed=0.0):
    return Mix([Synth(length, f"sine {freq}:{r3(freq * 0.55)}", decay(length, 0.002)),
                noise(length * 0.6, f"lowpass 500 {decay(length * 0.6)}", "brownnoise", seed)],
               volumes=[0.7, 0.5])


def brass(freq, length, effects=""):
    return Synth(length, f"sawtooth {freq}",
                 f"lowpass 2000 lowpass 3500 {swell(length, 0.03, min(0.25, length * 0.4))} {effects}")


def notes(sequence, voice, effects=""):
    """Notes one after another: sequence of (frequency, length, gap after)."""
    parts = []
    for freq, length, gap in sequence:
        parts.append(voice(freq, length))
        if gap:
            parts.append(Silence(gap))
    return Cat(parts, effects)


def pluck(freq, length):
    return Synth(length, f"pluck {freq}", decay(length, 0.003))


def soft(freq, length):
    return Mix([Synth(length, f"triangle {freq}", swell(length, 0.01, length * 0.7)),
                Synth(length, f"sine {r3(freq * 2)}", f"vol 0.3 {swell(length, 0.01, length * 0.6)}")])


def woodblock(freq, length=0.08):
    return Mix([ping(freq, length, ((1, 1.0), (2.3, 0.4))), click(0.004, 2000, 8000)], volumes=[0.8, 0.4])


def sides(rng, n):
    """A remix that sends the odd of n channels left and the even ones right,
    each at a random level; the levels of a side add up to at most 1."""
    return " ".join(",".join(f"{i + 1}v{r3(rng.uniform(0.5, 1.0) * 2 / n)}" for i in range(side, n, 2))
                    for side in (0, 1))


def applause(name, strength):
    """Two-sided applause that grows with the strength 4..10: each channel is
    one spectator, noise gated into claps at their own pace."""
    rng = random.Random(name)
    length = r3(1.6 + 0.35 * (strength - 4))
    n = 2 * (6 + 3 * (strength - 4))
    hands = " ".join(("whitenoise", "tpdfnoise")[i % 2] for i in range(n))
    pace = " ".join(f"square amod {r3(rng.uniform(3.3, 5.6))} 0 {int(rng.uniform(0, 100))} 6"
                    for _ in range(n))
    return Recipe(Synth(r3(length + 0.3), hands,
                        f"synth {pace} bandpass 1700 1.3o remix {sides(rng, n)} "
                        f"fade t 0.05 {r3(length + 0.3)} 0.9 reverb 30 50 60 100 0 -6",
                        channels=2, voices=n))


def babble(rng, length, per_side, low, high, rate=(2.5, 5.0)):
    """A two-sided murmur of voices: buzzing tones shaped into syllables."""
    n = 2 * per_side
    voices = " ".join(f"sawtooth {int(rng.uniform(low, high))}" for _ in range(n))
    syllables = " ".join(f"sine amod {r3(rng.uniform(*rate))} 0 {int(rng.uniform(0, 100))}" for _ in range(n))
    phrases = " ".join(f"sine amod {r3(rng.uniform(0.15, 0.5))} 0 {int(rng.uniform(0, 100))}" for _ in range(n))
    return Synth(length, voices, f"synth {syllables} synth {phrases} bandpass 750 1.5o remix {sides(rng, n)}",
                 channels=2, voices=n, rate=16000)


def room(name, length, per_side, clinks, low=95, high=240):
    """A looping two-sided room of murmur and chip clinks."""
    rng = random.Random(name)
    total = length + 3
    murmur = babble(rng, total, per_side, low, high)
    bed = Synth(total, "pinknoise brownnoise", "bandpass 500 1o", channels=2)
    chips_ = Scatter(chip_clink(rng), [r3(rng.uniform(0.5, total - 1)) for _ in range(2 * clinks)], stereo=True)
    return Recipe(Loop(Mix([murmur, bed, chips_], "lowpass 3000 reverb 50 60 80 60", volumes=[0.6, 0.2, 0.4]),
                       length, 2), loop=True)


# ---------------------------------------------------------------- table sounds

def chip_clink(rng):
    base = rng.uniform(2600, 3600)
    return Mix([ping(int(base), 0.09, ((1, 1.0), (1.47, 0.6), (2.1, 0.3))),
                click(0.003, 3000, 9000, rng.random())], volumes=[0.8, 0.4])


def chips(name, count, spread):
    rng = random.Random(name)
    return Recipe(Scatter(chip_clink(rng), [r3(rng.uniform(0, spread)) for _ in range(count)],
                          effects="reverb 15 50 30"))


def card_slide(rng, length=0.16):
    return Mix([noise(length, f"highpass 1200 lowpass {int(rng.uniform(5000, 8000))} "
                              f"{swell(length, 0.03, length * 0.7)}", seed=rng.random()),
                at(click(0.008, 800, 4000, rng.random()), length * 0.8)],
               "reverb 10 50 20", volumes=[0.7, 0.5])


def card_flip(rng):
    return Mix([click(0.01, 600, 5000, rng.random()),
                at(noise(0.07, f"bandpass 2500 1q {swell(0.07, 0.01, 0.05)}", seed=rng.random()), 0.01)])


def riffle(name, length):
    rng = random.Random(name)
    flick = 0.004
    period = r3(rng.uniform(0.018, 0.026))
    count = int(length / period)
    cards = noise(flick, f"bandpass 3000 1q {decay(flick, 0.0005)} pad 0 {r3(period - flick)} "
                         f"repeat {count - 1} fade t 0.1 {r3(length)} 0.3", seed=rng.random())
    bridge = at(card_slide(rng, 0.3), length)
    return Recipe(Mix([cards, bridge], "reverb 15", volumes=[0.8, 0.6]))


def rake(name, length):
    rng = random.Random(name)
    drag = noise(length, f"bandpass 2200 1.2q tremolo 19 60 {swell(length, 0.05, length * 0.5)}",
                 seed=rng.random())
    clinks = Scatter(chip_clink(rng), [r3(rng.uniform(0, length)) for _ in range(4)])
    return Recipe(Mix([drag, clinks], "reverb 15"))


def knock(name, times):
    rng = random.Random(name)
    hit = Mix([thud(int(rng.uniform(150, 190)), 0.1), click(0.004, 500, 3000)])
    return Recipe(Scatter(hit, [r3(i * 0.14) for i in range(times)], effects="reverb 15 50 20"))


def fiddle(name):
    rng = random.Random(name)
    return Recipe(Scatter(chip_clink(rng), [r3(i * 0.09 + rng.uniform(0, 0.02)) for i in range(10)],
                          effects="reverb 10"))


def pot(name):
    rng = random.Random(name)
    slide = noise(0.5, f"bandpass 1800 1q tremolo 23 50 {swell(0.5, 0.05, 0.3)}", seed=rng.random())
    clinks = Scatter(chip_clink(rng), [r3(rng.uniform(0.1, 0.6)) for _ in range(8)])
    return Recipe(Mix([slide, clinks], "reverb 15"))


# ---------------------------------------------------------------- folders

def menus():
    s = {}
    s["Menus/move_up"] = Recipe(Synth(0.07, "sine 620:840", swell(0.07, 0.004, 0.05)))
    s["Menus/move_down"] = Recipe(Synth(0.07, "sine 840:620", swell(0.07, 0.004, 0.05)))
    s["Menus/select"] = Recipe(Mix([soft(660, 0.09), at(soft(990, 0.16), 0.06)], "reverb 20"))
    s["Menus/edge"] = Recipe(Mix([thud(110, 0.14), Synth(0.12, "square 70", f"lowpass 400 {decay(0.12)}")]))
    s["Menus/beep_low"] = Recipe(Synth(0.15, "sine 660", swell(0.15, 0.005, 0.04)))
    s["Menus/beep_high"] = Recipe(Synth(0.15, "sine 990", swell(0.15, 0.005, 0.04)))
    tick = Cat([woodblock(1900, 0.05), Silence(0.45)])
    tock = Cat([woodblock(1300, 0.05), Silence(0.45)])
    s["Menus/ticktock"] = Recipe(Fx(Cat([tick, tock]), "repeat 13 reverb 20 50 30"))
    s["Menus/menu_music"] = Recipe(menu_music(), loop=True)
    return s


def menu_music():
    """32 seconds of calm chords with a plucked arpeggio, looping seamlessly."""
    chords = [(220.0, 261.63, 329.63), (174.61, 220.0, 261.63),
              (130.81, 196.0, 261.63), (196.0, 246.94, 293.66)]
    bar = 8.0
    layers = []
    for i, chord in enumerate(chords + chords[:1]):  # the first chord again for the overlap
        start = i * bar
        pad = " ".join(f"triangle {r3(f / 2)}" for f in chord)
        layers.append(Synth(bar + 1.5, pad, f"remix - lowpass 900 {swell(bar + 1.5, 1.2, 2.0)} pad {start}",
                            voices=3))
        pattern = [chord[0] * 2, chord[1] * 2, chord[2] * 2, chord[1] * 2] * 4
        strings = " ".join(f"pluck {r3(f)}" for f in pattern)
        layers.append(Synth(bar + 0.5, strings,
                            f"fade l 0.003 0.5 0.497 delay {' '.join(str(k * 0.5) for k in range(16))} "
                            f"remix - vol 0.6 pad {start}", voices=16))
    music = Mix(layers, "trim 0 34", volumes=[0.3] * len(layers))
    return Loop(Fx(music, "chorus 0.6 0.9 50 0.4 0.25 2 -t remix 1 1 reverb 60 50 100 100 20", 2), 32, 2)


def casino():
    return {
        "Casino/join": Recipe(notes([(523.25, 0.12, 0), (783.99, 0.3, 0)], soft, "reverb 30")),
        "Casino/leave": Recipe(notes([(783.99, 0.12, 0), (523.25, 0.3, 0)], soft, "reverb 30")),
        "Casino/message": Recipe(ping(1320, 0.4, CHIME, "reverb 30")),
    }


def blackjack():
    s = {}
    rng = random.Random("Blackjack")
    s["Blackjack/ambience"] = room("Blackjack/ambience", 30, 7, 5)
    for i in (1, 2, 3):
        s[f"Blackjack/chip_{i:02d}"] = Recipe(chip_clink(random.Random(f"Blackjack/chip_{i}")))
    s["Blackjack/chips_many"] = chips("Blackjack/chips_many", 9, 0.45)
    for i in (1, 2):
        s[f"Blackjack/deal_{i:02d}"] = Recipe(card_slide(random.Random(f"Blackjack/deal_{i}")))
    s["Blackjack/flip"] = Recipe(card_flip(rng))
    s["Blackjack/rake"] = rake("Blackjack/rake", 0.7)
    s["Blackjack/shuffle"] = riffle("Blackjack/shuffle", 1.2)
    return s


def poker():
    s = {}
    for i in (1, 2, 3):
        name = f"Poker/ambience_{i}"
        s[name] = room(name, 30, 5 + i, 3 + i, 90 + 10 * i, 220 + 15 * i)
        s[f"Poker/chip_{i}"] = Recipe(chip_clink(random.Random(f"Poker/chip_{i}")))
        s[f"Poker/shuffle_{i}"] = riffle(f"Poker/shuffle_{i}", 0.9 + 0.25 * i)
    s["Poker/all_in"] = chips("Poker/all_in", 16, 0.8)
    s["Poker/chips_few"] = chips("Poker/chips_few", 4, 0.2)
    s["Poker/chips_many"] = chips("Poker/chips_many", 9, 0.45)
    s["Poker/check"] = knock("Poker/check", 2)
    for i in range(1, 20):
        s[f"Poker/deal_{i}"] = Recipe(card_slide(random.Random(f"Poker/deal_{i}")))
    for i in (1, 2):
        s[f"Poker/fiddle_{i}"] = fiddle(f"Poker/fiddle_{i}")
        s[f"Poker/pot_{i}"] = pot(f"Poker/pot_{i}")
    s["Poker/flip"] = Recipe(card_flip(random.Random("Poker/flip")))
    s["Poker/fold"] = Recipe(noise(0.25, f"highpass 800 lowpass 5000 {swell(0.25, 0.04, 0.18)} reverb 10",
                                   seed=0.41))
    s["Poker/rake_small"] = rake("Poker/rake_small", 0.5)
    s["Poker/rake_large"] = rake("Poker/rake_large", 1.1)
    return s


def hangman():
    s = {}
    for i in range(1, 5):
        f = 110 + 15 * i
        s[f"Hangman/bad_{i}"] = Recipe(Synth(0.35, f"square {f} square {f + 3}",
                                             f"lowpass 1200 {swell(0.35, 0.01, 0.1)} remix 1,2", 2))
        s[f"Hangman/part_{i}"] = Recipe(noise(0.2 + 0.05 * i, f"bandpass {3000 + 300 * i} 1q tremolo 31 60 "
                                                              f"{swell(0.2 + 0.05 * i, 0.02, 0.08)}",
                                              seed=i * 0.21))
    for i in (1, 2):
        s[f"Hangman/clock_{i}"] = Recipe(Fx(woodblock(1900 if i == 1 else 1300, 0.06), "reverb 20"))
    s["Hangman/crash"] = Recipe(Mix([thud(70, 0.6), noise(0.9, f"lowpass 2500 {decay(0.9, 0.003)}", seed=0.7),
                                     at(woodblock(400, 0.15), 0.05), at(woodblock(330, 0.2), 0.18)],
                                    "reverb 40"))
    s["Hangman/good"] = Recipe(ping(1047, 0.5, CHIME, "reverb 25"))
    for i in (1, 2, 3):
        f = 95 + 12 * i
        s[f"Hangman/groan_{i}"] = Recipe(Synth(1.0, f"sawtooth {f}:{int(f * 0.75)}",
                                               f"bandpass 550 2q bandpass 1000 0.8q tremolo 5 30 "
                                               f"{swell(1.0, 0.12, 0.4)} reverb 20"))
        down = 2 ** (-i / 12)
        s[f"Hangman/lose_{i}"] = Recipe(Cat([
            notes([(r3(392 * down), 0.35, 0.05), (r3(370 * down), 0.35, 0.05), (r3(349 * down), 0.35, 0.05)],
                  brass),
            brass(r3(330 * down), 1.0, "tremolo 6 40")], "reverb 30"))
    for i in range(1, 7):
        f = 55 + 6 * i
        length = 0.55 + 0.07 * i
        s[f"Hangman/rope_{i}"] = Recipe(Synth(length, f"sawtooth {f}:{f + 18}",
                                              f"bandpass {700 + 60 * i} 3q tremolo {20 + i} 80 "
                                              f"{swell(length, 0.08, 0.2)} reverb 20"))
    s["Hangman/start"] = Recipe(notes([(523.25, 0.12, 0), (659.26, 0.12, 0), (783.99, 0.12, 0),
                                       (1046.5, 0.4, 0)], pluck, "reverb 30"))
    s["Hangman/tick"] = Recipe(woodblock(2400, 0.03))
    s["Hangman/win"] = Recipe(notes([(523.25, 0.15, 0.02), (659.26, 0.15, 0.02), (783.99, 0.15, 0.02),
                                     (1046.5, 0.7, 0)], brass, "reverb 40"))
    s["Hangman/yell"] = Recipe(Synth(0.9, "sawtooth 380:620",
                                     f"vol 0.5 bend 0.45,-500,0.4 bandpass 900 1.5q bandpass 2300 2q "
                                     f"tremolo 7 25 {swell(0.9, 0.05, 0.35)} reverb 30"))
    return s


def passby(length, engine, direction):
    """A vehicle crossing from one side to the other (`rl` enters on the right):
    it swells as it nears, drops in pitch as it passes, and a slow half cycle
    of amplitude modulation hands it from one channel to the other."""
    half = length / 2
    body = Fx(engine, f"fade q {r3(half - 0.3)} {length} {r3(half - 0.3)} vol 0.5 bend -o 4 {r3(half - 0.4)},-160,0.8")
    f = 1 / (2 * length)
    left, right = (75, 25) if direction == "rl" else (25, 75)
    return Recipe(Fx(body, f"remix 1 1 synth sine amod {f:.5f} 0 {left} sine amod {f:.5f} 0 {right}", 2))


def car_engine(model, length):
    f0 = 80 + 16 * model
    wave = ("sawtooth", "square", "sawtooth", "square")[model - 1]
    return Synth(length, f"{wave} {f0} sine {f0 * 2} pinknoise",
                 f"remix 1v0.45,2v0.2,3v0.35 lowpass {600 + 120 * model} tremolo {f0 / 4:.1f} 20", voices=3)


def truck_engine(model, length):
    f0 = 40 + 5 * model
    return Synth(length, f"sawtooth {f0} square {f0 * 1.5:.1f} brownnoise",
                 f"remix 1v0.45,2v0.25,3v0.4 lowpass 450 tremolo {f0 / 6:.1f} 40", voices=3)


def train_sound(length):
    clack = Scatter(click(0.01, 1200, 6000), [0, 0.09], [1, 0.8])
    bogies = Scatter(clack, [r3(0.6 * k) for k in range(int(length / 0.6))], [0.7] * int(length / 0.6))
    rumble = Synth(length, "brownnoise sawtooth 48", "remix 1v0.5,2v0.3 lowpass 260 tremolo 1.7 30", voices=2)
    return Mix([rumble, bogies], volumes=[0.5, 0.6])


def hensprint():
    s = {}
    for i in range(1, 6):
        rng = random.Random(f"Hensprint/jump_{i}")
        flaps = Mix([at(noise(0.035, f"bandpass {int(rng.uniform(700, 1300))} 1q {swell(0.035, 0.01, 0.02)}",
                              seed=rng.random()), k * 0.045) for k in range(3)])
        hop = Synth(0.09, f"sine {int(rng.uniform(280, 360))}:{int(rng.uniform(480, 620))}", decay(0.09, 0.005))
        s[f"Hensprint/jump_{i}"] = Recipe(Mix([flaps, hop]))
    for i in (1, 2):
        s[f"Hensprint/mega_jump_{i}"] = Recipe(Mix([thud(55 + 10 * i, 0.6),
                                                    noise(0.5, f"lowpass {400 + 150 * i} {swell(0.5, 0.05, 0.4)}",
                                                          seed=i * 0.33)], "reverb 30"))
        s[f"Hensprint/mega_roar_{i}"] = Recipe(Mix([
            Synth(1.3, f"sawtooth {60 + 12 * i}:{45 + 8 * i}", "overdrive 12 gain -12"),
            Synth(1.3, f"square {30 + 6 * i}", "vol 0.6"),
            noise(1.3, "bandpass 700 1o", "brownnoise", seed=i * 0.5)],
            f"bandpass 500 1.2o tremolo 17 50 {swell(1.3, 0.1, 0.6)} reverb 40"))
        s[f"Hensprint/bush_{i}"] = Recipe(noise(0.35 + 0.1 * i, f"bandpass {2800 + 500 * i} 1.2q tremolo "
                                                                f"{14 + 5 * i} 80 {swell(0.35 + 0.1 * i, 0.03, 0.2)}",
                                                seed=i * 0.17))
    s["Hensprint/coin"] = Recipe(notes([(987.77, 0.07, 0), (1318.5, 0.35, 0)],
                                       lambda f, n: Synth(n, f"square {f}", f"lowpass 4000 {decay(n, 0.004)}"),
                                       "reverb 20"))
    s["Hensprint/coin_beacon"] = Recipe(ping(2093, 0.2, CHIME))
    s["Hensprint/tree_beacon"] = Recipe(woodblock(800, 0.1))
    s["Hensprint/achievement"] = Recipe(Mix([
        notes([(523.25, 0.1, 0), (659.26, 0.1, 0), (783.99, 0.1, 0), (1046.5, 0.5, 0)], pluck),
        at(ping(2093, 0.6, BELL), 0.3)], "reverb 40"))
    s["Hensprint/border"] = Recipe(Mix([thud(80, 0.2), Synth(0.25, "square 90", f"lowpass 500 {decay(0.25)}")]))
    s["Hensprint/skip"] = Recipe(noise(0.3, f"bandpass 1500 0.7o {swell(0.3, 0.1, 0.18)}", seed=0.61))
    s["Hensprint/bell"] = Recipe(Scatter(ping(1000, 0.45, BELL), [0, 0.45, 0.9, 1.35, 1.8], [0.8] * 5,
                                         "reverb 40"))
    steps = Scatter(thud(60, 0.12), [r3(0.32 * k) for k in range(8)], [0.8] * 8)
    pant = noise(2.6, "bandpass 1300 1q tremolo 2.9 90 vol 0.5", seed=0.8)
    s["Hensprint/chase"] = Recipe(Mix([steps, pant], f"{swell(2.6, 0.8, 0.5)} reverb 20"))
    for i in (1, 2, 3):
        rng = random.Random(f"Hensprint/cackle_{i}")
        clucks = []
        for k in range(3 + i):
            f = int(rng.uniform(450, 650))
            clucks += [Synth(0.07, f"square {f}:{int(f * 0.7)}", f"bandpass 1100 1q {decay(0.07, 0.005)}"),
                       Silence(r3(rng.uniform(0.05, 0.12)))]
        clucks.append(Synth(0.4, f"square {int(rng.uniform(650, 800))}",
                            "vol 0.5 bend 0.1,300,0.1 0.05,-600,0.15 bandpass 1300 1q " + swell(0.4, 0.02, 0.15)))
        s[f"Hensprint/cackle_{i}"] = Recipe(Cat(clucks, "gain -4 reverb 15"))
        s[f"Hensprint/crash_{i}"] = Recipe(Mix([thud(60 + 10 * i, 0.7),
                                                noise(1.0, f"lowpass {2000 + 700 * i} {decay(1.0, 0.003)}", seed=i * 0.3),
                                                at(ping(1800 + 400 * i, 0.5, BELL), 0.05)], "reverb 40"))
    s["Hensprint/train_explosion"] = Recipe(Mix([thud(45, 1.5),
                                                 noise(2.2, f"lowpass 1800 {decay(2.2, 0.005)}", "brownnoise", 0.2),
                                                 noise(1.2, f"lowpass 4000 {decay(1.2, 0.003)}", seed=0.9)],
                                                "reverb 60"))
    for i in range(1, 6):
        f = 330 + 35 * i
        s[f"Hensprint/honk_car_{i}"] = Recipe(Synth(0.45, f"square {f} square {int(f * 1.26)}",
                                                    f"remix 1,2 lowpass 2200 overdrive 5 gain -6 "
                                                    f"{swell(0.45, 0.01, 0.05)}", 2))
    s["Hensprint/honk_truck"] = Recipe(Synth(1.1, "sawtooth 185 sawtooth 233",
                                             f"remix 1,2 lowpass 1800 {swell(1.1, 0.05, 0.15)}", 2))
    for model in range(1, 5):
        for d in ("lr", "rl"):
            s[f"Hensprint/car_{model}_{d}"] = passby(7, car_engine(model, 7), d)
    for model in range(1, 6):
        for d in ("lr", "rl"):
            s[f"Hensprint/truck_{model}_{d}"] = passby(7, truck_engine(model, 7), d)
    for d in ("lr", "rl"):
        s[f"Hensprint/train_{d}"] = passby(9, train_sound(9), d)
    for i in range(1, 5):
        s[f"Hensprint/step_grass_{i}"] = Recipe(noise(0.09, f"lowpass {1500 + 200 * i} {decay(0.09, 0.01)}",
                                                      "pinknoise", i * 0.13))
        s[f"Hensprint/step_road_{i}"] = Recipe(Mix([click(0.01, 800, 4000, i * 0.2), thud(120 + 10 * i, 0.06)]))
    for i in range(1, 10):
        s[f"Hensprint/step_rail_{i}"] = Recipe(Mix([click(0.008, 1500, 7000, i * 0.11),
                                                    ping(1900 + 170 * i, 0.15, BELL)], volumes=[0.6, 0.4]))
    s["Hensprint/ambience"] = countryside()
    return s


def countryside():
    rng = random.Random("Hensprint/ambience")
    total = 33
    wind = Synth(total, "pinknoise brownnoise", "lowpass 500 synth sine amod 0.1 0 0 sine amod 0.13 0 50",
                 channels=2)
    birds = []
    for _ in range(2):
        f = int(rng.uniform(2500, 4200))
        chirp = Cat([Synth(0.06, f"sine {f}:{int(f * 1.3)}", swell(0.06, 0.01, 0.03)), Silence(0.05)])
        birds.append(Scatter(Fx(chirp, f"repeat {rng.randint(1, 3)}"),
                             [r3(rng.uniform(0.5, total - 2)) for _ in range(6)], stereo=True))
    return Recipe(Loop(Mix([wind] + birds, "reverb 40", volumes=[0.6, 0.3, 0.3]), 30, 3), loop=True)


def archery():
    s = {}
    for strength in range(4, 11):
        s[f"Archery/applause_{strength:02d}"] = applause(f"Archery/applause_{strength:02d}", strength)
    for i in range(1, 5):
        length = 0.9 + 0.12 * i
        creak = Synth(length, f"sawtooth {55 + 5 * i}:{90 + 6 * i}",
                      f"bandpass {900 + 80 * i} 3q tremolo {27 + 3 * i} 70")
        stretch = noise(length, f"bandpass {2000 + 200 * i} 2q fade t {r3(length * 0.9)} {length} 0.1",
                        seed=i * 0.23)
        draw = Mix([creak, stretch], swell(length, 0.05, 0.05), volumes=[0.6, 0.4])
        s[f"Archery/bow_draw_{i:02d}"] = Recipe(draw)
        s[f"Archery/bow_cancel_{i:02d}"] = Recipe(Fx(draw, "reverse"))
        s[f"Archery/bow_release_{i:02d}"] = Recipe(Mix([
            pluck(95 + 10 * i, 0.45),
            noise(0.35, f"bandpass {1500 + 150 * i} 1q {swell(0.35, 0.01, 0.3)}", seed=i * 0.31)]))
    for i in range(1, 7):
        s[f"Archery/cheer_{i:02d}"] = cheer(f"Archery/cheer_{i:02d}")
    s["Archery/crowd"] = stands()
    for i in (1, 2):
        s[f"Archery/crowd_ooh_{i:02d}"] = ooh(f"Archery/crowd_ooh_{i:02d}")
    for i in range(1, 6):
        rng = random.Random(f"Archery/hit_{i:02d}")
        s[f"Archery/hit_{i:02d}"] = Recipe(Mix([thud(int(rng.uniform(120, 160)), 0.2, rng.random()),
                                                woodblock(int(rng.uniform(700, 1000)), 0.07)], "reverb 20"))
    for i in range(1, 5):
        rng = random.Random(f"Archery/miss_{i:02d}")
        whoosh = Mix([noise(0.25, f"bandpass 3000 1q {swell(0.25, 0.1, 0.12)}", seed=rng.random()),
                      at(noise(0.25, f"bandpass 1400 1q {swell(0.25, 0.05, 0.18)}", seed=rng.random()), 0.12)])
        s[f"Archery/miss_{i:02d}"] = Recipe(Mix([whoosh, at(thud(int(rng.uniform(70, 100)), 0.2), 0.45)],
                                                "reverb 30"))
    for i, node in enumerate(comic_misses(), 1):
        s[f"Archery/miss_egg_{i:02d}"] = Recipe(Fx(node, "reverb 25"))
    s["Archery/target"] = Recipe(target())
    s["Archery/trumpet"] = Recipe(notes([(392, 0.16, 0.02), (523.25, 0.16, 0.02), (659.26, 0.16, 0.02),
                                         (783.99, 0.9, 0)], brass, "reverb 50"))
    return s


def cheer(name):
    rng = random.Random(name)
    voices = " ".join(f"sawtooth {f}:{int(f * 1.25)}" for f in (int(rng.uniform(260, 520)) for _ in range(6)))
    shout = Synth(1.4, voices, f"remix - vol 0.5 bend 0.6,-300,0.6 bandpass 800 1.5q bandpass 1900 1q "
                               f"{swell(1.4, 0.1, 0.6)}", voices=6)
    whistle = Synth(0.8, f"sine {int(rng.uniform(1800, 2300))}", f"vol 0.5 bend 0.1,400,0.3 0.1,-500,0.3 "
                                                                 f"{swell(0.8, 0.05, 0.2)}")
    return Recipe(Mix([shout, at(whistle, 0.3)], "reverb 40", volumes=[0.7, 0.3]))


def ooh(name):
    rng = random.Random(name)
    n = 16
    voices = " ".join(f"sawtooth {f}:{int(f * 0.8)}" for f in (int(rng.uniform(140, 320)) for _ in range(n)))
    return Recipe(Synth(1.5, voices, f"remix {sides(rng, n)} gain -6 lowpass 700 bandpass 400 1.5o "
                                     f"{swell(1.5, 0.25, 0.8)} gain -4 reverb 40", channels=2, voices=n))


def stands():
    """The murmur of the stands, two-sided: left and right differ."""
    rng = random.Random("Archery/crowd")
    total = 33
    murmur = babble(rng, total, 9, 110, 300, (3.0, 6.0))
    bed = Synth(total, "pinknoise brownnoise", "lowpass 700", channels=2)
    return Recipe(Loop(Mix([murmur, bed], "lowpass 2500 reverb 70 50 100 100", volumes=[0.6, 0.3]), 30, 3),
                  loop=True)


def target():
    """A humming aim cue whose middle third repeats exactly: 440 Hz and a
    6 Hz pulse both complete whole cycles in each second."""
    return Synth(3, "sine 440 sine 880 sine 1320", "remix 1v0.6,2v0.2,3v0.07 tremolo 6 30 fade q 0.5 3 0.6",
                 voices=3)


def comic_misses():
    return [
        Synth(0.7, "sine 200", f"vol 0.5 bend 0,1200,0.15 0.1,-900,0.45 tremolo 12 60 {swell(0.7, 0.01, 0.4)}"),
        Synth(0.8, "sine 2000:500", f"tremolo 6 20 {swell(0.8, 0.02, 0.2)}"),
        Synth(0.8, "sine 500:2000", f"tremolo 6 20 {swell(0.8, 0.02, 0.2)}"),
        notes([(659.26, 0.25, 0.05), (523.25, 0.4, 0.25), (659.26, 0.25, 0.05), (523.25, 0.4, 0)], soft),
        Cat([Synth(0.18, "sawtooth 420:300", f"bandpass 1200 1q overdrive 8 gain -8 {decay(0.18, 0.01)}"),
             Silence(0.08),
             Synth(0.22, "sawtooth 400:280", f"bandpass 1200 1q overdrive 8 gain -8 {decay(0.22, 0.01)}")]),
        Synth(1.3, "sawtooth 130:105", f"lowpass 600 bandpass 400 1o {swell(1.3, 0.2, 0.5)}"),
        Mix([noise(0.4, f"highpass 3000 {decay(0.4)}", seed=0.12)] +
            [at(ping(f, 0.4, BELL), d) for f, d in ((3100, 0), (4200, 0.04), (3700, 0.09), (5100, 0.13))]),
        Mix([noise(0.9, f"lowpass 2500 {decay(0.9, 0.01)}", seed=0.44),
             at(Fx(Cat([Synth(0.05, "sine 600:1200", decay(0.05)), Silence(0.07)]), "repeat 4"), 0.2)]),
        notes([(392, 0.3, 0.05), (370, 0.3, 0.05), (349, 0.3, 0.05), (330, 0.9, 0)],
              lambda f, n: brass(f, n, "tremolo 5 30")),
        Mix([woodblock(500, 0.15), at(woodblock(800, 0.1), 0.02)]),
        Synth(0.5, "sawtooth 300", f"tremolo 30 80 overdrive 6 gain -8 lowpass 2000 {swell(0.5, 0.02, 0.2)}"),
        Cat([Synth(0.12, "sawtooth 600:800", "bandpass 1500 1q " + decay(0.12, 0.01)), Silence(0.05),
             Synth(0.12, "sawtooth 700:900", "bandpass 1500 1q " + decay(0.12, 0.01)), Silence(0.05),
             Synth(0.5, "sawtooth 900:600", "bandpass 1500 1q " + swell(0.5, 0.02, 0.3))]),
        Mix([thud(90, 0.2), at(thud(90, 0.2), 0.25),
             at(noise(1.0, f"highpass 6000 {decay(1.0, 0.002)}", seed=0.77), 0.5)]),
    ]


def recipes():
    all_sounds = {}
    for folder in (menus, casino, blackjack, poker, hangman, hensprint, archery):
        all_sounds.update(folder())
    return all_sounds
