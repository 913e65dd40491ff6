// Feeds arbitrary bytes to the spectral-table reader. The reader must either fill RAD rows
// 1..635 with exactly the numbers that a second, deliberately plain reading of the same text
// finds, touching no other row, or raise Error naming the record and field where that reading
// stops. Any other outcome (another exception, a crash, a sanitizer report) is a finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/rad_table.h"
#include "state/state.h"

namespace {

using diffraction::kRadRecords;

struct Reading {
    bool ok = false;
    int record = 0;  // where a failed reading stops, both from 1
    int field = 0;
    std::vector<int> values;  // record-major, three per record
    std::size_t end = 0;      // just past the last character of the 635th record
};

bool separator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ','; }

// A field is an optional sign and digits only, within -32768..32767 (leading zeros allowed).
bool wholeNumber(std::string_view f, int& value) {
    bool negative = false;
    if (!f.empty() && (f[0] == '+' || f[0] == '-')) {
        negative = f[0] == '-';
        f.remove_prefix(1);
    }
    if (f.empty()) return false;
    long magnitude = 0;
    for (char c : f) {
        if (c < '0' || c > '9') return false;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > 32768) magnitude = 32769;  // saturate: too large either way
    }
    value = static_cast<int>(negative ? -magnitude : magnitude);
    return value >= -32768 && value <= 32767;
}

// The table as the file format describes it: fields separated by blanks and line breaks with at
// most one comma between two fields and none before the first.
Reading readPlainly(std::string_view s) {
    Reading r;
    std::size_t i = 0;
    for (int n = 0; n < 3 * kRadRecords; ++n) {
        r.record = n / 3 + 1;
        r.field = n % 3 + 1;
        int commas = 0;
        for (; i < s.size() && separator(s[i]); ++i)
            if (s[i] == ',' && ++commas > (n == 0 ? 0 : 1)) return r;
        if (i == s.size()) return r;
        const std::size_t start = i;
        while (i < s.size() && !separator(s[i])) ++i;
        int value = 0;
        if (!wholeNumber(s.substr(start, i - start), value)) return r;
        r.values.push_back(value);
    }
    r.ok = true;
    r.end = i;
    return r;
}

// A message goes to a dialog and a terminal as UTF-8: it must be valid UTF-8 without control
// characters, whatever bytes the file held.
bool showable(std::string_view m) {
    for (std::size_t i = 0; i < m.size();) {
        const auto c = static_cast<unsigned char>(m[i]);
        if (c < 0x20 || c == 0x7F) return false;
        const std::size_t n = c < 0x80                 ? 1
                              : c >= 0xC2 && c <= 0xDF ? 2
                              : c >= 0xE0 && c <= 0xEF ? 3
                              : c >= 0xF0 && c <= 0xF4 ? 4
                                                       : 0;
        if (n == 0 || i + n > m.size()) return false;
        char32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (std::size_t k = 1; k < n; ++k) {
            const auto t = static_cast<unsigned char>(m[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        const char32_t lowest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < lowest[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) ||
            (cp >= 0x80 && cp < 0xA0))
            return false;
        i += n;
    }
    return true;
}

[[noreturn]] void finding(const std::string& what) {
    std::fprintf(stderr, "fuzz_rad_table: %s\n", what.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One state for all inputs: it is large, and only RAD and N are the reader's to change.
    static auto* S = new diffraction::State;
    S->RAD.clear();
    S->N = 0;

    const std::string text(reinterpret_cast<const char*>(data), size);
    const Reading want = readPlainly(text);
    std::istringstream in(text);
    try {
        diffraction::readRadTable(in, *S, "RAD635.DAT");
    } catch (const diffraction::Error& e) {
        const std::string message = e.what();
        if (want.ok) finding("raised on a valid table: " + message);
        // "RAD635.DAT, запись 7 из 635, поле 2 «x»: не целое число", or ": …" after the field.
        const std::string where = "RAD635.DAT, запись " + std::to_string(want.record) +
                                  " из 635, поле " + std::to_string(want.field);
        const char after = message.size() > where.size() ? message[where.size()] : '\0';
        if (message.compare(0, where.size(), where) != 0 || (after != ' ' && after != ':'))
            finding("expected an error at " + where + "; got: " + message);
        if (!showable(message)) finding("a message that is not clean UTF-8: " + message);
        return 0;
    }
    if (!want.ok) {
        finding("read a table that fails at record " + std::to_string(want.record) + ", field " +
                std::to_string(want.field));
    }
    for (int k = 0; k <= 700; ++k) {
        for (int c = 1; c <= 3; ++c) {
            const int expected =
                k >= 1 && k <= kRadRecords ? want.values[(k - 1) * 3 + (c - 1)] : 0;
            if (S->RAD(k, c) != expected) {
                finding("RAD(" + std::to_string(k) + ", " + std::to_string(c) + ") = " +
                        std::to_string(S->RAD(k, c)) + ", expected " + std::to_string(expected));
            }
        }
    }
    if (S->N != kRadRecords + 1) finding("N = " + std::to_string(S->N) + " after the load");
    // Whatever follows the 635th record is never read: at most the one separator after it.
    const auto consumed =
        static_cast<std::size_t>(in.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in));
    if (consumed > want.end + 1)
        finding("read " + std::to_string(consumed - want.end) +
                " characters past the 635th record");
    return 0;
}
