// Files and folders as the game reads and keeps them, on real files under
// /tmp: a file opened only when it is a regular one, never waited on; file
// names quoted for messages, whatever bytes they hold; a write into a folder
// that never goes through a link; a damaged file kept aside under a free name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "platform/atomic_file.h"
#include "platform/file_name_text.h"
#include "platform/regular_file.h"
#include "tests/file_contents.h"

namespace {

namespace fs = std::filesystem;
using test_files::contentsOf;

TEST(QuotedName, ReadsPlainlyAndStaysOneLineWhateverTheBytes) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* quoted;
    };
    const Case cases[] = {
        {"plain", "pictures/photo.png", "'pictures/photo.png'"},
        {"spaces and UTF-8", "my caf\xc3\xa9 \xe5\x86\x99\xe7\x9c\x9f.jpg",
         "'my caf\xc3\xa9 \xe5\x86\x99\xe7\x9c\x9f.jpg'"},
        {"a quote and a backslash", "it's\\here", "'it\\'s\\\\here'"},
        {"a line break", "two\nlines.png", "'two\\nlines.png'"},
        {"a carriage return and a tab", "a\rb\tc", "'a\\rb\\tc'"},
        {"other controls and DEL", std::string("a\x1b[2J\x7f", 6), "'a\\x1B[2J\\x7F'"},
        {"Latin-1 from an old camera", "caf\xe9.png", "'caf\\xE9.png'"},
        {"a sequence cut short", "x\xe2\x82", "'x\\xE2\\x82'"},
        {"an overlong slash", "a\xc0\xaf", "'a\\xC0\\xAF'"},
        {"a surrogate", "\xed\xa0\x80", "'\\xED\\xA0\\x80'"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "'\\xF4\\x90\\x80\\x80'"},
        {"the C1 next-line", "a\xc2\x85z", "'a\\u0085z'"},
        {"the Unicode line separator", "a\xe2\x80\xa8z", "'a\\u2028z'"},
        {"four bytes, valid", "\xf0\x9f\x93\xb7.png", "'\xf0\x9f\x93\xb7.png'"},
        {"empty", "", "''"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string quoted = platform::quotedName(c.bytes);
        EXPECT_EQ(quoted, c.quoted);
        EXPECT_TRUE(platform::isValidUtf8(quoted));
        EXPECT_EQ(quoted.find_first_of("\n\r"), std::string::npos);
    }
}

class FolderOfFiles : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quillmere-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        folder_ = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(folder_, 0);
    }
    void TearDown() override {
        if (folder_ >= 0) ::close(folder_);
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    bool write(const std::string& name, const std::string& bytes, std::string* failure = nullptr) {
        return platform::writeFileAtomicallyIn(folder_, name, bytes.data(), bytes.size(), failure);
    }

    fs::path root_;
    int folder_ = -1;
};

TEST_F(FolderOfFiles, AWriteInAFolderMakesOrReplacesAPlainFileWhole) {
    ASSERT_TRUE(write("entry", "first"));
    EXPECT_EQ(contentsOf(root_ / "entry"), "first");
    // A temporary left by a killed game gives way.
    std::ofstream(root_ / ".entry.tmp") << "half";
    ASSERT_TRUE(write("entry", "second"));
    EXPECT_EQ(contentsOf(root_ / "entry"), "second");
    EXPECT_FALSE(fs::exists(root_ / ".entry.tmp"));
}

