/*
 * Runs a table of names through pictureFormatOf, among them mixed case, two dots, no dot and a dot
 * in a directory's name.
 */
#include "picture/picture_format.h"

#include <gtest/gtest.h>

namespace {

TEST(PictureFormat, FollowsTheExtension) {
  const struct {
    const char* file;
    PictureFormat format;
  } cases[] = {
      {"a.svg", kPictureSvg}, {"dir/a.PNG", kPicturePng}, {"a.b.pdf", kPicturePdf},
      {"a.jpg", kPictureUnsupported}, {"png", kPictureUnsupported}, {"a.png/b", kPictureUnsupported},
      {"a.svgz", kPictureUnsupported}, {"", kPictureUnsupported},
  };
  // The name is printed on failure, to tell which row it was.
  for (const auto& c : cases) EXPECT_EQ(pictureFormatOf(c.file), c.format) << c.file;
}

}  // namespace
