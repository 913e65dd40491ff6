#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/capability.h>
#include <sys/syscall.h>
#endif

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "core/diffraction.h"
#include "core/rad_table.h"
#include "support/fake_controls.h"

namespace diffraction {
namespace {

std::string records(int count, const std::string& line = "1 2 3") {
    std::string s;
    for (int k = 0; k < count; ++k) s += line + "\n";
    return s;
}

// The message of the error that reading `text` raises, or "" when it reads.
std::string readError(const std::string& text) {
    auto S = std::make_unique<State>();
    std::istringstream in(text);
    try {
        readRadTable(in, *S, "RAD635.DAT");
    } catch (const Error& e) {
        return e.what();
    }
    return "";
}

TEST(RadTable, ReadsExactly635Records) {
    auto S = std::make_unique<State>();
    std::string text = "7,-8 32767\n" + records(633) + "-32768 0 +5\n" + records(65, "9 9 9");
    std::istringstream in(text);
    readRadTable(in, *S, "RAD635.DAT");
    EXPECT_EQ(S->RAD(1, 1), 7);
    EXPECT_EQ(S->RAD(1, 2), -8);
    EXPECT_EQ(S->RAD(1, 3), 32767);
    EXPECT_EQ(S->RAD(635, 1), -32768);
    EXPECT_EQ(S->RAD(635, 3), 5);
    EXPECT_EQ(S->RAD(636, 1), 0);  // the 700-record file's rows beyond 635 are never read
    EXPECT_EQ(S->RAD(0, 2), 0);
    EXPECT_EQ(S->N, 636);
}

TEST(RadTable, SeparatorsMixFreely) {
    const std::string layouts[] = {
        "1, 2 3\n", "1,2,3\n", "1\n2\n3\n", "  1\t2 ,3\r\n", "1 ,2, 3,\n",
        // leading zeros, however many, do not make a field too long
        std::string(30, '0') + "1 +" + std::string(30, '0') + "2 0003\n"};
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout);
        auto S = std::make_unique<State>();
        std::istringstream in(records(634) + layout);
        readRadTable(in, *S, "RAD635.DAT");
        EXPECT_EQ(S->RAD(635, 1), 1);
        EXPECT_EQ(S->RAD(635, 2), 2);
        EXPECT_EQ(S->RAD(635, 3), 3);
    }
}

