// The texture pack's encoder: the mirror of the installer's decoder (texture_pack.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The entropy stage: a stream that decode_stream turns back into exactly these bytes.
// nData must be at least 1 and below 2^32. No padding is added.
std::vector<unsigned char> encode_stream(const unsigned char* pData, std::size_t nData);

// Pads a stream that compresses better than the unpacker's 20:1 buffer rule allows, with
// bytes the decoder never reads.
void pad_for_unpacking(std::vector<unsigned char>& aStream);

// The forward transform that reconstruct_image inverts: the image (W x H, rows in stored,
// bottom-up order) to the decoded bytes in block order. Computed exactly and rounded once,
// which is the closest the inverse steps can come (they scale a rounding error evenly).
std::vector<unsigned char> forward_transform(const unsigned char* pImage, int iWidth, int iHeight);

// An 8-bit grey image, rows top first as a PGM holds them.
struct GreyImage {
    int iWidth = 0;
    int iHeight = 0;
    std::vector<unsigned char> aPixels;
};

// Binary PGM ("P5", maxval 255). False with a message on anything else.
bool read_pgm(const std::string& path, GreyImage& image, std::string& error);
bool write_pgm(const std::string& path, const GreyImage& image);

// A whole pack: the bitmap header (as the shipped pack has it), then the stream of the
// transformed image. Sides must be multiples of 32 within the unpacker's limits. The PGM's
// top row becomes the bitmap's last stored row, so the unpacked texture stands upright.
bool encode_pack(const GreyImage& image, std::vector<unsigned char>& aPack, std::string& error);
