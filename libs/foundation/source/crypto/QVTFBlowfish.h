#pragma once

#include <cstddef>
#include <cstdint>

// The Blowfish block cipher (16 rounds) as plain functions over a key
// schedule. Callers that encipher data go through QVTFEncryption.h; the
// block routines are for code that works on single blocks.

inline constexpr int QVTFBlowfishRounds = 16;

// One key schedule: the P-array and the four S-boxes (1042 words). Built
// afresh for every piece of data; it is never shared between threads.
struct QVTFBlowfishContext
{
    std::uint32_t P[QVTFBlowfishRounds + 2];
    std::uint32_t S[4][256];
};

// Builds the schedule for `keyLength` key bytes. The key is used cyclically,
// so only its first 72 bytes matter; an empty key leaves the initial values
// as they are and is used by no caller in the library.
void Blowfish_Init(QVTFBlowfishContext *context, const unsigned char *key, std::size_t keyLength);

// Enciphers or deciphers one block, given as its two 32-bit halves, in place.
void Blowfish_Encrypt(const QVTFBlowfishContext *context, std::uint32_t *left, std::uint32_t *right);
void Blowfish_Decrypt(const QVTFBlowfishContext *context, std::uint32_t *left, std::uint32_t *right);

// The round function.
std::uint32_t F(const QVTFBlowfishContext *context, std::uint32_t x);

// Checks the routines against the reference implementation's own test
// block: 0 when both directions agree, -1 otherwise.
int Blowfish_Test(QVTFBlowfishContext *context);