TEST(RadTable, BrokenTextsNameTheProblem) {
    const struct {
        const char* name;
        std::string text;
        std::string message;
    } cases[] = {
        {"empty file", "", "RAD635.DAT, запись 1 из 635, поле 1: нет числа, файл кончился"},
        {"634 records", records(634),
         "RAD635.DAT, запись 635 из 635, поле 1: нет числа, файл кончился"},
        {"short last record", records(634) + "1 2",
         "запись 635 из 635, поле 3: нет числа, файл кончился"},
        {"word in the middle", records(300) + "1 x2 3\n" + records(334),
         "RAD635.DAT, запись 301 из 635, поле 2 «x2»: не целое число"},
        {"above the range", "32768 0 0\n" + records(634),
         "запись 1 из 635, поле 1 «32768»: число вне диапазона -32768..32767"},
        {"below the range", "0 0 -32769\n" + records(634),
         "поле 3 «-32769»: число вне диапазона -32768..32767"},
        {"fraction", "1.5 0 0\n" + records(634), "поле 1 «1.5»: не целое число"},
        {"quoted", "\"1\" 0 0\n" + records(634), "поле 1 «\"1\"»: не целое число"},
        {"two commas", "1,,2 3\n" + records(634),
         "запись 1 из 635, поле 2: пусто, две запятые подряд"},
        {"a comma first", ",1 2 3\n" + records(634),
         "запись 1 из 635, поле 1: пусто, запятая перед первым числом"},
        {"plus before minus", records(5) + "+-21220 0 0\n" + records(629),
         "запись 6 из 635, поле 1 «+-21220»: не целое число"},
        {"zeros then a letter, quoted as written", std::string(30, '0') + "x 0 0\n" + records(634),
         "поле 1 «000000000000…»: не целое число"},
        {"binary and a backslash", std::string("\x00\xff\x01\\ ", 5) + records(635),
         "поле 1 «\\x00\\xFF\\x01\\x5C»: не целое число"},
        {"Russian words as written", "красный 0 0\n" + records(634),
         "поле 1 «красный»: не целое число"},
        {"a long Russian word, cut after 12 letters", "сине-зелёно-голубой 0 0\n" + records(634),
         "поле 1 «сине-зелёно-…»: не целое число"},
        {"a character the reading's limit cuts is not half shown",
         "€€€€€€€€€€ 0 0\n" + records(634), "поле 1 «€€€€€€€€…»: не целое число"},
        {"broken UTF-8 and a direction override",
         "\xD0\xE2\x80\xAE"
         "a 0 0\n" +
             records(634),
         "поле 1 «\\xD0\\xE2\\x80\\xAEa»: не целое число"},
        {"huge number", std::string(100000, '9'),
         "поле 1 «999999999999…»: число вне диапазона -32768..32767"},
        {"huge word", std::string(100000, 'a'), "поле 1 «aaaaaaaaaaaa…»: не целое число"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message = readError(c.text);
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
}

struct LoadRad : ::testing::Test {
    std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::path dir = uniqueFolder();
    FakeControls controls;
    std::unique_ptr<Diffraction> d = std::make_unique<Diffraction>(controls);

    static std::filesystem::path uniqueFolder() {
        std::string name = (std::filesystem::temp_directory_path() / "load_rad_XXXXXX").string();
        if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp: " + name);
        return name;
    }

    void SetUp() override {
        std::filesystem::create_directories(dir / "here");
        std::filesystem::create_directories(dir / "data");
        std::filesystem::current_path(dir / "here");
    }
    void TearDown() override {
        std::filesystem::current_path(old);
        std::filesystem::remove_all(dir);
    }
    void write(const std::filesystem::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }
    std::string error() {
        try {
            d->LOAD_RAD();
        } catch (const Error& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(LoadRad, CurrentDirectoryComesFirst) {
    write(dir / "here" / "RAD635.DAT", records(635, "1 1 1"));
    write(dir / "data" / "RAD635.DAT", records(635, "2 2 2"));
    d->dataFolders = {dir / "data"};
    EXPECT_EQ(error(), "");
    EXPECT_EQ(d->S.RAD(635, 3), 1);
}

TEST_F(LoadRad, FallsBackToTheDataFolders) {
    write(dir / "data" / "RAD635.DAT", records(635, "2 2 2"));
    d->dataFolders = {dir / "nowhere", dir / "data"};
    EXPECT_EQ(error(), "");
    EXPECT_EQ(d->S.RAD(1, 1), 2);
}

TEST_F(LoadRad, MissingFileNamesEveryFolderLookedIn) {
    d->dataFolders = {dir / "data"};
    const std::string message = error();
    EXPECT_NE(message.find("файл данных RAD635.DAT не найден; искали в папках: "),
              std::string::npos)
        << message;
    EXPECT_NE(message.find((dir / "here").string()), std::string::npos) << message;
    EXPECT_NE(message.find((dir / "data").string()), std::string::npos) << message;
}

TEST_F(LoadRad, AFolderLookedInTwiceIsNamedOnce) {
    d->dataFolders = {dir / "here", dir / "data" / ".." / "here"};
    const std::string message = error();
    const std::string here = (dir / "here").string();
    EXPECT_EQ(message.find(here), message.rfind(here)) << message;
}

// Makes a socket file at `path`, which nothing can open.
void makeSocket(const std::filesystem::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.string().size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, path.c_str());
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

// A load that waits (a named pipe opened without a writer) ends the test process after 20 s
// instead of holding the suite until its time-out.
struct Deadline {
    Deadline() { ::alarm(20); }
    ~Deadline() { ::alarm(0); }
};

// Under node (WebAssembly) a named pipe reads as an empty file and no socket can be made: these
// files are the desktop's, which the page, with its table inside, never opens.
#ifdef __EMSCRIPTEN__
#define SKIP_WITHOUT_SPECIAL_FILES() GTEST_SKIP() << "no named pipes or sockets under node"
#else
#define SKIP_WITHOUT_SPECIAL_FILES()
#endif

TEST_F(LoadRad, OnlyARegularFileIsRead) {
    SKIP_WITHOUT_SPECIAL_FILES();
    namespace fs = std::filesystem;
    const Deadline deadline;
    const fs::path here = dir / "here" / "RAD635.DAT";
    const std::string shown = here.string();
    const struct {
        const char* name;
        std::function<void()> make;
        std::string message;
    } cases[] = {
        {"a folder", [&] { fs::create_directory(here); }, shown + " — папка, а не обычный файл"},
        // Opening a named pipe nobody writes to would wait for ever.
        {"a named pipe", [&] { ASSERT_EQ(::mkfifo(here.c_str(), 0644), 0); },
         shown + " — именованный канал, а не обычный файл"},
        {"a socket", [&] { makeSocket("RAD635.DAT"); }, shown + " — сокет, а не обычный файл"},
        {"a link to a device", [&] { fs::create_symlink("/dev/null", here); },
         shown + " (символическая ссылка на /dev/null) — символьное устройство, а не обычный файл"},
        {"a link to a folder", [&] { fs::create_symlink(dir / "data", here); },
         shown + " (символическая ссылка на " + (dir / "data").string() +
             ") — папка, а не обычный файл"},
        {"a dangling link", [&] { fs::create_symlink("gone.dat", here); },
         shown + " — символическая ссылка на gone.dat, а такого файла нет"},
        {"a link to itself", [&] { fs::create_symlink("RAD635.DAT", here); },
         shown + " (символическая ссылка на RAD635.DAT): слишком много символических ссылок"},
    };
    // A table further on does not stand in for the odd file that comes first.
    write(dir / "data" / "RAD635.DAT", records(635));
    d->dataFolders = {dir / "data"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        const std::string message = error();
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        fs::remove(here);
    }
}

TEST_F(LoadRad, ALinkToATableIsRead) {
    write(dir / "data" / "table.txt", records(635, "4 5 6"));
    std::filesystem::create_symlink(dir / "data" / "table.txt", dir / "here" / "RAD635.DAT");
    EXPECT_EQ(error(), "");
    EXPECT_EQ(d->S.RAD(635, 3), 6);
}

// What takes the place of the checked file before it is opened is refused just the same, and a
// named pipe without a writer does not hold the open.
TEST_F(LoadRad, TheOpenedFileIsCheckedAgain) {
    SKIP_WITHOUT_SPECIAL_FILES();
    const Deadline deadline;
    ASSERT_EQ(::mkfifo("pipe", 0644), 0);
    makeSocket("socket");
    const struct {
        const char* file;
        std::string message;
    } cases[] = {
        {"pipe", "pipe — именованный канал, а не обычный файл"},
        {"socket", "socket не открывается: не обычный файл (сокет или устройство)"},
        {"/dev/null", "/dev/null — символьное устройство, а не обычный файл"},
        {"missing", "missing не открывается: нет такого файла или папки"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string message;
        try {
            readRadFile(c.file, d->S, c.file);
        } catch (const Error& e) {
            message = e.what();
        }
        EXPECT_EQ(message, c.message);
    }
}

// Takes away every permission of `path` for the life of the guard.
struct Locked {
    std::filesystem::path path;
    explicit Locked(std::filesystem::path p) : path(std::move(p)) {
        std::filesystem::permissions(path, std::filesystem::perms::none);
    }
    ~Locked() { std::filesystem::permissions(path, std::filesystem::perms::owner_all); }
    // Whoever may pass permissions by (root) still opens what is locked.
    bool binding() const {
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd >= 0) ::close(fd);
        return fd < 0;
    }
};

// Root passes permissions by through two capabilities; for the life of the guard this thread
// has them no longer (they stay permitted, so they come back), and permissions bind it as they
// bind anyone. Without them already, or off Linux (WebAssembly), the guard does nothing.
struct PermissionsBind {
#ifdef __linux__
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved[2]{};
    bool lowered = false;
    PermissionsBind() {
        if (::syscall(SYS_capget, &header, saved) != 0) return;
        __user_cap_data_struct without[2] = {saved[0], saved[1]};
        without[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        lowered = ::syscall(SYS_capset, &header, without) == 0;
    }
    ~PermissionsBind() {
        if (lowered) ::syscall(SYS_capset, &header, saved);
    }
#else
    PermissionsBind() {}
#endif
};

TEST_F(LoadRad, WhatCannotBeReadIsNamedNotMissing) {
    namespace fs = std::filesystem;
    const PermissionsBind asAnyone;
    write(dir / "data" / "RAD635.DAT", records(635));
    {
        write(dir / "here" / "RAD635.DAT", records(635));
        Locked file(dir / "here" / "RAD635.DAT");
        if (!file.binding()) GTEST_SKIP() << "permissions do not bind this user";
        EXPECT_EQ(error(), "нет доступа к файлу " + (dir / "here" / "RAD635.DAT").string() +
                               ": нет права на чтение");
    }
    fs::remove(dir / "here" / "RAD635.DAT");
    {
        Locked here(dir / "here");  // the current directory itself
        EXPECT_EQ(error(), "нет доступа к папке " + (dir / "here").string() +
                               ": её нельзя просмотреть, и не узнать, есть ли в ней RAD635.DAT");
    }
    {
        // A data folder inside one that cannot be searched: the locked one is named.
        fs::create_directories(dir / "locked" / "data");
        d->dataFolders = {dir / "locked" / "data", dir / "data"};
        Locked locked(dir / "locked");
        const std::string message = error();
        const std::string named = "нет доступа к папке " + (dir / "locked").string() + ":";
        EXPECT_NE(message.find(named), std::string::npos) << message;
    }
}

TEST_F(LoadRad, BrokenFileIsReportedNotSkipped) {
    write(dir / "here" / "RAD635.DAT", records(634));
    write(dir / "data" / "RAD635.DAT", records(635));
    d->dataFolders = {dir / "data"};
    const std::string message = error();
    EXPECT_EQ(message, (dir / "here" / "RAD635.DAT").string() +
                           ", запись 635 из 635, поле 1: нет числа, файл кончился");
}

}  // namespace
}  // namespace diffraction
