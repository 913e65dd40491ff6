#include "core/rad_table.h"

#include <charconv>
#include <cstdio>

namespace diffraction {

namespace {

bool blank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A field longer than this is not a 16-bit number whatever it holds; reading stops there, so a
// huge line costs no memory.
constexpr std::size_t kLongestField = 24;

// How many characters of a field a message quotes, and how many bytes it keeps for them (a
// character of UTF-8 takes up to four).
constexpr std::size_t kShown = 12;
constexpr std::size_t kShownBytes = 4 * kShown + 1;

// The length of the UTF-8 character that starts at field[i] if it is a whole one fit to show in
// a message; 0 for anything else (a control, a stray or broken byte, a character that turns the
// direction of the text or hides itself), and -1 for a character the end of `field` cuts short.
int shownCharacter(const std::string& field, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(field[k]); };
    const unsigned char c = byte(i);
    if (c < 0x80) return c >= 0x20 && c < 0x7F && c != '\\' ? 1 : 0;
    // The lead byte gives the length and the smallest code point that needs it (no overlong form).
    const int length = c >= 0xC2 && c <= 0xDF   ? 2
                       : c >= 0xE0 && c <= 0xEF ? 3
                       : c >= 0xF0 && c <= 0xF4 ? 4
                                                : 0;
    if (length == 0) return 0;
    const char32_t lowest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    char32_t cp = c & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        if (i + k >= field.size()) return -1;
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    const bool hidden = cp < 0xA0 || (cp >= 0x200B && cp <= 0x200F) ||
                        (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x206F) ||
                        (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFEFF ||
                        (cp >= 0xFFF0 && cp <= 0xFFFF);
    return cp < lowest || cp > 0x10FFFF || hidden ? 0 : length;
}

// Up to kShown characters of a field for a message, in «»: printable ASCII and whole UTF-8
// characters as written, any other byte and the backslash as \xNN.
std::string quote(const std::string& field, bool cut) {
    std::string q = "«";
    std::size_t i = 0;
    for (std::size_t count = 0; i < field.size() && count < kShown; ++count) {
        const int length = shownCharacter(field, i);
        if (length < 0 && cut) break;  // the reading stopped inside this character
        if (length > 0) {
            q.append(field, i, static_cast<std::size_t>(length));
            i += static_cast<std::size_t>(length);
        } else {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\x%02X", static_cast<unsigned char>(field[i]));
            q += esc;
            ++i;
        }
    }
    if (cut || i < field.size()) q += "…";
    return q + "»";
}

class FieldReader {
public:
    FieldReader(std::istream& in, const std::string& file) : buf_(*in.rdbuf()), file_(file) {}

    std::int16_t next(int record, int field) {
        // Separators: blanks and line breaks, and at most one comma between two numbers.
        int commas = 0;
        int c = buf_.sbumpc();
        while (c != EOF && (blank(c) || c == ',')) {
            if (c == ',' && record == 1 && field == 1)
                fail(record, field, "", "пусто, запятая перед первым числом");
            if (c == ',' && ++commas > 1) fail(record, field, "", "пусто, две запятые подряд");
            c = buf_.sbumpc();
        }
        if (c == EOF) fail(record, field, "", "нет числа, файл кончился");
        // A run of leading zeros is kept as one zero, so that "0000000000000000000000001" is
        // the 1 it says, while `shown` keeps the field's start as written for a message.
        std::string text;
        std::string shown;
        bool cut = false;
        while (c != EOF && !blank(c) && c != ',') {
            const char ch = static_cast<char>(c);
            if (shown.size() < kShownBytes) shown.push_back(ch);
            if (!(ch == '0' && (text == "0" || text == "+0" || text == "-0"))) text.push_back(ch);
            if (text.size() > kLongestField) {
                cut = true;
                break;
            }
            c = buf_.sbumpc();
        }
        if (c == ',') buf_.sungetc();  // the comma separates this field from the next
        return number(text, shown, cut, record, field);
    }

private:
    std::int16_t number(const std::string& text, const std::string& shown, bool cut, int record,
                        int field) {
        const char* first = text.data();
        const char* last = first + text.size();
        // from_chars takes no plus sign; one followed by a minus ("+-5") is left to fail there.
        if (last - first > 1 && *first == '+' && first[1] != '-') ++first;
        long long value = 0;
        const auto [ptr, ec] = std::from_chars(first, last, value);
        const bool whole = ptr == last && first != last &&
                           (ec == std::errc{} || ec == std::errc::result_out_of_range);
        if (!whole || cut) {
            if (cut && text.find_first_not_of("+-0123456789") == std::string::npos)
                fail(record, field, quote(shown, cut), kOutside);
            fail(record, field, quote(shown, cut), "не целое число");
        }
        if (ec == std::errc::result_out_of_range || value < -32768 || value > 32767)
            fail(record, field, quote(shown, cut), kOutside);
        return static_cast<std::int16_t>(value);
    }

    static constexpr const char* kOutside = "число вне диапазона -32768..32767";

    // "RAD635.DAT, запись 1 из 635, поле 1 «garbage»: не целое число"
    [[noreturn]] void fail(int record, int field, const std::string& quoted, const char* what) {
        throw Error(file_ + ", запись " + std::to_string(record) + " из " +
                    std::to_string(kRadRecords) + ", поле " + std::to_string(field) +
                    (quoted.empty() ? "" : " " + quoted) + ": " + what);
    }

    std::streambuf& buf_;  // read directly: a character at a time through the stream is slow
    const std::string& file_;
};

}  // namespace

void readRadTable(std::istream& in, State& S, const std::string& file) {
    FieldReader reader(in, file);
    for (S.N = 1; S.N <= kRadRecords; ++S.N)
        for (int c = 1; c <= 3; ++c) S.RAD(S.N, c) = reader.next(S.N, c);
}

}  // namespace diffraction
