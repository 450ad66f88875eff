#!/usr/bin/env python3
"""Writes the till's short sounds into install/sounds/ (mono 16-bit WAV, 11025 Hz)."""
import math, os, struct, wave

TASA = 11025
CARPETA = os.path.join(os.path.dirname(__file__), "..", "install", "sounds")


def tonos(notas):
    muestras = []
    for frecuencia, segundos in notas:
        n = int(TASA * segundos)
        for i in range(n):
            # Short fade in and out so the tone does not click.
            env = min(1.0, i / 200, (n - i) / 200)
            v = math.sin(2 * math.pi * frecuencia * i / TASA) if frecuencia else 0.0
            muestras.append(int(12000 * env * v))
    return muestras


def escribir(nombre, notas):
    with wave.open(os.path.join(CARPETA, nombre), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(TASA)
        w.writeframes(b"".join(struct.pack("<h", m) for m in tonos(notas)))


os.makedirs(CARPETA, exist_ok=True)
escribir("Grabar.wav", [(880, 0.08), (0, 0.03), (1320, 0.12)])
escribir("Abortar.wav", [(330, 0.15), (220, 0.25)])
escribir("Cotizar.wav", [(660, 0.18)])
# The after-sale tune: a short rising phrase.
escribir("MusicaEspecial.wav", [(523, 0.18), (659, 0.18), (784, 0.18), (1047, 0.35), (0, 0.05),
                                (784, 0.15), (1047, 0.5)])
