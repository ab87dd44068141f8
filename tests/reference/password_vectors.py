#!/usr/bin/env python3
"""Cipher texts of stored FTP passwords, computed independently of the program.

The Windows base cryptographic provider derives a 40-bit RC4 key from an MD5 hash: the first five
bytes of the digest followed by eleven zero bytes. The pass phrase and the password are hashed and
enciphered as UTF-16LE. Prints C++ table rows of (password, cipher code units in hex) for the
password tests.
"""
import hashlib
import sys


def rc4(key: bytes, data: bytes) -> bytes:
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) % 256
        s[i], s[j] = s[j], s[i]
    out = bytearray()
    i = j = 0
    for byte in data:
        i = (i + 1) % 256
        j = (j + s[i]) % 256
        s[i], s[j] = s[j], s[i]
        out.append(byte ^ s[(s[i] + s[j]) % 256])
    return bytes(out)


def cipher_units(password: str, pass_phrase: str = "Vilkas84") -> list[int]:
    key = hashlib.md5(pass_phrase.encode("utf-16-le")).digest()[:5] + bytes(11)
    data = rc4(key, password.encode("utf-16-le"))
    return [data[k] | data[k + 1] << 8 for k in range(0, len(data), 2)]


if __name__ == "__main__":
    passwords = sys.argv[1:] or ["salasana", "Pilkki2024!", "äÖå €", "a"]
    for password in passwords:
        units = ", ".join(f"0x{u:04X}" for u in cipher_units(password))
        print(f'{{L"{password}", {{{units}}}}},')
