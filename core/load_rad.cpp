#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <istream>
#include <memory>
#include <system_error>
#include <vector>

#include "core/diffraction.h"
#include "core/rad_table.h"

namespace diffraction {

namespace fs = std::filesystem;

namespace {
constexpr const char* kFileName = "RAD635.DAT";

std::string folderName(const fs::path& folder) {
    std::error_code ec;
    fs::path shown = fs::absolute(folder, ec);
    if (ec) return folder.string();
    shown = shown.lexically_normal();
    return (shown.has_filename() ? shown : shown.parent_path()).string();
}

// A system error in the user's words; the system's own text is English, so the usual ones are
// named here and the rest by number.
std::string describe(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return "нет доступа";
        case ENOENT:
            return "нет такого файла или папки";
        case ENOTDIR:
            return "часть пути не папка";
        case ELOOP:
            return "слишком много символических ссылок подряд (ссылка по кругу?)";
        case ENAMETOOLONG:
            return "слишком длинное имя";
        case EIO:
            return "ошибка ввода-вывода";
        case EMFILE:
        case ENFILE:
            return "открыто слишком много файлов";
        case ENOMEM:
            return "не хватает памяти";
        case ENXIO:
            return "не обычный файл (сокет или устройство)";
        default:
            return "системная ошибка " + std::to_string(error);
    }
}

// What a file that is no regular file is, for "… — именованный канал, а не обычный файл".
std::string kind(fs::file_type type) {
    switch (type) {
        case fs::file_type::directory:
            return "папка";
        case fs::file_type::fifo:
            return "именованный канал";
        case fs::file_type::socket:
            return "сокет";
        case fs::file_type::character:
            return "символьное устройство";
        case fs::file_type::block:
            return "блочное устройство";
        default:
            return "файл неизвестного вида";
    }
}

fs::file_type typeOf(mode_t mode) {
    if (S_ISREG(mode)) return fs::file_type::regular;
    if (S_ISDIR(mode)) return fs::file_type::directory;
    if (S_ISFIFO(mode)) return fs::file_type::fifo;
    if (S_ISSOCK(mode)) return fs::file_type::socket;
    if (S_ISCHR(mode)) return fs::file_type::character;
    if (S_ISBLK(mode)) return fs::file_type::block;
    return fs::file_type::unknown;
}

[[noreturn]] void notRegular(const std::string& shown, fs::file_type type) {
    throw Error(shown + " — " + kind(type) + ", а не обычный файл");
}

// The folder on the way to `folder` that cannot be searched: the first whose own status can be
// read while the status of what lies in it cannot.
std::string unsearchable(const fs::path& folder) {
    fs::path dir = fs::path(folderName(folder));
    for (;;) {
        std::error_code ec;
        static_cast<void>(fs::status(dir, ec));
        const bool top = !dir.has_relative_path() || !dir.has_parent_path();
        if (ec != std::errc::permission_denied || top) return dir.string();
        dir = dir.parent_path();
    }
}

// Closes a file descriptor when it goes.
struct Descriptor {
    explicit Descriptor(int descriptor) : fd(descriptor) {}
    ~Descriptor() { ::close(fd); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd;
};

// Reads a file descriptor through a buffer: the table's reader takes characters one at a time.
class FileBuffer : public std::streambuf {
public:
    // Owns the descriptor from here on, closed too when the buffer cannot be allocated.
    FileBuffer(int fd, const std::string& shown) : file_(fd), shown_(shown), buf_(1 << 16) {}

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        ssize_t n;
        do {
            n = ::read(file_.fd, buf_.data(), buf_.size());
        } while (n < 0 && errno == EINTR);
        if (n < 0) {
            const int error = errno;
            throw Error(shown_ + ": ошибка чтения: " + describe(error));
        }
        if (n == 0) return traits_type::eof();
        setg(buf_.data(), buf_.data(), buf_.data() + n);
        return traits_type::to_int_type(*gptr());
    }

private:
    Descriptor file_;  // before the buffer, so that it is closed when allocating the buffer fails
    const std::string& shown_;
    std::vector<char> buf_;
};

}  // namespace

void readRadFile(const fs::path& file, State& S, const std::string& shown) {
    // Opening a named pipe for reading waits for a writer, and opening a device can do things:
    // open without waiting, check that what was opened is a regular file (it may have taken the
    // place of the file just checked by name), and only then read it as usual.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == EACCES || error == EPERM)
            throw Error("нет доступа к файлу " + shown + ": нет права на чтение");
        throw Error(shown + " не открывается: " + describe(error));
    }
    FileBuffer buffer(fd, shown);  // closes the file however the reading ends
    const auto failed = [&shown] {
        const int error = errno;
        throw Error(shown + " не открывается: " + describe(error));
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0) failed();
    if (!S_ISREG(st.st_mode)) notRegular(shown, typeOf(st.st_mode));
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) failed();
    std::istream in(&buffer);
    readRadTable(in, S, shown);
}

void Diffraction::LOAD_RAD() {
    // The current directory first, by the bare name; then the program's own data folders.
    std::vector<fs::path> folders{fs::path(".")};
    folders.insert(folders.end(), dataFolders.begin(), dataFolders.end());

    std::string looked;
    std::vector<std::string> seen;
    for (const fs::path& folder : folders) {
        // The current directory is often the program's own folder too: look there once.
        const std::string name = folderName(folder);
        if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
        seen.push_back(name);
        const fs::path file = folder == "." ? fs::path(kFileName) : folder / kFileName;
        const std::string shown = (fs::path(name) / kFileName).string();

        // A folder whose contents cannot be checked ends the search as a broken file does: a
        // table there would come before the ones further on.
        std::error_code ec;
        const fs::file_status own = fs::symlink_status(file, ec);
        if (own.type() == fs::file_type::not_found) {
            looked += (looked.empty() ? "" : ", ") + name;
            continue;
        }
        if (ec == std::errc::permission_denied) {
            throw Error("нет доступа к папке " + unsearchable(folder) +
                        ": её нельзя просмотреть, и не узнать, есть ли в ней " + kFileName);
        }
        if (ec) throw Error("не удаётся проверить " + shown + ": " + describe(ec.value()));

        std::string subject = shown;
        fs::file_status status = own;
        if (fs::is_symlink(own)) {
            const fs::path target = fs::read_symlink(file, ec);
            subject += " (символическая ссылка на " + target.string() + ")";
            status = fs::status(file, ec);
            if (status.type() == fs::file_type::not_found)
                throw Error(shown + " — символическая ссылка на " + target.string() +
                            ", а такого файла нет");
            if (ec) throw Error(subject + ": " + describe(ec.value()));
        }
        if (!fs::is_regular_file(status)) notRegular(subject, status.type());
        readRadFile(file, S, shown);
        return;
    }
    throw Error(std::string("файл данных ") + kFileName + " не найден; искали в папках: " + looked);
}

}  // namespace diffraction
