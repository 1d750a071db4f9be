#pragma once

// The streams of a PDF picture, compressed at zlib's fastest level.
//
// cairo compresses every stream of a PDF (the page's content, each font
// subset and its map of characters) through zlib's deflateInit at the
// default level, 6, and lets no caller choose another. The program defines
// the entry that deflateInit reaches (deflateInit_: the dynamic linker
// binds cairo's calls to the program's own definition, as it does for
// snprintf in picture_numbers.h), which passes every request on to zlib as
// deflateInit would, except a request for the default level made on a
// thread inside a PictureDeflateScope: that one is made at level 1. On this
// machine zlib makes about 50 MB/s at level 6 and 70 at level 1 on a PDF's
// streams: for the picture of a 10,000,000-part run (then with a second
// font, six streams of 35 KB) writing the PDF took 0.2 ms less (2.6 to 2.4
// ms, time stamps around it, medians of 41 interleaved runs), and the file
// is 5% larger (now three streams of 27 KB, 11.5 KB at level 6 and 12.1 at
// level 1). Outside a scope, and where the program cannot define the entry,
// every stream is compressed as zlib would.

// While one lives, the calling thread's deflateInit at the default level
// compresses at level 1. Scopes nest.
class PictureDeflateScope {
 public:
  PictureDeflateScope();
  ~PictureDeflateScope();
  PictureDeflateScope(const PictureDeflateScope&) = delete;
  PictureDeflateScope& operator=(const PictureDeflateScope&) = delete;
};

// The level a scope compresses at.
constexpr int kPictureDeflateLevel = 1;

// The streams this thread's scopes have had compressed at their level, for
// tests to see that cairo's calls come this way.
long long picturesFastDeflates();
