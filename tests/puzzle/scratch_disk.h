// A tiny disk of the test's own, for saves that must fail: a memory file
// system of a few kilobytes mounted on a fresh folder, which a test can fill
// to the last byte or turn read-only. Mounting needs root (and a system that
// allows it); where it cannot be done, whyNot() says why, for a skip.
#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class ScratchDisk {
public:
    explicit ScratchDisk(const char* size = "16k") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quillmere-disk-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            whyNot_ = "no temporary folder";
            return;
        }
        path_ = pattern;
        if (geteuid() != 0) {
            whyNot_ = "mounting a small disk needs root";
            return;
        }
        const std::string options = std::string("size=") + size;
        if (mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            whyNot_ = std::string("this system does not let the test mount a disk: ") +
                      std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~ScratchDisk() {
        if (mounted_) umount2(path_.c_str(), MNT_DETACH);
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    ScratchDisk(const ScratchDisk&) = delete;
    ScratchDisk& operator=(const ScratchDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& whyNot() const { return whyNot_; }
    const std::filesystem::path& path() const { return path_; }

    // Writes a filler file until the disk takes no more; true once it is full.
    bool fill() const {
        std::ofstream filler(path_ / "filler", std::ios::binary);
        const std::vector<char> block(512, 'x');
        for (int written = 0; written < 1 << 16; ++written) {
            if (!filler.write(block.data(), static_cast<std::streamsize>(block.size())) ||
                !filler.flush())
                return true;
        }
        return false;
    }
    bool makeReadOnly() const {
        return mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    std::filesystem::path path_;
    std::string whyNot_;
    bool mounted_ = false;
};
