/*
 * Holds core::HasPictureEnding to names it must take and names it must refuse, so that letter case
 * never matters and only the last ending counts.
 */
#include "core/picture_names.h"

#include <gtest/gtest.h>

namespace {

TEST(PictureNames, AFolderGivesTheFilesWithAPicturesEndingInAnyCase) {
    for (const char* name : {"a.jpg", "IMG_0001.JPG", "scan.Tiff", "x.heic", "фото.jpeg",
                             "two.dots.png", "icon.ICO", "scan.pnm"})
        EXPECT_TRUE(core::HasPictureEnding(name)) << name;
    // "a.jpg.part" and ".png.bak" hold a picture ending that isn't last; "jpg" has no dot before
    // it.
    for (const char* name :
         {"notes.txt", "jpg", "a.jpg.part", "movie.mov", "noending", "dot.", "a.jpgx", ".png.bak"})
        EXPECT_FALSE(core::HasPictureEnding(name)) << name;
}

}  // namespace
