#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// FAT, exFAT and NTFS through FUSE, as a USB stick is mounted on many desktops: Debian's
// fusefat, exfat-fuse and ntfs-3g over a fresh image, mounted in the test's own mount
// namespace.
namespace filing_test {

enum class Fuse { Fat, ExFat, Ntfs };

const char* NameOf(Fuse kind);

// Makes a file system of `kind` in the image `image` (`megabytes` large, sparse) and mounts
// it at `point`, which is made. Unmounted by the Scratch that holds it.
testing::AssertionResult MountFuse(Fuse kind, const std::filesystem::path& image,
                                   const std::filesystem::path& point, int megabytes = 64);

// Pulls the stick mounted at `point` out: its FUSE daemon is killed, so that every call on
// it fails as when the stick is gone.
testing::AssertionResult PullFuse(const std::filesystem::path& point);

// Makes the kernel let go of the files it holds no descriptor of, as it does under memory
// pressure: a FUSE file system without inode numbers of its own then numbers them anew.
testing::AssertionResult ForgetUnusedFiles();

}  // namespace filing_test
