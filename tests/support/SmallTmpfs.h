#pragma once
// A small file system of its own for a test that needs a full disk: a tmpfs of a few kilobytes
// mounted on a fresh folder. Mounting needs the super-user (CI runs tests as root); elsewhere the
// test is skipped with the reason.
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/TempFolder.h"

namespace norvalo::test {

class SmallTmpfs {
public:
    explicit SmallTmpfs(unsigned kilobytes) {
        const std::string options = "size=" + std::to_string(kilobytes) + "k";
        if (::mount("tmpfs", folder_.Path().c_str(), "tmpfs", 0, options.c_str()) == 0)
            mounted_ = true;
        else
            why_ = std::string("a tmpfs cannot be mounted here: ") + std::strerror(errno);
    }
    ~SmallTmpfs() {
        if (mounted_) ::umount2(folder_.Path().c_str(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool IsMounted() const { return mounted_; }
    const std::string& WhyNot() const { return why_; }
    const std::filesystem::path& Path() const { return folder_.Path(); }

    // Fills what is left of the space with one file, so that the next write finds the disk full.
    void Fill() const {
        std::ofstream filler(folder_.Path() / "filler", std::ios::binary);
        const std::string block(1024, 'f');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
        }
    }

private:
    TempFolder folder_;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace norvalo::test
