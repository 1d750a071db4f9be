#pragma once

#include <functional>

#include "picture/replacement_file.h"

// A PNG written from horizontal strips of its image, each strip made,
// converted to the file's rows and deflated by one of a thread for every
// usable core, so that the whole picture is made on all of them.
//
// Each strip's rows (filter byte 0, then R, G, B of each pixel) are one raw
// deflate stream of their own, ended on a byte boundary by a sync flush
// (the last strip's by the end of the stream), so the strips laid one after
// the other are one deflate stream. The file's single zlib stream is its
// header, the strips in order, and the Adler-32 of all the rows, joined
// from each strip's own.

// Makes rows [first, first + count) of the image into pixels, as cairo's
// RGB24: each pixel a native 32-bit word 0x00RRGGBB, row first at pixels,
// rows stride bytes apart. Returns 0, or nonzero when it could not. Called
// on several threads, for several strips at once, each with pixels of
// its own.
using MakeRows = std::function<int(int first, int count, unsigned char* pixels, int stride)>;

constexpr int kPngStripsMaxWidth = 4096;

enum PngStripsStatus {
  kPngStripsWritten = 0,
  kPngStripsMakeFailed = 1,   // makeRows returned nonzero
  kPngStripsNoMemory = 2,     // no memory for the strips or for deflate
  kPngStripsWriteFailed = 3,  // the file could not be written (file.error tells why)
};

// The memory that writing an image in strips works in: each strip's pixels
// with their margins, and each worker's deflate state and rows, in one
// block. Fresh memory costs a page fault on its first touch, about 2 us a
// page on one thread of this machine and 4 to 17 us on each of many at once
// (measured), which for the 7 MB of a 1200 x 800 image in 15 strips is more
// than drawing it: made and touched ahead, on a thread of its own, it is
// ready when the strips are made.
struct PngStripsMemory {
  unsigned char* bytes = nullptr;
  long size = 0;
  int width = 0, height = 0, margin = 0, strips = 0;  // what it was made for
};

// The strips an image of height rows is cut into when none are asked for:
// as many as there are usable cores, fewer for a short image.
int defaultPngStrips(int height);

// Makes memory for writePngStrips with these arguments, every page of it
// touched. Returns 0, or 1 when there is not enough memory.
int preparePngStrips(PngStripsMemory& memory, int width, int height, int margin, int strips);
void releasePngStrips(PngStripsMemory& memory);

// Writes the image of width (1 to kPngStripsMaxWidth) by height pixels to
// file as a PNG, RGB 8 bits a channel, in strips strips (1 to height; 0 for
// defaultPngStrips), each made by makeRows together with margin rows above
// and below it, which are left out: an antialiasing rasterizer may shade
// the rows at the edges of what it draws otherwise than where they lie
// within. Works in memory when it was prepared for these arguments, else
// in memory of its own. The strips are made on threads started for them
// and on the calling thread. Returns a PngStripsStatus; nothing is written
// to file unless every strip was made and deflated.
int writePngStrips(ReplacementFile& file, int width, int height, int margin, int strips, const MakeRows& makeRows,
                   const PngStripsMemory* memory = nullptr);