// Another user's link, planted where the game writes: neither the link nor
// what it leads to changes, and nothing is written through it.
TEST_F(FolderOfFiles, AWriteInAFolderNeverGoesThroughALink) {
    const fs::path victim = root_ / "notes.txt";
    std::ofstream(victim) << "the victim's notes";
    struct Case {
        const char* name;
        const char* entry;
        const char* planted;  // where the link lies
        bool written;         // whether the entry is then written (beside the link)
    };
    const Case cases[] = {
        {"a link in the entry's place", "a.picture", "a.picture", false},
        {"a link in the temporary's place", "b.picture", ".b.picture.tmp", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string entry = c.entry;
        fs::create_symlink(victim, root_ / c.planted);
        std::string failure;
        EXPECT_EQ(write(entry, "3 MB of cache", &failure), c.written) << failure;
        EXPECT_EQ(contentsOf(victim), "the victim's notes");
        if (c.written) {
            EXPECT_EQ(contentsOf(root_ / entry), "3 MB of cache");
            EXPECT_FALSE(fs::is_symlink(root_ / entry));
        } else {
            EXPECT_TRUE(fs::is_symlink(root_ / c.planted));
            EXPECT_EQ(fs::read_symlink(root_ / c.planted), victim);
            EXPECT_NE(failure.find("not a regular file"), std::string::npos) << failure;
        }
    }
    // A folder or a pipe in the entry's place stays as it is too.
    fs::create_directory(root_ / "c.picture");
    ASSERT_EQ(::mkfifo((root_ / "d.picture").c_str(), 0600), 0);
    EXPECT_FALSE(write("c.picture", "x"));
    EXPECT_FALSE(write("d.picture", "x"));
    EXPECT_TRUE(fs::is_directory(root_ / "c.picture"));
    EXPECT_TRUE(fs::is_fifo(root_ / "d.picture"));
}

TEST_F(FolderOfFiles, ADamagedFileIsKeptAsideUnderTheFirstFreeName) {
    const std::string path = (root_ / "records.json").string();
    for (const char* bytes : {"one", "two", "three"}) {
        std::ofstream(path) << bytes;
        std::string keptAs;
        ASSERT_TRUE(platform::keepAside(path, &keptAs));
        EXPECT_EQ(contentsOf(keptAs), bytes);
        EXPECT_FALSE(fs::exists(path));
    }
    EXPECT_EQ(contentsOf(path + ".bad"), "one");
    EXPECT_EQ(contentsOf(path + ".bad.1"), "two");
    EXPECT_EQ(contentsOf(path + ".bad.2"), "three");
    // Nothing to keep: false, and no name taken.
    EXPECT_FALSE(platform::keepAside(path));
    EXPECT_FALSE(fs::exists(path + ".bad.3"));
}

// Whatever lies in a file's place, opening it answers at once: a regular file
// opens, anything else says why not, and a file opened in a folder is never
// reached through a link.
TEST_F(FolderOfFiles, OnlyARegularFileIsOpenedAndNothingIsWaitedOn) {
    using platform::NotOpened;
    std::ofstream(root_ / "five") << "12345";
    std::ofstream(root_ / "empty");
    fs::create_directory(root_ / "folder");
    ASSERT_EQ(::mkfifo((root_ / "fifo").c_str(), 0644), 0);
    fs::create_symlink("/dev/null", root_ / "device");
    fs::create_symlink("five", root_ / "link");
    fs::create_symlink("nowhere", root_ / "dangling");
    fs::create_symlink("loop", root_ / "loop");
    struct Case {
        const char* name;
        std::optional<NotOpened> byPath;    // nullopt: opens
        std::optional<NotOpened> inFolder;  // the same name, opened in the folder
        std::size_t size;
    };
    const Case cases[] = {
        {"five", std::nullopt, std::nullopt, 5},
        {"empty", std::nullopt, std::nullopt, 0},
        {"missing", NotOpened::Missing, NotOpened::Missing, 0},
        {"five/under a file", NotOpened::Missing, NotOpened::Missing, 0},
        {"folder", NotOpened::NotRegular, NotOpened::NotRegular, 0},
        {"fifo", NotOpened::NotRegular, NotOpened::NotRegular, 0},
        {"device", NotOpened::NotRegular, NotOpened::Unopenable, 0},
        {"link", std::nullopt, NotOpened::Unopenable, 5},
        {"dangling", NotOpened::Missing, NotOpened::Unopenable, 0},
        {"loop", NotOpened::Unopenable, NotOpened::Unopenable, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (root_ / c.name).string();
        for (const bool inFolder : {false, true}) {
            SCOPED_TRACE(inFolder ? "in the folder" : "by path");
            const std::optional<NotOpened> expected = inFolder ? c.inFolder : c.byPath;
            std::size_t size = 99;
            NotOpened why{};
            const int descriptor = inFolder
                                       ? platform::openRegularFileIn(folder_, c.name, size, &why)
                                       : platform::openRegularFile(path.c_str(), size, &why);
            EXPECT_EQ(descriptor >= 0, !expected.has_value());
            if (descriptor >= 0) {
                EXPECT_EQ(size, c.size);
                ::close(descriptor);
            } else {
                EXPECT_EQ(why, *expected);
            }
        }
        EXPECT_EQ(platform::isReadableFile(path.c_str()), !c.byPath.has_value());
    }
}

// A read takes what comes in parts until the end, and says when it fails.
TEST_F(FolderOfFiles, AReadTakesEveryPartUntilTheEndAndSaysWhenItFails) {
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    std::thread writer([in = pipe[1]] {
        for (const char* part : {"abc", "de", "f"}) {
            ASSERT_EQ(::write(in, part, std::strlen(part)),
                      static_cast<ssize_t>(std::strlen(part)));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ::close(in);
    });
    char bytes[16] = {};
    int error = -1;
    EXPECT_EQ(platform::readUpTo(pipe[0], bytes, sizeof bytes, &error), 6u);
    EXPECT_STREQ(bytes, "abcdef");
    EXPECT_EQ(error, 0);
    writer.join();
    ::close(pipe[0]);

    // Only as much as asked for, from a file longer than that.
    std::ofstream(root_ / "long") << "0123456789";
    const int file = ::open((root_ / "long").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(file, 0);
    char four[4];
    EXPECT_EQ(platform::readUpTo(file, four, sizeof four, &error), 4u);
    EXPECT_EQ(std::string(four, 4), "0123");
    ::close(file);

    // A folder opened as a file cannot be read.
    EXPECT_EQ(platform::readUpTo(folder_, bytes, sizeof bytes, &error), 0u);
    EXPECT_EQ(error, EISDIR);
}

}  // namespace
